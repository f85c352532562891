#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class GameObject;
class Rigidbody;
class Transform;
class VehicleManager;
class WheelCollider;

// What a bike model is made of: the leaning main body, where its weight sits and how it
// rides.
struct BikeSettings {
    Ref<Transform> MainBody;
    Vector3 CenterOfMass{0.0f, 0.3f, 0.0f};
    float MaxTorque = 260.0f;
    float MaxSteer = 30.0f;
    float BrakeTorque = 600.0f;
    float LeanAngle = 30.0f;   // at full steer and speed
    float CrashAngle = 70.0f;  // roll past which the rider is thrown
    float Balance = 6.0f;      // how fast the roll follows its target, per second
    void VisitFields(FieldVisitor& v);
};

// The bike physics of a two-wheeled vehicle: its own physics step keeps the bike up and
// leaning into turns and drives the rear wheel; a roll past CrashAngle sets `crash`.
// The vehicle core drives it through Activate, Deactivate, Stabalize, Uncrash and ClientMan
// (docs/vehicles.md); its first wheel collider is the front wheel, the second the rear.
class BikeControl final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;

    // The physics step runs exactly while activated by the member that owns the bike.
    void Activate(bool IsMine);
    void Deactivate();
    // Each owner frame without a rider: the physics runs on for 3 s, then the roll is held
    // upright (a crashed bike is left lying).
    void Stabalize();
    // Stands a crashed or tipped bike up again, keeping only its heading.
    void Uncrash();
    // Steering, engine sound and wheel visuals from the streamed state, without physics.
    void ClientMan();

    Transform* MainBody() const;
    bool PhysicsRunning() const { return physicsOn_; }
    bool RollLocked() const { return rollLocked_; }
    float Roll() const;

    Ref<GameObject> TheDriver;
    bool crash = false;
    BikeSettings settings;
    Ref<GameObject> SoundObj;
    Ref<Transform> FrontVisual;
    Ref<Transform> RearVisual;
    float steer = 0.0f;

private:
    VehicleManager* Vehicle() const;
    WheelCollider* WheelAt(int index) const;
    void Ride(Rigidbody& body, const VehicleManager& vehicle);
    void HoldRoll(Rigidbody& body, float targetDegrees);
    void UpdateVisuals();
    void ShowSound(bool shown);

    bool physicsOn_ = false;
    bool rollLocked_ = false;
    float stabiliseTime_ = 0.0f;
};

}  // namespace tess
