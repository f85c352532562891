#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace tess {

class GameObject;
class Transform;
class VehicleManager;

// Speeds of the walk along a seat path, set on each path point.
class SeatPathPoint final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override {
        v.Field("MoveSpeed", MoveSpeed);
        v.Field("RotSpeed", RotSpeed);
    }
    float MoveSpeed = 3.0f;
    float RotSpeed = 5.0f;
};

// Points a character follows while it gets in or out; each carries a SeatPathPoint.
struct SeatPath {
    std::vector<Ref<Transform>> Points;
    void VisitFields(FieldVisitor& v) { v.Field("Points", Points); }
};

// One seat of a vehicle; seat 0 is the driver's. The occupant holds it through a lease that
// its member renews every frame; the vehicle counts the lease down (VehicleManager::SeatMan).
class TheSeat final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;
    void Awake() override;

    // Takes the lease for `TheP`: 0.5 s offline, 3 s online.
    void Taken(GameObject* TheP);
    // Turns the steering wheel with the vehicle's steer input.
    void Steer();
    void OpenDoor();
    void CloseDoor();
    // The door-closing routine, as the wreck reset calls it.
    void CloseTargetTrans() { CloseDoor(); }
    VehicleManager* Vehicle() const;
    // A free seat: its lease has run out and nobody holds it.
    bool IsFree() const;

    Ref<GameObject> TheOwner;
    Ref<Transform> RH;
    Ref<Transform> LH;
    Ref<Transform> RL;
    Ref<Transform> LL;
    Ref<Transform> Seat;
    Ref<Transform> AimSeat;
    Ref<Transform> ExitPos;
    float TakenTimestamp = 0.0f;
    bool IsDriving = false;
    int Which = 0;
    Ref<Transform> SteerHolder;
    // The turret operated from this seat; the turret side takes it over once turrets exist.
    Ref<GameObject> _Turrent;
    Ref<Transform> Door;
    Ref<Transform> DoorOpenTrans;
    Ref<Transform> DoorClosedTrans;
    Ref<Transform> EnterPos;
    Ref<Transform> RemoverStandPos;
    std::string EnterAnim;
    std::string ExitAnim;
    std::string RemovedAnim;
    std::string RemoverAnim;
    float DoorRotSpeed = 5.0f;
    float DoorMoveSpeed = 5.0f;
    Vector3 EnterSeatOffset{0.0f, 0.95f, 0.0f};
    Vector3 ExitSeatOffset{0.0f, -0.3f, 0.0f};
    float EnterStartNormalizeTime = 0.0f;
    float SafeExitTimeNormalizeTime = 0.0f;
    float RemovedExitRagdollTimeNormalizeTime = 0.0f;
    float StartRemoverNormalizeTime = 0.0f;
    float MovingRagdollNormalizeTime = 0.2f;
    SeatPath _EnterSeatPath;
    SeatPath _ExitSeatPath;
    int DoorOpenSeatPoint = 5;
    int DoorOpenEnterSeatPoint = 8;
    bool IsOpening = false;

private:
    Routine DoorMotion(bool opening);
    bool Offline() const;

    Ref<VehicleManager> vehicle_;
    RoutineHandle door_;
};

}  // namespace tess
