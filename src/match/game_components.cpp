/*
 * Ties the game's component classes to the names by which content refers to them, and prepares an
 * engine context for a match. Match and character kinds are registered one by one, while the other
 * areas add theirs through their own register functions. InstallGame runs that registration first,
 * then adds the world generator to the content library and limits which scenes the network session
 * may load.
 */
#include "match/game_components.h"

#include "camera_input_hud/camera_input_components.h"
#include "camera_input_hud/hud_components.h"
#include "city/path_man_behaviour.h"
#include "front_end/front_end_components.h"
#include "front_end/front_end_services.h"
#include "match/actual_game_mode.h"
#include "match/death_score.h"
#include "match/ffa_mode.h"
#include "match/final_remover.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "match/ownership_checker.h"
#include "match/timed_match_mode.h"
#include "match/world_gen/world_generator.h"
#include "match/world_gen/world_markers.h"
#include "platform/core/component_registry.h"
#include "player/footsteps_man.h"
#include "player/ik_control.h"
#include "player/jump_helper.h"
#include "player/model.h"
#include "player/player.h"
#include "player/player_audio.h"
#include "player/player_trigger_checker.h"
#include "vehicles/vehicle_components.h"
#include "weapons/weapon_components.h"

namespace tess {

// The strings are the names content files use, so a class can be renamed freely, but changing a
// string breaks the content that names it. A new match or character component needs its own entry
// here.
void RegisterGameComponents(ComponentRegistry& registry) {
    registry.Register<GameManager>("GameManager");
    registry.Register<GameMode>("GameMode");
    registry.Register<ActualGameMode>("ActualGameMode");
    registry.Register<FFAMode>("FFAMode");
    registry.Register<FFAgame>("FFAgame");
    registry.Register<DeathMatchMode>("DeathMatchMode");
    registry.Register<TankWarsGameMode>("TankWarsGameMode");
    registry.Register<DeathScore>("DeathScore");
    registry.Register<KillStat>("KillStat");
    registry.Register<OwnershipChecker>("OwnershipChecker");
    registry.Register<FinalRemover>("FinalRemover");
    registry.Register<Player>("Player");
    registry.Register<Model>("Model");
    registry.Register<IKControl>("IKControl");
    registry.Register<JumpHelper>("JumpHelper");
    registry.Register<FootstepsMan>("FootstepsMan");
    registry.Register<PlayerAudio>("PlayerAudio");
    registry.Register<PlayerTriggerChecker>("PlayerTriggerChecker");
    RegisterWorldComponents(registry);
    // The match scene carries the front end's settings, dialog and loading screen.
    RegisterFrontEndComponents(registry);
    RegisterVehicleComponents(registry);
    RegisterWeaponComponents(registry);
    RegisterCameraInputComponents(registry);
    RegisterHudComponents(registry);
    RegisterCityComponents(registry);
}

void InstallGame(EngineContext& context, ContentLibrary& content) {
    RegisterGameComponents(context.Registry());
    RegisterWorldGenerator(content);
    // The session is optional: without one, the components and the generator are still installed
    // and only the scene limit is skipped. The list holds one index, that of the match scene.
    if (NetworkSession* session = SessionOf(context))
        session->SetNetworkLoadableScenes({kMatchSceneIndex});
}

}  // namespace tess
