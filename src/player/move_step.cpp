/*
 * Computes one frame of character movement from plain state, tuning and input, without touching
 * the engine. MoveStep lets one movement mode set the velocity and capsule, then applies
 * knock-back, then gravity or buoyancy, and scales the result by the frame time. Velocity and
 * rotation stay in MoveState between frames, so each mode must take care which components it
 * overwrites. Questions about the world go through MoveProbes, and the two samplers at the end
 * turn height readings into falling and sinking answers.
 */
#include "player/move_step.h"

#include <cmath>

namespace tess {

namespace {

constexpr double kSampleInterval = 0.1;

Vector3 Direction(float x, float xMin, float xMax, float v, float vMin, float vMax) {
    return {Clamp(x, xMin, xMax), 0.0f, Clamp(v, vMin, vMax)};
}

// Launch, parachute and swimming share one input shape: diagonal forward is not faster than
// straight forward, and strong backward input moves at half speed.
Vector3 FreeDirection(float x, float v) {
    Vector3 d = Direction(x, -1.0f, 1.0f, v, -1.0f, 1.0f);
    if (std::abs(x) > 0.5f && v > 0.5f) {
        d = d.Normalized();
    } else if (v < -0.5f) {
        // Normalising first makes every strong backward input equal: V of -0.6 and of -1 with no X
        // both give a length of 0.5.
        d = d.Normalized() * 0.5f;
    }
    return d;
}

Vector3 StandingDirection(float x, float v) {
    Vector3 d = Direction(x, -1.0f, 1.0f, v, -0.5f, 1.0f);
    if (std::abs(x) > 0.5f && v > 0.5f) {
        // Diagonal running is no faster than straight running.
        d = d.Normalized();
    } else if (v <= 0.0f && std::abs(x) > 0.5f) {
        // Sideways and backward-diagonal input end at half speed: X 1 with V 0 gives 0.5. Straight
        // back needs no case, as the clamp above already stops at -0.5.
        d = d.Normalized() * 0.5f;
    }
    return d;
}

Vector3 CrouchingDirection(float x, float v) {
    Vector3 d = Direction(x, -0.5f, 0.5f, v, -0.5f, 0.5f);
    // Keeps diagonals at the straight crouching pace: 0.5 and 0.5 would have length 0.71 and is
    // brought back to 0.5.
    if (std::abs(x) > 0.1f && v > 0.1f) d = d.Normalized() * 0.5f;
    return d;
}

void TurnToward(MoveState& state, const MoveTuning& tuning, const MoveInput& input, float pitch) {
    const Quaternion target = Quaternion::Euler(pitch, input.cameraYaw, 0.0f);
    // Turns by a share of the remaining angle, so the turn slows as it nears the target: RotSpeed
    // 5 and a 0.02 s frame cover a tenth of it.
    state.rotation = Quaternion::Slerp(state.rotation, target, tuning.RotSpeed * input.deltaTime);
}

// Only the player's own character turns with the camera, and only while it moves.
void TurnWhileMoving(MoveState& state, const MoveTuning& tuning, const MoveInput& input,
                     const Vector3& velocity) {
    if (input.turnsTowardCamera && velocity.SqrMagnitude() != 0.0f)
        TurnToward(state, tuning, input, 0.0f);
}

void Stand(MoveState& state) {
    state.capsule = kStandingCapsule;
    state.IsCrouch = false;
}

bool JumpPending(const MoveState& state, double now) {
    // The stamp is a deadline, not the time of the press: a request stays valid until the clock
    // reaches it, and 0 cancels it.
    return state.ShouldJumpTimestamp > now;
}

void Launch(MoveState& state, const MoveTuning& tuning, const MoveInput& input) {
    Stand(state);
    state.moveDirection = state.rotation * FreeDirection(input.X, input.V) * tuning.speed;
    TurnWhileMoving(state, tuning, input, state.moveDirection);
    // Written after the turn, because an upward speed would count as moving and turn a character
    // that has no input.
    state.moveDirection.y = tuning.LaunchForce;
}

void Glide(MoveState& state, const MoveTuning& tuning, const MoveInput& input) {
    Stand(state);
    Vector3 d = Direction(input.X, -1.0f, 1.0f, input.V, -1.0f, 1.0f);
    if (std::abs(input.X) > 0.5f && input.V > 0.5f) {
        d = d.Normalized();
    } else if (input.V < 0.0f) {
        // Backward input only removes the forward part: a glider cannot fly backward.
        const float length = d.Magnitude();
        // Sideways input shrinks as backward input grows: X 1 with V -1 leaves 0.71. The length
        // test guards the division.
        d = {length > 0.0f ? d.x / length : 0.0f, 0.0f, 0.0f};
    }
    if (d.SqrMagnitude() != 0.0f && input.turnsTowardCamera) {
        // Only forward input tilts the glider with the camera. That pitch feeds NoseDownPitch, so
        // diving falls faster; other input levels it out.
        TurnToward(state, tuning, input, input.V > 0.0f ? input.cameraPitch : 0.0f);
    }
    const Vector3 horizontal = state.rotation * d * (tuning.speed * 4.0f);
    // The vertical speed is left alone here, since Vertical builds on its value from the last
    // frame.
    state.moveDirection.x = horizontal.x;
    state.moveDirection.z = horizontal.z;
}

void Parachute(MoveState& state, const MoveTuning& tuning, const MoveInput& input) {
    Stand(state);
    // Renewed on every parachute frame, so the stamp runs out 0.3 s after the last one.
    state.ParachuteInitTimestamp = input.now + 0.3;
    const Vector3 horizontal =
        state.rotation * FreeDirection(input.X, input.V) * (tuning.speed * 2.0f);
    state.moveDirection.x = horizontal.x;
    state.moveDirection.z = horizontal.z;
    // The velocity passed here includes the vertical part, so a descending character turns with
    // the camera even without input.
    TurnWhileMoving(state, tuning, input, state.moveDirection);
}

void Grounded(MoveState& state, const MoveTuning& tuning, const MoveInput& input,
              MoveProbes& probes, MoveResult& result) {
    Vector3 d;
    if (state.IsCrouch) {
        state.capsule = kCrouchingCapsule;
        d = CrouchingDirection(input.X, input.V);
    } else {
        state.capsule = kStandingCapsule;
        d = StandingDirection(input.X, input.V);
    }
    // Replaces the vertical speed as well, so gravity does not pile up while the character stands
    // on the ground.
    state.moveDirection = state.rotation * d * tuning.speed;
    TurnWhileMoving(state, tuning, input, state.moveDirection);
    if (!JumpPending(state, input.now)) return;
    // Used up before the crouch check, so one press either stands the character up or jumps, and a
    // press under a low ceiling is spent too.
    state.ShouldJumpTimestamp = 0.0;
    if (state.IsCrouch) {
        // A jump pressed while crouching only stands the character up.
        if (probes.CheckShouldStand()) state.IsCrouch = false;
        return;
    }
    // Vertical still runs this frame: a jump speed of 8 with gravity 20 and a 0.02 s frame leaves
    // 7.6.
    state.moveDirection.y = tuning.jumpSpeed;
    result.jumped = true;
}

void Swim(MoveState& state, const MoveTuning& tuning, const MoveInput& input, MoveResult& result) {
    state.IsCrouch = false;
    state.capsule = kSwimmingCapsule;
    const Vector3 horizontal = state.rotation * FreeDirection(input.X, input.V) * tuning.speed;
    state.moveDirection.x = horizontal.x;
    state.moveDirection.z = horizontal.z;
    TurnWhileMoving(state, tuning, input, state.moveDirection);
    if (!JumpPending(state, input.now)) return;
    state.ShouldJumpTimestamp = 0.0;
    state.InWaterTimestamp = 0.0;
    // Leaving the water state now sends Vertical to plain gravity this same frame; a floating
    // character would otherwise have its jump speed set to zero.
    state.InWater = false;
    state.moveDirection.y = tuning.jumpSpeed;
    state.JumpTimestamp = input.now + 1.0;
    result.jumped = true;
}

void KnockBack(MoveState& state, MoveProbes& probes) {
    if (!state.KnockedBack) return;
    // A crouching character is stood up first and gets no push in this call. The push follows on a
    // later frame if KnockedBack is still set.
    if (state.IsCrouch) {
        if (probes.CheckShouldStand()) state.IsCrouch = false;
        return;
    }
    // Replaces the mode's velocity, and the lift equals HitVelocity whatever the direction: 5
    // along x gives (5, 5, 0).
    state.moveDirection = {state.VehHitDir.x * state.HitVelocity, state.HitVelocity,
                           state.VehHitDir.z * state.HitVelocity};
}

// Pitch in degrees while the nose points down (0..180), else 0.
float NoseDownPitch(const Quaternion& rotation) {
    const float pitch = rotation.EulerAngles().x;
    return pitch >= 0.0f && pitch <= 180.0f ? pitch : 0.0f;
}

void Vertical(MoveState& state, const MoveTuning& tuning, const MoveInput& input,
              MoveProbes& probes) {
    const float dt = input.deltaTime;
    float& vy = state.moveDirection.y;
    if (state.InWater) {
        if (state.IsFloating) {
            vy = 0.0f;
        } else {
            // IsSinking is true on sampling frames only, so UpForce acts as short pushes: with a
            // 0.02 s frame, 200 adds 4 once, while other frames add 0.02 from a viscosity of 1.
            vy += (probes.IsSinking() ? tuning.UpForce : tuning.WaterViscosity) * dt;
        }
    } else if (state.IsParachute) {
        if (probes.IsFalling()) {
            // Assigned rather than added, so the fall speed does not build up: with gravity 10 and
            // a 0.02 s frame it is -4.
            vy = -20.0f * tuning.Parachute_Gravity * dt;
        } else {
            vy -= tuning.Parachute_Gravity * dt;
        }
    } else if (state.IsGliding) {
        if (probes.IsFalling()) {
            // Also assigned, with half the dive angle added: a pitch of 30 gives -(20 + 15) * 10 *
            // 0.02 = -7, against -4 when level.
            vy = -(20.0f + NoseDownPitch(state.rotation) / 2.0f) * tuning.Gliding_Gravity * dt;
        } else {
            vy -= tuning.Gliding_Gravity * dt;
        }
    } else {
        vy -= tuning.gravity * dt;
    }
}

}  // namespace

MoveResult MoveStep(MoveState& state, const MoveTuning& tuning, const MoveInput& input,
                    MoveProbes& probes) {
    MoveResult result;
    // The first flag that matches wins, so gliding beats an open parachute and ground beats water.
    // Vertical tests water first, so a character standing in water walks by the grounded rules but
    // rises and sinks by the water rules.
    if (state.Launched) {
        Launch(state, tuning, input);
    } else if (state.RopeDescend) {
        Stand(state);
        state.moveDirection = Vector3::Zero();
    } else if (state.IsGliding) {
        Glide(state, tuning, input);
    } else if (state.IsParachute) {
        Parachute(state, tuning, input);
    } else if (state.IsGrounded) {
        Grounded(state, tuning, input, probes, result);
    } else if (state.InWater) {
        Swim(state, tuning, input, result);
    }
    // Otherwise airborne on foot: the velocity carries on, so a walk off a ledge keeps its speed.

    KnockBack(state, probes);
    // Must follow the modes and the knock-back, as it changes the vertical speed they have just
    // set.
    Vertical(state, tuning, input, probes);
    if (state.FromRagdolledSetup) {
        // Cleared after everything else, so neither input nor knock-back can slide the character
        // during this state, while it can still fall.
        state.moveDirection.x = 0.0f;
        state.moveDirection.z = 0.0f;
    }
    result.displacement = state.moveDirection * input.deltaTime;
    return result;
}

bool SampleFalling(double now, float height, double& timestamp, float& previousHeight,
                   bool& previousCheck) {
    if (now >= timestamp) {
        // Compare before storing the new height. With 10.0 sampled at 0 s and 9.8 at 0.1 s, the
        // answer becomes true and is repeated until the next sample at 0.2 s.
        previousCheck = height < previousHeight;
        previousHeight = height;
        timestamp = now + kSampleInterval;
    }
    return previousCheck;
}

bool SampleSinking(double now, float height, double& timestamp, float& previousHeight) {
    // Unlike SampleFalling, nothing is remembered between samples, so a second call in the same
    // frame returns false.
    if (now < timestamp) return false;
    const bool sinking = height < previousHeight;
    previousHeight = height;
    timestamp = now + kSampleInterval;
    return sinking;
}

}  // namespace tess
