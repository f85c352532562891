/*
 * Turns hard knocks on a character's body part into a blood effect and damage. The effect is
 * placed on every copy of the character, but only the one that owns the player goes on to send
 * damage. A hit from a driven vehicle is remembered on the player, so knocks shortly afterwards
 * are still blamed on its driver.
 */
#include "player/bones.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "player/player.h"
#include "vehicles/the_seat.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/pool.h"

namespace tess {

namespace {

constexpr double kRunOverMemory = 1.0;

// The network id of whoever drives the vehicle the collider belongs to, or 0.
int DriverOf(const GameObject* other) {
    const VehicleManager* vehicle = other ? other->GetComponentInParent<VehicleManager>() : nullptr;
    // Any missing link from vehicle to seat to occupant to player ends in 0, which the caller
    // reads as no driver.
    if (!vehicle || !vehicle->FirstSeatOccupied()) return 0;
    const TheSeat* seat = vehicle->Seats.front().Get();
    const GameObject* occupant = seat ? seat->TheOwner.Get() : nullptr;
    const Player* driver = occupant ? occupant->GetComponent<Player>() : nullptr;
    return driver ? driver->NetworkId() : 0;
}

}  // namespace

void Bones::Awake() {
    TheP = GetComponentInParent<Player>();
}

void Bones::OnCollisionEnter(const Collision& collision) {
    Player* player = TheP.Get();
    const float speed = collision.relativeVelocity.Magnitude();
    if (!player || speed <= kBoneImpactSpeed) return;
    EngineContext& context = Context();
    if (const GameManager* hub = GameManager::Instance(context);
        hub && !collision.contacts.empty()) {
        Pool* pool = hub->ThePool.Get();
        if (GameObject* blood = pool ? pool->GetBloodShow() : nullptr) {
            blood->GetTransform().SetPositionAndRotation(collision.contacts.front().point,
                                                         GetTransform().Rotation());
        }
    }
    if (!player->IsMine) return;
    const double now = context.Time().Time();
    if (const int driver = DriverOf(collision.object); driver != 0) {
        // A vehicle hit at time 10 stores 11: striking the ground at 10.4 still counts as "Ran
        // Over", at 11 as "Fell".
        player->VehicleHitTimestamp = now + kRunOverMemory;
        player->VehicleHitDriverId = driver;
    }
    if (player->HealthAmount <= 0.0f) return;
    const bool ranOver = player->VehicleHitTimestamp > now;
    // Damage grows with speed: a knock at 12 gives 12 / 5 = 2.4.
    player->RpcDamage(speed / kBoneImpactSpeed, false, ranOver ? player->VehicleHitDriverId : 0,
                      ranOver ? "Ran Over" : "Fell", GetTransform().Position());
}

}  // namespace tess
