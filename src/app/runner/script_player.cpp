/*
 * Plays a script's timeline into the game. BeforeFrame applies the events that have come due, then
 * writes the held control values to the hub. WriteControls writes the same values again when the
 * hub asks its control source, which happens after the hub's input reader has run. Key presses go
 * into the caller's ScriptKeys, which the caller clears at the end of the frame.
 */
#include "app/runner/script_player.h"

#include "app/runner/script_ui.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/inventory_buttons.h"

namespace tess {

namespace {

// Offers the nearest vehicle within reach, as the interaction prompt does when the player
// walks up to one, then gets in; in a vehicle it gets out.
void ToggleNearestVehicle(GameManager& hub, Player& player) {
    constexpr float kReach = 10.0f;
    if (!player.TheVehicle) {
        VehicleManager* nearest = nullptr;
        // Starting at the reach lets one comparison do both jobs: a vehicle 12 m away never beats
        // 10, and of two at 6 m and 4 m the nearer wins.
        float best = kReach;
        const Vector3 at = player.GetTransform().Position();
        for (const Ref<GameObject>& entry : hub.TheVehicles) {
            VehicleManager* vehicle = entry ? entry->GetComponent<VehicleManager>() : nullptr;
            if (!vehicle || vehicle->Health <= 0.0f || !vehicle->GetSeat()) continue;
            const float distance = Vector3::Distance(vehicle->GetTransform().Position(), at);
            if (distance < best) {
                best = distance;
                nearest = vehicle;
            }
        }
        if (nearest) player.SetTempVeh(nearest);
    }
    player.ToggleVehicle();
}

// The hub's control values are re-applied every frame, as a device would.
void Hold(GameManager& hub, const std::map<std::string, float>& held) {
    // A name outside this chain is skipped. For the on/off controls any non-zero value means
    // pressed, so a script releases one by setting it to 0.
    for (const auto& [name, value] : held) {
        if (name == "X")
            hub.X = value;
        else if (name == "V")
            hub.V = value;
        else if (name == "MouseX")
            hub.MouseX = value;
        else if (name == "MouseV")
            hub.MouseV = value;
        else if (name == "HandBrake")
            hub.HandBrake = value != 0.0f;
        else if (name == "AimPressed")
            hub.AimPressed = value != 0.0f;
        else if (name == "ShootPressed")
            hub.ShootPressed = value != 0.0f;
        else if (name == "ThrottleUpPressed")
            hub.ThrottleUpPressed = value != 0.0f;
        else if (name == "ThrottleDownPressed")
            hub.ThrottleDownPressed = value != 0.0f;
    }
}

}  // namespace

void ScriptPlayer::BeforeFrame(EngineContext& context, ScriptKeys& keys) {
    const double now = context.Time().Time();
    // Several events can fall due in one frame; they run in timeline order and once each, as next_
    // never goes back. The tolerance lets an event at 2.0 fire when summed frame times give
    // 1.9999995.
    while (next_ < script_.timeline.size() && script_.timeline[next_].at <= now + 1e-6) {
        Apply(context, script_.timeline[next_], keys);
        ++next_;
    }
    if (GameManager* hub = GameManager::Instance(context)) Hold(*hub, held_);
}

void ScriptPlayer::WriteControls(GameManager& hub) const { Hold(hub, held_); }

void ScriptPlayer::Apply(EngineContext& context, const ScriptEvent& event, ScriptKeys& keys) {
    // New values merge into the held ones: X = 1 followed later by V = 1 keeps both until one is
    // set again.
    for (const auto& [name, value] : event.set) held_[name] = value;
    for (char key : event.keys) keys.Press(key);
    GameManager* hub = GameManager::Instance(context);
    Player* player = hub ? hub->LocalCharacter() : nullptr;
    for (const std::string& action : event.press) {
        // Without a local character the actions are dropped, not kept for a later frame, whereas
        // the held values wait in held_ until there is a hub.
        if (!player) continue;
        if (action == "Jump") player->Jump();
        if (action == "Crouch") player->ToggleCrouch();
        if (action == "ToggleVehicle") ToggleNearestVehicle(*hub, *player);
        if (action == "NextItem") PressNextItem(*hub, *player);
    }
    ApplyScriptUiSteps(context, event);
}

}  // namespace tess
