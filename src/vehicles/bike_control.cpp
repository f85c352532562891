/*
 * Keeps a two-wheeled vehicle upright by setting the roll part of its body's angular velocity.
 * FixedUpdate chooses between Ride, which drives the wheels and leans with speed, and HoldRoll on
 * its own, which keeps the bike level; once crash is set it does neither until Uncrash clears it.
 * physicsOn_ and rollLocked_ carry that choice, and Activate, Deactivate, Stabalize and Uncrash
 * change them. Wheels come from the vehicle's TheWheels list, so a missing vehicle or wheel just
 * drops that part of the work.
 */
#include "vehicles/bike_control.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

constexpr float kStabiliseSeconds = 3.0f;
constexpr float kParkedRearBrake = 1000.0f;
constexpr float kFullLeanSpeed = 10.0f;
constexpr float kUncrashLift = 0.5f;

}  // namespace

void BikeSettings::VisitFields(FieldVisitor& v) {
    v.Field("MainBody", MainBody);
    v.Field("CenterOfMass", CenterOfMass);
    v.Field("MaxTorque", MaxTorque);
    v.Field("MaxSteer", MaxSteer);
    v.Field("BrakeTorque", BrakeTorque);
    v.Field("LeanAngle", LeanAngle);
    v.Field("CrashAngle", CrashAngle);
    v.Field("Balance", Balance);
}

void BikeControl::VisitFields(FieldVisitor& v) {
    v.Field("settings", settings);
    v.Field("SoundObj", SoundObj);
    v.Field("FrontVisual", FrontVisual);
    v.Field("RearVisual", RearVisual);
}

void BikeControl::Start() {
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetCenterOfMass(settings.CenterOfMass);
}

VehicleManager* BikeControl::Vehicle() const {
    return GetComponent<VehicleManager>();
}

WheelCollider* BikeControl::WheelAt(int index) const {
    const VehicleManager* vehicle = Vehicle();
    if (!vehicle || index < 0 || index >= static_cast<int>(vehicle->TheWheels.size()))
        return nullptr;
    return vehicle->TheWheels[static_cast<std::size_t>(index)].Get();
}

Transform* BikeControl::MainBody() const {
    return settings.MainBody.Get();
}

float BikeControl::Roll() const {
    const Transform& self = GetTransform();
    const Vector3 forward = self.Forward();
    // Flattening world up onto the plane across forward takes pitch out of the measure, so a bike
    // climbing a slope without leaning reads 0. A bike pointing straight up or down leaves nothing
    // to project and has no meaningful roll.
    const Vector3 upright = Vector3::ProjectOnPlane(Vector3::Up(), forward).Normalized();
    return Vector3::SignedAngle(upright, self.Up(), forward);
}

void BikeControl::ShowSound(bool shown) {
    GameObject* sound = SoundObj.Get();
    if (sound && sound->ActiveSelf() != shown) sound->SetActive(shown);
}

void BikeControl::Activate(bool IsMine) {
    physicsOn_ = IsMine;
    ShowSound(true);
    if (IsMine) {
        // Owner activation restarts the count in Stabalize and drops a roll hold left from before.
        stabiliseTime_ = 0.0f;
        rollLocked_ = false;
    } else {
        ClientMan();
    }
}

void BikeControl::Deactivate() {
    physicsOn_ = false;
    ShowSound(false);
    const VehicleManager* vehicle = Vehicle();
    if (vehicle && vehicle->IsMine) {
        // The brake holds the parked bike until Ride writes the rear brake torque again.
        if (WheelCollider* rear = WheelAt(1)) rear->brakeTorque = kParkedRearBrake;
        for (int i = 0; i < 2; ++i) {
            if (WheelCollider* wheel = WheelAt(i)) wheel->motorTorque = 0.0f;
        }
    }
    UpdateVisuals();
}

void BikeControl::Stabalize() {
    if (stabiliseTime_ < kStabiliseSeconds) {
        stabiliseTime_ += Context().Time().DeltaTime();
        physicsOn_ = true;
        return;
    }
    // physicsOn_ is left as it is here, and FixedUpdate applies the hold by itself only once that
    // flag is false.
    if (crash) return;
    rollLocked_ = true;
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetCenterOfMass(settings.CenterOfMass);
}

