/*
 * Drives a car from its VehicleManager's input and keeps its tyres and engine sound in step.
 * Update picks DriverFrame or IdleFrame, and under a driver Drive passes input and wheel speeds to
 * CarDrive and writes the answer to the colliders. The speeds are measured at the end of Update,
 * so Drive works with those of the frame before. ClientAlign and EngineClientAudio take another
 * path: they work out tyre spin and engine pitch from values passed in, without torque. Start must
 * run before Update, since it fills the body and game manager references.
 */
#include "vehicles/car_control_cs.h"

#include <algorithm>
#include <cmath>

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

constexpr float kLostBelowHeight = -20.0f;
constexpr float kAlignDistance = 30.0f;
constexpr float kIdleBrakeTorque = 100.0f;
constexpr float kBurnoutRpm = 1000.0f;

}  // namespace

void CarControlCS::VisitFields(FieldVisitor& v) {
    v.Field("wheels", wheels);
    v.Field("tires", tires);
    v.Field("extraWheels", extraWheels);
    v.Field("extraWheelObjects", extraWheelObjects);
    v.Field("extraSteerWheels", extraSteerWheels);
    v.Field("extraSteerWheelObjects", extraSteerWheelObjects);
    v.Field("DriveTrain", DriveTrain);
    v.Field("centerOfGravity", centerOfGravity);
    v.Field("maxTorque", maxTorque);
    v.Field("maxReverseSpeed", maxReverseSpeed);
    v.Field("handBrakeTorque", handBrakeTorque);
    v.Field("maxSteer", maxSteer);
    v.Field("GearRatio", GearRatio);
    v.Field("maxSpeed", maxSpeed);
    v.Field("carEngineAudio", carEngineAudio);
}

CarDriveTuning CarControlCS::Tuning() const {
    // The values are matched by position to the fields of CarDriveTuning. Most are plain floats,
    // so a changed order there would compile and swap settings silently.
    return {DriveTrain, maxTorque, maxReverseSpeed, maxSpeed, handBrakeTorque, maxSteer};
}

VehicleManager* CarControlCS::Vehicle() const {
    // The lookup covers calls made before Start has stored the reference.
    return vehicle_ ? vehicle_.Get() : GetComponent<VehicleManager>();
}

WheelCollider* CarControlCS::WheelAt(std::size_t i) const {
    return i < wheels.size() ? wheels[i].Get() : nullptr;
}

void CarControlCS::Start() {
    vehicle_ = GetComponent<VehicleManager>();
    Rbdy = GetComponent<Rigidbody>();
    if (Rigidbody* body = Rbdy.Get()) body->SetCenterOfMass(centerOfGravity);
    TheMan = GameManager::Instance(Context());
    std::vector<WheelCollider*> found;
    Object().GetComponentsInChildren(found, true);
    // TheWheels holds the colliders found under the object and replaces the vehicle's own list.
    // The drive code uses wheels instead, where order matters: 0 and 1 are steered, 2 and 3 take
    // the hand brake.
    TheWheels.assign(found.begin(), found.end());
    if (VehicleManager* vehicle = vehicle_.Get()) vehicle->TheWheels = TheWheels;
}

bool CarControlCS::LocalPlayerNear() const {
    const GameManager* hub = TheMan.Get();
    const GameObject* local = hub ? hub->LocalPlayer.Get() : nullptr;
    if (!local) return false;
    return Vector3::Distance(local->GetTransform().Position(), GetTransform().Position()) <
           kAlignDistance;
}

bool CarControlCS::LocalPlayerDrives() const {
    const VehicleManager* vehicle = Vehicle();
    const Player* driver = vehicle ? vehicle->Driver() : nullptr;
    return driver && driver->IsLocalPlayer();
}

bool CarControlCS::WreckShown() const {
    const VehicleManager* vehicle = Vehicle();
    const GameObject* wreck = vehicle ? vehicle->DestroyedHolder.Get() : nullptr;
    return wreck && wreck->ActiveSelf();
}

void CarControlCS::Update() {
    // Below this height the whole frame is skipped, so the torques and measured speeds keep their
    // last values.
    if (GetTransform().Position().y < kLostBelowHeight) return;
    Rigidbody* body = Rbdy.Get();
    // The squared length is compared, so 1e-10 stands for a distance of 0.00001. The centre is
    // written only when it has really moved.
    if (body && (body->CenterOfMass() - centerOfGravity).SqrMagnitude() >= 1e-10f)
        body->SetCenterOfMass(centerOfGravity);
    if (LocalPlayerNear()) AllignWheels();
    const VehicleManager* vehicle = Vehicle();
    const Player* driver = vehicle ? vehicle->Driver() : nullptr;
    // A driver whose ExitTimestamp has not yet passed counts as absent, so the car idles although
    // the seat is taken.
    if (driver && driver->ExitTimestamp < Context().Time().Time()) {
        DriverFrame();
    } else {
        IdleFrame();
    }
    // Measured after the drive step, these speeds feed the cap and the reversing test of the next
    // frame. Without a body they are zero.
    const Vector3 velocity = body ? body->Velocity() : Vector3::Zero();
    currentSpeed = velocity.Magnitude() * kMilesPerHour;
    localCurrentSpeed = GetTransform().InverseTransformDirection(velocity);
}

