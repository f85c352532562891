// The hub's interaction prompt and the cannot-shoot marker. Declared in match/game_manager.h.
#include <optional>
#include <vector>

#include "camera_input_hud/interactable.h"
#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "player/player.h"
#include "vehicles/the_seat.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

// Seconds an offer lives after the call that made it. Interact has to run again within this time,
// or the prompt hides and the offer is dropped.
constexpr double kPromptLife = 0.1;
constexpr double kCantShootLife = 0.3;

struct Found {
    Interactable* what = nullptr;
    GameObject* object = nullptr;
};

Found FindOn(GameObject& object, Interactable::Kind kind) {
    std::vector<Interactable*> all;
    object.GetComponents(all);
    for (Interactable* candidate : all) {
        if (candidate->InteractKind() == kind) return {candidate, &object};
    }
    return {};
}

// Starts at the object itself and climbs, so the nearest match wins.
Found FindInParents(GameObject& which, Interactable::Kind kind) {
    for (Transform* t = &which.GetTransform(); t; t = t->Parent()) {
        if (const Found found = FindOn(t->Object(), kind); found.what) return found;
    }
    return {};
}

// Goes depth first and does not test the object itself, which FindInParents has already covered
// when Interact gets here. A child is tested before its own descendants.
Found FindInChildren(GameObject& which, Interactable::Kind kind) {
    for (Transform* child : which.GetTransform().Children()) {
        if (const Found found = FindOn(child->Object(), kind); found.what) return found;
        if (const Found found = FindInChildren(child->Object(), kind); found.what) return found;
    }
    return {};
}

// A vehicle that can take the player now: alive, with a free seat.
TheSeat* FreeSeatOf(const VehicleManager& vehicle) {
    return vehicle.Health > 0.0f ? vehicle.GetSeat() : nullptr;
}

// Empty without a rig or camera; PlaceOnScreen then leaves the marker where it was.
std::optional<Vector3> ScreenPoint(const GameManager& hub, const Vector3& world) {
    const TheCam* rig = hub.Cam.Get();
    const Camera* camera = rig ? rig->MainCam.Get() : nullptr;
    if (!camera) return std::nullopt;
    return camera->WorldToScreenPoint(world);
}

// Markers live on a screen-space canvas: their position is the screen point in pixels.
void PlaceOnScreen(const GameManager& hub, Transform* marker, const Vector3& world) {
    if (!marker) return;
    if (const std::optional<Vector3> point = ScreenPoint(hub, world)) {
        marker->SetPosition({point->x, point->y, 0.0f});
    }
}

}  // namespace

// Tries a vehicle, then a turret, then a door, and stops at the first that can be offered. A
// wrecked or full vehicle does not end the search: the same object is still searched for a turret
// and a door.
void GameManager::Interact(GameObject& Which) {
    Player* local = LocalCharacter();
    if (!local) return;
    using Kind = Interactable::Kind;
    if (VehicleManager* vehicle = Which.GetComponentInParent<VehicleManager>()) {
        if (TheSeat* seat = FreeSeatOf(*vehicle)) {
            local->SetTempVeh(vehicle);
            const Transform* mark = seat->Seat.Get();
            SetInteractPos(mark ? *mark : seat->GetTransform());
            // The vehicle's own object is kept, not the part that was touched, because
            // ToggleInteract looks for the VehicleManager on exactly this object.
            TempInteractObj = &vehicle->Object();
            return;
        }
    }
    Found turret = FindInParents(Which, Kind::Turrent);
    if (!turret.what) turret = FindInChildren(Which, Kind::Turrent);
    if (turret.what && turret.what->Available()) {
        if (Transform* seat = turret.what->OfferSeat(*local)) {
            TempInteractObj = turret.object;
            SetInteractPos(*seat);
            return;
        }
    }
    if (const Found door = FindInParents(Which, Kind::Door); door.what && door.what->Available()) {
        // A door is used at once: it leaves no offer and shows no prompt, so no press is needed.
        door.what->Use(*local);
    }
}

void GameManager::SetInteractPos(const Transform& _Pos) {
    InteractTimestamp = Now() + kPromptLife;
    PlaceOnScreen(*this, InteractObj.Get(), _Pos.Position());
}

void GameManager::InteractMan() {
    const bool shown = Now() <= InteractTimestamp;
    if (GameObject* prompt = InteractHUD.Get()) prompt->SetActive(shown);
    // Press_Interact tests this reference first, so a lapsed offer left in place would keep the
    // player from leaving the current vehicle.
    if (!shown) TempInteractObj = nullptr;
}

void GameManager::ToggleInteract() {
    Player* local = LocalCharacter();
    GameObject* offered = TempInteractObj.Get();
    if (!local || !offered) return;
    if (offered->GetComponent<VehicleManager>()) {
        local->ToggleVehicle();
    } else if (Interactable* turret = FindOn(*offered, Interactable::Kind::Turrent).what) {
        turret->Use(*local);
    }
}

void GameManager::Press_Interact() {
    // An offer goes before leaving: the player exits the current vehicle only when nothing is on
    // offer.
    if (TempInteractObj) {
        ToggleInteract();
        return;
    }
    Player* local = LocalCharacter();
    if (local && local->TheVehicle) local->ExitVehicle(false, false);
    // On a turret Player.ExitTurrent, once turrets exist.
}

void GameManager::ShowCantShoot(const Vector3& _Pos) {
    PlaceOnScreen(*this, _CantShootPart.CantShootImg.Get(), _Pos);
    // This is an absolute end time, so repeated calls extend the marker instead of adding up:
    // calls at 10.0 and 10.2 hide it at 10.5.
    _CantShootPart.CantShootTimestamp = Now() + kCantShootLife;
}

void GameManager::CantShootMan() {
    Transform* marker = _CantShootPart.CantShootImg.Get();
    if (marker) marker->Object().SetActive(_CantShootPart.CantShootTimestamp > Now());
}

}  // namespace tess
