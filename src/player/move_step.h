#pragma once

#include "platform/core/math.h"

namespace tess {

// Capsule of the character controller in each on-foot situation.
struct CapsuleShape {
    float height = 1.65f;
    Vector3 center;
    constexpr bool operator==(const CapsuleShape&) const = default;
};
inline constexpr CapsuleShape kStandingCapsule{1.65f, {0.0f, 0.0f, 0.0f}};
inline constexpr CapsuleShape kCrouchingCapsule{1.0f, {0.0f, -0.3f, 0.0f}};
inline constexpr CapsuleShape kSwimmingCapsule{1.65f, {0.0f, -0.18f, 0.0f}};

// What the move step asks about the world around the character. The behaviour answers with
// ray casts and its height samplers; tests answer with fixed values. Each question is asked
// only in the situation that needs it, because the samplers keep state between calls.
class MoveProbes {
public:
    virtual ~MoveProbes() = default;
    // Room to stand up: nothing solid within 2 m above.
    virtual bool CheckShouldStand() = 0;
    virtual bool IsFalling() = 0;
    virtual bool IsSinking() = 0;
};

// Designer-set values of the character template.
struct MoveTuning {
    float speed = 6.0f;
    float jumpSpeed = 8.0f;
    float gravity = 20.0f;
    float RotSpeed = 5.0f;
    float LaunchForce = 20.0f;
    float Parachute_Gravity = 10.0f;
    float Gliding_Gravity = 10.0f;
    float WaterViscosity = 1.0f;
    float UpForce = 200.0f;
};

// The part of the character that the move step reads and writes. Velocity persists between
// frames: each mode overwrites only its own components of it.
struct MoveState {
    Vector3 moveDirection;
    Quaternion rotation;
    CapsuleShape capsule = kStandingCapsule;
    bool IsGrounded = false;
    bool IsCrouch = false;
    double ShouldJumpTimestamp = 0.0;

    // Movement modes, chosen by the parachute, rope and swimming steps.
    bool Launched = false;
    bool RopeDescend = false;
    bool IsGliding = false;
    bool IsParachute = false;
    bool InWater = false;
    bool IsFloating = false;
    double InWaterTimestamp = 0.0;
    double JumpTimestamp = 0.0;
    double ParachuteInitTimestamp = 0.0;

    // Knock-back of a vehicle impact, active while KnockedBack.
    bool KnockedBack = false;
    float HitVelocity = 0.0f;
    Vector3 VehHitDir;

    bool FromRagdolledSetup = false;
};

// The frame's movement input: X and V as the input step left them, and the camera heading
// the player's own character turns toward (when it has a camera).
struct MoveInput {
    float X = 0.0f;
    float V = 0.0f;
    float deltaTime = 0.0f;
    double now = 0.0;
    bool turnsTowardCamera = false;
    float cameraYaw = 0.0f;
    float cameraPitch = 0.0f;
};

struct MoveResult {
    Vector3 displacement;
    bool jumped = false;  // a jump started: play the jump voice
};

// One frame of on-foot movement: mode velocity, jump, knock-back and gravity. The caller
// applies the capsule shape and rotation and moves the controller by the displacement.
MoveResult MoveStep(MoveState& state, const MoveTuning& tuning, const MoveInput& input,
                    MoveProbes& probes);

// Height samplers that look at the height only every 0.1 s. Falling: lower than at the
// previous sample, and between samples the last answer. Sinking: true only on a sampling
// frame that is lower than the previous sample.
bool SampleFalling(double now, float height, double& timestamp, float& previousHeight,
                   bool& previousCheck);
bool SampleSinking(double now, float height, double& timestamp, float& previousHeight);

}  // namespace tess
