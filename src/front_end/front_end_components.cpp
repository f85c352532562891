/*
 * Connects the front end's component classes to the names that content files use, and gives a
 * context the services those components look up. Installing goes in order: component kinds, then
 * the application service, then the account service, which is built over the preference store and
 * so needs that store to be in the context already.
 */
#include "front_end/front_end_components.h"

#include <memory>

#include "front_end/authentication_man.h"
#include "front_end/check_game.h"
#include "front_end/dialog.h"
#include "front_end/front_end_services.h"
#include "front_end/guest_name_input.h"
#include "front_end/loading_screen.h"
#include "front_end/loading_setup.h"
#include "front_end/lobby.h"
#include "front_end/login_man.h"
#include "front_end/mode_btn.h"
#include "front_end/mug_shot_camera.h"
#include "front_end/mug_shot_holder.h"
#include "front_end/mug_shot_player.h"
#include "front_end/notification_sound.h"
#include "front_end/panel_switch.h"
#include "front_end/play_intro.h"
#include "front_end/settings.h"
#include "front_end/start_intro_manager.h"
#include "platform/core/component_registry.h"

namespace tess {

void RegisterFrontEndComponents(ComponentRegistry& registry) {
    registry.Register<Check_Game>("Check_Game");
    registry.Register<Login_Man>("Login_Man");
    registry.Register<Authentication_Man>("Authentication_Man");
    registry.Register<GuestNameInput>("GuestNameInput");
    registry.Register<StartIntroManager>("StartIntroManager");
    registry.Register<MugShotPlayer>("MugShotPlayer");
    registry.Register<MugShotHolder>("MugShotHolder");
    registry.Register<MugShotCamera>("MugShotCamera");
    registry.Register<Lobby>("Lobby");
    registry.Register<ModeBtn>("ModeBtn");
    registry.Register<NotificationSound>("NotificationSound");
    registry.Register<Settings>("Settings");
    registry.Register<Dialog>("Dialog");
    registry.Register<LoadingScreen>("LoadingScreen");
    registry.Register<Loading_Setup>("Loading_Setup");
    registry.Register<PlayIntro>("PlayIntro");
    registry.Register<PanelSwitch>("PanelSwitch");
}

void InstallFrontEnd(EngineContext& context) {
    // "Check_Game" stands for the whole set: once that name is known, the other kinds are taken as
    // registered too, so it must not be registered on its own.
    if (!context.Registry().Has("Check_Game")) RegisterFrontEndComponents(context.Registry());
    if (!ApplicationOf(context)) context.AddService(std::make_unique<Application>());
    Prefs* prefs = PrefsOf(context);
    // Without a preference store the account service is left out and no error is raised. A later
    // call adds it once the store exists.
    if (!AuthenticationOf(context) && prefs)
        context.AddService(std::make_unique<AuthenticationService>(*prefs, context.GetLog()));
}

}  // namespace tess