void CarControlCS::DriverFrame() {
    Drive();
    SoundSource& engine = carEngineAudio.EngineSound;
    const VehicleManager* vehicle = Vehicle();
    if (!engine.enabled || playstartupsound) {
        const GameObject* audio = vehicle ? vehicle->EngineAudio.Get() : nullptr;
        // A missing audio object counts as active; an inactive one leaves the flag set, so the
        // next frame tries again.
        if (!audio || audio->ActiveInHierarchy()) playstartupsound = false;
        if (LocalPlayerDrives()) carEngineAudio.StartUp.Play();
    }
    if (vehicle && vehicle->Fuel <= 0.0f) {
        engine.enabled = false;
        playstartupsound = true;
    } else {
        engine.enabled = true;
    }
    if (!engine.isPlaying) engine.Play();
    EngineAudio();
}

void CarControlCS::IdleFrame() {
    SoundSource& engine = carEngineAudio.EngineSound;
    // The enabled flag is cleared just below, so the shut-off sound plays once per stop and not in
    // every idle frame.
    if (engine.enabled && LocalPlayerDrives()) {
        carEngineAudio.ShutoffSound.Play();
        carEngineAudio.StartUp.Stop();
    }
    engine.enabled = false;
    for (const Ref<WheelCollider>& entry : wheels) {
        if (WheelCollider* wheel = entry.Get()) {
            wheel->motorTorque = 0.0f;
            // Some brake torque keeps an empty car from rolling; Drive takes it off again.
            wheel->brakeTorque = kIdleBrakeTorque;
        }
    }
}

void CarControlCS::Drive() {
    const VehicleManager* vehicle = Vehicle();
    if (!vehicle) return;
    CarDriveInput input;
    input.V = vehicle->V;
    input.X = vehicle->X;
    input.HandBrake = vehicle->HandBrake;
    input.currentSpeed = currentSpeed;
    input.reversing = reversing;
    input.localForwardSpeed = localCurrentSpeed.z;
    // A missing wheel leaves its rpm at zero.
    for (std::size_t i = 0; i < input.rpm.size(); ++i) {
        if (const WheelCollider* wheel = WheelAt(i)) input.rpm[i] = wheel->rpm();
    }
    const CarDriveOutput out = CarDrive(Tuning(), input);
    gasMultiplier = out.gasMultiplier;
    reversing = out.reversing;
    for (std::size_t i = 0; i < 4; ++i) {
        WheelCollider* wheel = WheelAt(i);
        if (!wheel) continue;
        // An empty value means the wheel keeps the torque it already has, so it must not be read
        // as zero.
        if (out.motorTorque[i]) wheel->motorTorque = *out.motorTorque[i];
        if (out.brakeTorque[i]) wheel->brakeTorque = *out.brakeTorque[i];
        if (i < 2) wheel->steerAngle = out.steerAngle;
    }
    for (const Ref<WheelCollider>& entry : extraSteerWheels) {
        if (WheelCollider* wheel = entry.Get()) wheel->steerAngle = out.steerAngle;
    }
    // CarDrive answers for four wheels only, so the idle brake on further ones is released here.
    // While the hand brake is held they keep what they had.
    if (!vehicle->HandBrake) {
        for (std::size_t i = 4; i < wheels.size(); ++i) {
            if (WheelCollider* wheel = WheelAt(i)) wheel->brakeTorque = 0.0f;
        }
    }
}

void CarControlCS::EngineAudio() {
    const WheelCollider* first = WheelAt(0);
    if (BurnOutLenght <= 0) {
        rpm = first ? first->rpm() : 0.0f;
    } else {
        // The burnout climbs by 100 rpm per second, so going from 0 to 1000 takes ten seconds.
        rpm = MoveTowards(rpm, kBurnoutRpm, 100.0f * Context().Time().DeltaTime());
    }
    // A wheel at 500 rpm gives a pitch of 1.5; from 2000 rpm up it stays at 3, and from -1000 down
    // at 0.
    carEngineAudio.EngineSound.pitch = Clamp(rpm / 1000.0f + 1.0f, 0.0f, 3.0f);
}

