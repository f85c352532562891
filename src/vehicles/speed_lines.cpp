/*
 * Derives the state of the speed lines from the parent body's motion. Start finds the body,
 * FixedUpdate measures it each physics step, and Update deactivates the object unless the local
 * player drives.
 */
#include "vehicles/speed_lines.h"

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

void SpeedLines::Start() {
    rbdy = GetComponentInParent<Rigidbody>();
    // Without this seed the first step would measure a move from the origin.
    if (const Rigidbody* body = rbdy.Get()) LastPos = body->GetTransform().Position();
}

void SpeedLines::Update() {
    const VehicleManager* vehicle = GetComponentInParent<VehicleManager>();
    const Player* driver = vehicle ? vehicle->Driver() : nullptr;
    if (!driver || !driver->IsLocalPlayer()) {
        isPlaying = false;
        Object().SetActive(false);
    }
}

void SpeedLines::FixedUpdate() {
    const Rigidbody* body = rbdy.Get();
    if (!body) return;
    const Transform& frame = body->GetTransform();
    const Vector3 position = frame.Position();
    // Only the sign matters: a negative local z means the body moved backwards since the last
    // step.
    const float forward = frame.InverseTransformDirection(position - LastPos).z;
    LastPos = position;
    speed = body->Velocity().Magnitude();
    emissionRate = speed * 5.0f;
    if (forward < 0.0f || speed <= 5.0f) {
        isPlaying = false;
        return;
    }
    startSpeed = speed;
    isPlaying = true;
}

}  // namespace tess
