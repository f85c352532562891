/*
 * Groups the state of a character into plain structs that other steps read and write directly.
 * Where a struct has VisitFields, it hands a FieldVisitor the tunable values and object references
 * under their member names. Flags, timestamps and other values that change during play are mostly
 * left out and start from the defaults given here.
 */
#pragma once

#include <cstdint>

#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace tess {

// Ammunition counts of a character.
struct Ammo {
    int RocketAmmo = 0;
    int ARAmmo = 0;
    int ShotGunAmmo = 0;
    // All three counts are visited, so starting ammunition can be set from outside. A new count
    // needs a line here as well.
    void VisitFields(FieldVisitor& v) {
        v.Field("RocketAmmo", RocketAmmo);
        v.Field("ARAmmo", ARAmmo);
        v.Field("ShotGunAmmo", ShotGunAmmo);
    }
};

// Swimming state; the swimming step sets the flags, the on-foot step moves in them.
struct SwimPart {
    bool InWater = false;
    bool IsWaddle = false;
    // Times are doubles because a float beyond 131072 can only move in steps of 1/64.
    double WaddleTimestamp = 0.0;
    double InWaterTimestamp = 0.0;
    float WaterViscosity = 1.0f;
    bool IsFloating = false;
    float FloatOffset = 0.2f;
    double JumpTimestamp = 0.0;
    Ref<GameObject> SwimParticles;
    Ref<GameObject> SplashParticles;
    Ref<GameObject> SplashHolder;
    float WaterLevel = 0.0f;
    Ref<GameObject> SplashSound;
    double SinkHelperTimestamp = 0.0;
    float Sinkhelperprevypos = 0.0f;
    float UpForce = 200.0f;
    std::uint32_t layer_mask = 0;

    // Only settings and references appear here. InWater, the timestamps and layer_mask are working
    // state and keep their defaults until a step sets them.
    void VisitFields(FieldVisitor& v) {
        v.Field("WaterViscosity", WaterViscosity);
        v.Field("FloatOffset", FloatOffset);
        v.Field("SwimParticles", SwimParticles);
        v.Field("SplashParticles", SplashParticles);
        v.Field("SplashHolder", SplashHolder);
        v.Field("SplashSound", SplashSound);
        v.Field("UpForce", UpForce);
    }
};

// Launch, gliding and parachute state; set by the parachute step, moved by the on-foot step.
struct ParachutePart {
    bool IsGliding = false;
    bool IsParachute = false;
    bool IsLaunched = false;
    Ref<GameObject> ParachuteHolder;
    double LaunchTimestamp = 0.0;
    float LaunchForce = 20.0f;
    double FallHelperTimestamp = 0.0;
    float Fallhelperprevypos = 0.0f;
    bool PrevCheck = false;
    float Parachute_Gravity = 10.0f;
    float Gliding_Gravity = 10.0f;
    std::uint32_t layer_mask = 0;
    float LowDeployLevel = 10.0f;
    double ParachuteTimestamp = 0.0;
    double ParachuteInitTimestamp = 0.0;
    double GlidingTimestamp = 0.0;
    bool SafeRedeployHeight = false;

    // Both gravities, the launch force and the deploy level are settings; the three mode flags are
    // not, so a character starts with none of them active.
    void VisitFields(FieldVisitor& v) {
        v.Field("ParachuteHolder", ParachuteHolder);
        v.Field("LaunchForce", LaunchForce);
        v.Field("Parachute_Gravity", Parachute_Gravity);
        v.Field("Gliding_Gravity", Gliding_Gravity);
        v.Field("LowDeployLevel", LowDeployLevel);
    }
};

// Streamed position and Euler rotation.
struct NetworkTrans {
    Vector3 Pos;
    // Three angles rather than a quaternion, so a reader has to convert them before using them as
    // a rotation.
    Vector3 Rot;
};

// Bike riding pose state.
struct BikeAnim {
    float RestTime = 5.0f;
    Vector3 myPosition;
    Quaternion myRotation;
    Vector3 BackMoveHelper;
    float timer = 0.0f;
    float steer = 0.0f;
    float speed = 0.0f;
    float groundedTime = 0.0f;
    bool grounded = false;
    // RestTime is the only setting; the pose, timer and speed values are working state.
    void VisitFields(FieldVisitor& v) { v.Field("RestTime", RestTime); }
};

// Follows the muzzle of the held gun every frame.
struct GhostMuzzleHelper {
    Ref<Transform> GhostMuzzle;
    void VisitFields(FieldVisitor& v) { v.Field("GhostMuzzle", GhostMuzzle); }
};

}  // namespace tess