void CarControlCS::AllignWheels() {
    if (tires.empty() || WreckShown()) return;
    const VehicleManager* vehicle = Vehicle();
    const float v = vehicle ? vehicle->V : 0.0f;
    const float x = vehicle ? vehicle->X : 0.0f;
    const float dt = Context().Time().DeltaTime();
    for (std::size_t i = 0; i < wheels.size() && i < tires.size(); ++i) {
        const WheelCollider* wheel = wheels[i].Get();
        Transform* tire = tires[i].Get();
        if (!wheel || !tire) continue;
        Vector3 position;
        Quaternion rotation;
        wheel->GetWorldPose(position, rotation);
        tire->SetPosition(position);
        if (static_cast<int>(i) > BurnOutLenght) {
            tire->SetRotation(rotation);
        } else {
            // A standing burnout spins the first tyres by throttle instead of by the ground.
            const float spin = tire->LocalEulerAngles().x + maxTorque * v * gasMultiplier * dt;
            const float steer = i < 2 ? maxSteer * x : 0.0f;
            tire->SetLocalEulerAngles({spin, steer, 0.0f});
        }
    }
    const auto follow = [](const std::vector<Ref<WheelCollider>>& colliders,
                           const std::vector<Ref<Transform>>& visuals) {
        // Colliders and visuals pair up by index, and extra entries in the longer list are
        // ignored.
        for (std::size_t i = 0; i < colliders.size() && i < visuals.size(); ++i) {
            const WheelCollider* wheel = colliders[i].Get();
            Transform* visual = visuals[i].Get();
            if (!wheel || !visual) continue;
            Vector3 position;
            Quaternion rotation;
            wheel->GetWorldPose(position, rotation);
            visual->SetPositionAndRotation(position, rotation);
        }
    };
    follow(extraWheels, extraWheelObjects);
    follow(extraSteerWheels, extraSteerWheelObjects);
}

void CarControlCS::ClientAlign(float X, float V) {
    if (WreckShown()) return;
    const VehicleManager* vehicle = Vehicle();
    const float velocity = vehicle ? vehicle->Velocity : 0.0f;
    const float dt = Context().Time().DeltaTime();
    Transform& self = GetTransform();
    if (velocity > 0.0f) {
        // The sign of the movement since LastPos, seen along the car's own z, tells a coasting
        // car's tyres which way to turn.
        const float forward = self.InverseTransformDirection(self.Position() - LastPos).z;
        LastPos = self.Position();
        if (V != 0.0f) {
            // At velocity 10 and a 0.02 s frame, full throttle adds 100 degrees, while coasting
            // adds or takes 20.
            Rot += V * 500.0f * velocity * dt;
        } else {
            Rot += (forward > 0.0f ? 1.0f : -1.0f) * velocity * 100.0f * dt;
        }
    } else {
        Rot += V * 1000.0f * dt;
    }
    // Wrapping keeps the angle small, so a long drive does not cost it float precision.
    Rot = WrapDegrees(Rot);
    for (std::size_t i = 0; i < tires.size() && i < wheels.size(); ++i) {
        Transform* tire = tires[i].Get();
        const WheelCollider* wheel = wheels[i].Get();
        if (!tire || !wheel) continue;
        Vector3 position;
        Quaternion rotation;
        wheel->GetWorldPose(position, rotation);
        tire->SetPosition(position);
        // The front tyres turn up to 30 degrees for an X of 1, whatever maxSteer is.
        tire->SetLocalEulerAngles({Rot, i < 2 ? 30.0f * X : 0.0f, 0.0f});
    }
}

void CarControlCS::EngineClientAudio(float Value) {
    SoundSource& engine = carEngineAudio.EngineSound;
    if (GearRatio.empty()) return;
    const std::size_t last = GearRatio.size() - 1;
    // Each ratio reached overwrites the pitch of the one before, so the last match wins. With
    // ratios 10, 30 and 60 and Value 40, the second step gives 10 / 30 + 0.3, about 0.63, and
    // leaves gear at 1. A Value under the first ratio changes nothing, and the last ratio serves
    // only as an upper bound.
    for (std::size_t i = 0; i < last && GearRatio[i] <= Value; ++i) {
        const float lower = i == 0 ? 0.0f : GearRatio[i];
        const float upper = GearRatio[i + 1];
        const float span = upper - lower;
        // Equal or falling ratios would divide by zero or turn the pitch around, so they leave it
        // alone.
        if (span > 0.0f) {
            engine.pitch = (Value - lower) / span + static_cast<float>(gear + 1) * 0.3f;
        }
        gear = static_cast<int>(i);
    }
}

}  // namespace tess
