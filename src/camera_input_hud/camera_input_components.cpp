/*
 * Enters four components in the registry, each under its class name spelled exactly as in the
 * code, including "Controler".
 */
#include "camera_input_hud/camera_input_components.h"

#include "camera_input_hud/cam_look_at.h"
#include "camera_input_hud/look_at.h"
#include "camera_input_hud/play_controler_input.h"
#include "camera_input_hud/the_cam.h"
#include "platform/core/component_registry.h"

namespace tess {

void RegisterCameraInputComponents(ComponentRegistry& registry) {
    registry.Register<PlayControlerInput>("PlayControlerInput");
    registry.Register<TheCam>("TheCam");
    registry.Register<CamLookAt>("CamLookAt");
    registry.Register<LookAt>("LookAt");
}

}  // namespace tess
