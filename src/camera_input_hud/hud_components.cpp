/*
 * Ties the component classes of the HUD, the controller menu, the camera effects and the minimap
 * to the names under which content files ask for them. One function makes the calls on the
 * registry it is handed, and nothing is kept here. A class without a call below is not registered
 * by this function, so a new one needs both its header and its own line.
 */
#include "camera_input_hud/hud_components.h"

#include "camera_input_hud/aim_assist.h"
#include "camera_input_hud/camera_shake.h"
#include "camera_input_hud/controller_menu.h"
#include "camera_input_hud/cross_hair.h"
#include "camera_input_hud/damage_numbers.h"
#include "camera_input_hud/fps_read_out.h"
#include "camera_input_hud/hud_health_slider.h"
#include "camera_input_hud/hud_info.h"
#include "camera_input_hud/hud_overlays.h"
#include "camera_input_hud/hud_read_outs.h"
#include "camera_input_hud/map_cam.h"
#include "camera_input_hud/map_icon.h"
#include "camera_input_hud/map_icon_ui.h"
#include "camera_input_hud/map_view.h"
#include "camera_input_hud/match_hud.h"
#include "camera_input_hud/mobile_controls.h"
#include "camera_input_hud/player_name_overlay.h"
#include "platform/core/component_registry.h"

namespace tess {

void RegisterHudComponents(ComponentRegistry& registry) {
    // The string is a key of its own: renaming the class alone leaves content working, while
    // changing the string breaks content that uses the old one.
    registry.Register<HealthSlider>("HealthSlider");
    registry.Register<Info>("Info");
    registry.Register<HudReadOuts>("HudReadOuts");
    registry.Register<MatchHud>("MatchHud");
    registry.Register<FpsReadOut>("FpsReadOut");
    registry.Register<HurtUi>("HurtUi");
    registry.Register<AimAssistMan>("AimAssistMan");
    registry.Register<CameraShake>("CameraShake");
    registry.Register<CrossHair>("CrossHair");
    registry.Register<ControllerIput>("ControllerIput");
    registry.Register<MobileControls>("MobileControls");
    registry.Register<ControllerBtns>("ControllerBtns");
    registry.Register<ControllerDefaultBtn>("ControllerDefaultBtn");
    registry.Register<ControllerHighlight>("ControllerHighlight");
    registry.Register<DamageNumbers>("DamageNumbers");
    registry.Register<WastedUI>("WastedUI");
    registry.Register<PlayerNameOverlay>("PlayerNameOverlay");
    registry.Register<PlayerNameUI>("PlayerNameUI");
    registry.Register<MapCam>("MapCam");
    registry.Register<MapIcon>("MapIcon");
    registry.Register<MapIconUI>("MapIconUI");
    registry.Register<MapView>("MapView");
}

}  // namespace tess