void BikeControl::Uncrash() {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (body) body->ResetCenterOfMass();
    rollLocked_ = true;
    Transform& self = GetTransform();
    // Read before the rotation below replaces it.
    const float yaw = self.EulerAngles().y;
    self.SetPositionAndRotation(self.Position() + Vector3{0.0f, kUncrashLift, 0.0f},
                                Quaternion::Euler(0.0f, yaw, 0.0f));
    if (body) {
        body->MovePosition(self.Position() + Vector3{0.0f, kUncrashLift, 0.0f});
        body->MoveRotation(self.Rotation());
        // Spin left from the fall would tip the bike over again from its new pose.
        body->SetAngularVelocity(Vector3::Zero());
    }
    // FixedUpdate sets crash again if the roll is still past CrashAngle, so the bike has to be
    // upright by then.
    crash = false;
}

void BikeControl::ClientMan() {
    const VehicleManager* vehicle = Vehicle();
    steer = vehicle ? vehicle->X * settings.MaxSteer : 0.0f;
    UpdateVisuals();
}

void BikeControl::UpdateVisuals() {
    const auto follow = [this](int index, Transform* visual) {
        const WheelCollider* wheel = WheelAt(index);
        if (!wheel || !visual) return;
        Vector3 position;
        Quaternion rotation;
        wheel->GetWorldPose(position, rotation);
        visual->SetPositionAndRotation(position, rotation);
    };
    follow(0, FrontVisual.Get());
    follow(1, RearVisual.Get());
}

void BikeControl::FixedUpdate() {
    Rigidbody* body = GetComponent<Rigidbody>();
    const VehicleManager* vehicle = Vehicle();
    if (!body || !vehicle || body->IsKinematic()) return;
    if (physicsOn_ && !crash) Ride(*body, *vehicle);
    if (rollLocked_ && !crash && !physicsOn_) HoldRoll(*body, 0.0f);
    // The absolute value covers falls to either side: with CrashAngle 70, a roll of -75 sets
    // crash, and the next step no longer rides.
    if (!crash && std::abs(Roll()) > settings.CrashAngle) crash = true;
}

void BikeControl::Ride(Rigidbody& body, const VehicleManager& vehicle) {
    WheelCollider* front = WheelAt(0);
    WheelCollider* rear = WheelAt(1);
    // Without a rider the throttle and steering count as zero, but the hand brake is still read
    // from the vehicle.
    const bool ridden = static_cast<bool>(TheDriver);
    const float v = ridden ? vehicle.V : 0.0f;
    steer = (ridden ? vehicle.X : 0.0f) * settings.MaxSteer;
    if (front) {
        front->steerAngle = steer;
        front->brakeTorque = vehicle.HandBrake ? settings.BrakeTorque : 0.0f;
    }
    if (rear) {
        rear->motorTorque = v * settings.MaxTorque;
        rear->brakeTorque = vehicle.HandBrake ? settings.BrakeTorque : 0.0f;
    }
    // A ridden bike leans into the turn as far as its speed allows; the balance the rider
    // gives is the roll following that target.
    const float speedShare = Clamp01(body.Velocity().Magnitude() / kFullLeanSpeed);
    // With LeanAngle 30, full right steer (X of 1) at 5 m/s gives a speed share of 0.5 and a
    // target of -15 degrees.
    const float lean =
        ridden ? -(steer / settings.MaxSteer) * settings.LeanAngle * speedShare : 0.0f;
    // A MaxSteer of zero makes the division above meaningless, so its result is dropped for an
    // upright target.
    HoldRoll(body, settings.MaxSteer > 0.0f ? lean : 0.0f);
    UpdateVisuals();
}

void BikeControl::HoldRoll(Rigidbody& body, float targetDegrees) {
    const Vector3 forward = GetTransform().Forward();
    const Vector3 spin = body.AngularVelocity();
    // A positive roll (about forward) tips the top to the left in this left-handed world;
    // the rate closes the gap to the target.
    const float rate = DeltaAngle(Roll(), targetDegrees) * kDeg2Rad * settings.Balance;
    // Only the spin about forward is replaced; pitching and turning carry on. At a roll of 10
    // degrees with target 0 and Balance 6, the rate is about -1.05 radians per second.
    body.SetAngularVelocity(spin - forward * Vector3::Dot(spin, forward) + forward * rate);
}

}  // namespace tess
