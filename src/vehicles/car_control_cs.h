#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "vehicles/car_drive.h"
#include "vehicles/sound_source.h"
#include "vehicles/vehicle_types.h"

namespace tess {

class GameManager;
class Rigidbody;
class Transform;
class VehicleManager;
class WheelCollider;

// The engine sounds of a car.
struct CarEngineAudio {
    SoundSource EngineSound;
    SoundSource StartUp;
    SoundSource ShutoffSound;
    void VisitFields(FieldVisitor& v) {
        v.Field("EngineSound", EngineSound);
        v.Field("StartUp", StartUp);
        v.Field("ShutoffSound", ShutoffSound);
    }
};

// The car drive model. Enabled only on the member that owns the car: its frame update turns
// VehicleManager's X, V and HandBrake into wheel torques and steering (CarDrive), and keeps
// the engine sound and the visual tyres. Other members call ClientAlign and EngineClientAudio
// with the streamed values instead.
class CarControlCS final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void AllignWheels();
    void Drive();
    void EngineAudio();
    void ClientAlign(float X, float V);
    void EngineClientAudio(float Value);
    CarDriveTuning Tuning() const;

    std::vector<Ref<WheelCollider>> wheels;
    std::vector<Ref<Transform>> tires;
    std::vector<Ref<WheelCollider>> extraWheels;
    std::vector<Ref<Transform>> extraWheelObjects;
    std::vector<Ref<WheelCollider>> extraSteerWheels;
    std::vector<Ref<Transform>> extraSteerWheelObjects;
    DriveType DriveTrain = DriveType::RWD;
    Vector3 centerOfGravity;
    float maxTorque = 1000.0f;
    float maxReverseSpeed = 50.0f;
    float handBrakeTorque = 500.0f;
    float maxSteer = 25.0f;
    std::vector<float> GearRatio;
    bool reversing = false;
    float currentSpeed = 0.0f;
    float maxSpeed = 150.0f;
    int gear = 0;
    Vector3 localCurrentSpeed;
    Ref<GameManager> TheMan;
    float gasMultiplier = 0.0f;
    std::vector<Ref<WheelCollider>> TheWheels;
    Ref<Rigidbody> Rbdy;
    float Rot = 0.0f;
    Vector3 LastPos;
    int BurnOutLenght = 0;
    float rpm = 0.0f;
    CarEngineAudio carEngineAudio;
    bool playstartupsound = false;

private:
    VehicleManager* Vehicle() const;
    bool LocalPlayerNear() const;
    bool LocalPlayerDrives() const;
    bool WreckShown() const;
    void DriverFrame();
    void IdleFrame();
    WheelCollider* WheelAt(std::size_t i) const;

    Ref<VehicleManager> vehicle_;
};

}  // namespace tess
