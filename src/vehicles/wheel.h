#pragma once

#include <array>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameManager;
class VehicleManager;
class WheelCollider;

enum class WheelType { Basic = 0, Plane = 1 };
template <>
struct EnumNames<WheelType> {
    static constexpr std::array<std::string_view, 2> Names{"Basic", "Plane"};
};

// A wheel of a vehicle that is not a car (an aeroplane's landing gear, for one): its object
// follows the collider, it steers with the vehicle, and a plane's wheel drives and brakes by
// the throttle.
class Wheel final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    Ref<WheelCollider> wheelC;
    Ref<GameManager> TheMan;
    bool IsMotorized = false;
    float MotorTorque = 100.0f;
    bool IsSteerWheel = false;
    float MaxSteerAngle = 30.0f;
    float TopSpeed = 10.0f;
    WheelType _WheelType = WheelType::Basic;

private:
    void PlaneDrive(const VehicleManager& vehicle, WheelCollider& collider);
};

}  // namespace tess
