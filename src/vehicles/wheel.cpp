/*
 * Keeps a wheel's object on its collider's pose and sets the collider's steering, motor and brake
 * values from the parent vehicle every frame. Update handles steering first, then unpowered
 * wheels, then a vehicle without a driver, and leaves driven plane wheels to PlaneDrive.
 */
#include "vehicles/wheel.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/wheel_collider.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

void Wheel::VisitFields(FieldVisitor& v) {
    v.Field("wheelC", wheelC);
    v.Field("IsMotorized", IsMotorized);
    v.Field("MotorTorque", MotorTorque);
    v.Field("IsSteerWheel", IsSteerWheel);
    v.Field("MaxSteerAngle", MaxSteerAngle);
    v.Field("TopSpeed", TopSpeed);
    v.Field("_WheelType", _WheelType);
}

void Wheel::Start() {
    TheMan = GameManager::Instance(Context());
}

void Wheel::Update() {
    WheelCollider* collider = wheelC.Get();
    const VehicleManager* vehicle = GetComponentInParent<VehicleManager>();
    if (!collider || !vehicle) return;
    Vector3 position;
    Quaternion rotation;
    collider->GetWorldPose(position, rotation);
    GetTransform().SetPositionAndRotation(position, rotation);
    // The vehicle's X scales the limit: 0.5 with a MaxSteerAngle of 30 steers to 15 degrees.
    if (IsSteerWheel) collider->steerAngle = MaxSteerAngle * vehicle->X;
    if (!IsMotorized) {
        collider->motorTorque = 0.1f;
        collider->brakeTorque = 0.0f;
        return;
    }
    if (!vehicle->TheDriver) {
        // Without a driver the wheel is held by its brake, and the return keeps the throttle from
        // releasing it.
        collider->brakeTorque = 1000.0f;
        return;
    }
    if (_WheelType == WheelType::Plane) PlaneDrive(*vehicle, *collider);
}

void Wheel::PlaneDrive(const VehicleManager& vehicle, WheelCollider& collider) {
    const float throttle = vehicle._AircraftPart.Throttle;
    if (throttle != 0.0f) collider.motorTorque = vehicle.Velocity > TopSpeed ? 0.0f : 0.1f;
    if (throttle > 0.0f) {
        collider.brakeTorque = 0.0f;
        collider.motorTorque = MotorTorque * vehicle.V;
    } else {
        // Throttle is zero or negative here, so the minus sign makes the brake torque
        // non-negative: -0.5 gives 500.
        collider.brakeTorque = -1000.0f * throttle;
    }
}

}  // namespace tess
