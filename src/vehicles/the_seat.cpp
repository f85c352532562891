/*
 * Holds one seat's occupancy, steering wheel and door. Taken records the occupant and a lease
 * length, which is counted down elsewhere, and IsFree reads both back. The door is moved by a
 * single routine that OpenDoor and CloseDoor replace, with IsOpening as the shared direction flag.
 * Steer copies the vehicle's steer input to the wheel.
 */
#include "vehicles/the_seat.h"

#include "match/game_services.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/network/network_session.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

constexpr float kOfflineLease = 0.5f;
constexpr float kOnlineLease = 3.0f;
constexpr float kDoorStep = 0.01f;
constexpr float kDoorReached = 0.999999f;
constexpr float kSteerTurn = -60.0f;

}  // namespace

void TheSeat::VisitFields(FieldVisitor& v) {
    v.Field("RH", RH);
    v.Field("LH", LH);
    v.Field("RL", RL);
    v.Field("LL", LL);
    v.Field("Seat", Seat);
    v.Field("AimSeat", AimSeat);
    v.Field("ExitPos", ExitPos);
    v.Field("IsDriving", IsDriving);
    v.Field("SteerHolder", SteerHolder);
    v.Field("_Turrent", _Turrent);
    v.Field("Door", Door);
    v.Field("DoorOpenTrans", DoorOpenTrans);
    v.Field("DoorClosedTrans", DoorClosedTrans);
    v.Field("EnterPos", EnterPos);
    v.Field("RemoverStandPos", RemoverStandPos);
    v.Field("EnterAnim", EnterAnim);
    v.Field("ExitAnim", ExitAnim);
    v.Field("RemovedAnim", RemovedAnim);
    v.Field("RemoverAnim", RemoverAnim);
    v.Field("DoorRotSpeed", DoorRotSpeed);
    v.Field("DoorMoveSpeed", DoorMoveSpeed);
    v.Field("EnterSeatOffset", EnterSeatOffset);
    v.Field("ExitSeatOffset", ExitSeatOffset);
    v.Field("EnterStartNormalizeTime", EnterStartNormalizeTime);
    v.Field("SafeExitTimeNormalizeTime", SafeExitTimeNormalizeTime);
    v.Field("RemovedExitRagdollTimeNormalizeTime", RemovedExitRagdollTimeNormalizeTime);
    v.Field("StartRemoverNormalizeTime", StartRemoverNormalizeTime);
    v.Field("MovingRagdollNormalizeTime", MovingRagdollNormalizeTime);
    v.Field("_EnterSeatPath", _EnterSeatPath);
    v.Field("_ExitSeatPath", _ExitSeatPath);
    v.Field("DoorOpenSeatPoint", DoorOpenSeatPoint);
    v.Field("DoorOpenEnterSeatPoint", DoorOpenEnterSeatPoint);
}

void TheSeat::Awake() {
    vehicle_ = GetComponentInParent<VehicleManager>();
}

VehicleManager* TheSeat::Vehicle() const {
    // Falls back to a parent search so that the seat can answer before Awake has filled the cached
    // reference.
    return vehicle_ ? vehicle_.Get() : GetComponentInParent<VehicleManager>();
}

bool TheSeat::IsFree() const {
    // Both tests are needed, since the lease and the owner are separate fields and one can be
    // cleared before the other.
    return TakenTimestamp <= 0.0f && !TheOwner;
}

bool TheSeat::Offline() const {
    const NetworkSession* session = SessionOf(Context());
    // Having no session at all counts as offline.
    return !session || session->OfflineMode();
}

void TheSeat::Taken(GameObject* TheP) {
    TheOwner = TheP;
    // Sets the lease rather than adding to it, so repeated calls never build up more than one full
    // lease.
    TakenTimestamp = Offline() ? kOfflineLease : kOnlineLease;
    // A turret on this seat takes its operator here once turrets exist.
}

void TheSeat::Steer() {
    Transform* wheel = SteerHolder.Get();
    const VehicleManager* vehicle = Vehicle();
    if (!wheel || !vehicle) return;
    Vector3 euler = wheel->LocalEulerAngles();
    // Replaces only the z angle and keeps the wheel's mounting tilt; an X of 0.5 gives -30
    // degrees.
    euler.z = kSteerTurn * vehicle->X;
    wheel->SetLocalEulerAngles(euler);
}

void TheSeat::OpenDoor() {
    // Must be set before the routine starts, because DoorMotion runs only while the flag matches
    // its direction.
    IsOpening = true;
    // A second call in the same direction would otherwise leave two routines turning the door.
    if (door_.IsRunning()) StopRoutine(door_);
    door_ = StartRoutine(DoorMotion(true));
}

void TheSeat::CloseDoor() {
    IsOpening = false;
    if (door_.IsRunning()) StopRoutine(door_);
    door_ = StartRoutine(DoorMotion(false));
}

Routine TheSeat::DoorMotion(bool opening) {
    while (IsOpening == opening) {
        Transform* door = Door.Get();
        const Transform* target = opening ? DoorOpenTrans.Get() : DoorClosedTrans.Get();
        if (!door || !target) co_return;
        const Quaternion goal = target->LocalRotation();
        // The absolute value is needed because a quaternion and its negative are the same
        // rotation.
        if (std::abs(Quaternion::Dot(door->LocalRotation(), goal)) > kDoorReached) co_return;
        // Turns by a share of the remaining angle, so the door slows near its goal: speed 5 and a
        // 0.02 s frame cover a tenth of what is left.
        door->SetLocalRotation(Quaternion::Slerp(door->LocalRotation(), goal,
                                                 DoorRotSpeed * Context().Time().DeltaTime()));
        co_await WaitSeconds{kDoorStep};
    }
}

}  // namespace tess
