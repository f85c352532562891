/*
 * Runs a character's copy on a machine that does not own it, once per frame. ClientAiMan restores
 * the layer, replays a pending item action and updates the turret, then turns the distance moved
 * into X and V. Placement follows, where one situation wins in the order vehicle, turret,
 * parachute, on foot, and decides the animation floats, collider and parent. The aim pose is
 * written last. LastPos links one frame's motion to the next.
 */
#include "player/client_ai_man.h"

#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/physics/character_controller.h"
#include "player/model.h"
#include "player/player.h"

namespace tess {

namespace {

constexpr float kMotionScale = 20.0f;
constexpr float kMotionClamp = 0.5f;
constexpr float kMotionRate = 10.0f;
constexpr int kAimLayer = 1;

}  // namespace

MotionInput InputFromMotion(const MotionInput& current, const Vector3& localDisplacement,
                            float deltaTime) {
    // The blend follows frame time: a 0.02 s frame closes 0.2 of the gap, and frames of 0.1 s or
    // longer close it fully. Without the clamp a long frame would overshoot.
    const float rate = Clamp01(kMotionRate * deltaTime);
    // Limits one frame's displacement before scaling, so a teleport cannot push the input beyond
    // 10 either way. Moving 0.1 sideways gives 2.0, and at a rate of 0.2 X goes from 0 to 0.4.
    const float x = Clamp(localDisplacement.x, -kMotionClamp, kMotionClamp) * kMotionScale;
    const float v = Clamp(localDisplacement.z, -kMotionClamp, kMotionClamp) * kMotionScale;
    return {Lerp(current.X, x, rate), Lerp(current.V, v, rate)};
}

void Player::ClientAiMan() {
    GameObject& self = Object();
    if (self.Layer() != layer::PlayerClient) self.SetLayer(layer::PlayerClient);
    if (IsAction || ActionTimestamp > 0.0f) ReplayItemAction();
    ClientTurrentMan();
    ClientMotionInput();
    ClientPlacement();
    ClientAimPose();
}

void Player::ClientMotionInput() {
    const Transform& self = GetTransform();
    const Vector3 position = self.Position();
    const Vector3 local = self.InverseTransformDirection(position - LastPos);
    // Must come after the difference is taken, otherwise the copy would seem to stand still.
    LastPos = position;
    const MotionInput input = InputFromMotion({X, V}, local, DeltaTime());
    X = input.X;
    V = input.V;
}

void Player::ClientPlacement() {
    if (InVehicle) {
        IsCrouch = false;
        ClientVehiclePlacement();
        AnimSetFloat("X", 0.0f);
        AnimSetFloat("V", 0.0f);
        SetColliderEnabled(false);
    } else if (InTurrent) {
        // The turret places the character.
        IsCrouch = false;
    } else if (_ParachutePart.IsParachute) {
        // Not seated in its last vehicle: a copy under a canopy has left that vehicle.
        IsCrouch = false;
        AnimSetFloat("X", 0.0f);
        AnimSetFloat("V", 0.0f);
        SetColliderEnabled(false);
    } else {
        ClientOnFootPlacement();
    }
}

void Player::ClientVehiclePlacement() {
    if (!TheVehicle) {
        // Found by name; a name no vehicle carries keeps the copy looking each frame.
        TheVehicle = FindActiveVehicle(ActiveVehicleName);
        // Seating starts on the frame after the lookup succeeds, because this return is taken
        // whether or not a vehicle was found.
        return;
    }
    ClientSeatPlacement();
}

void Player::ClientOnFootPlacement() {
    // Forgetting the vehicle here makes the next ride look it up by name again instead of reusing
    // the old one.
    TheVehicle.Reset();
    AnimSetFloat("X", AnimDirection.x);
    AnimSetFloat("V", AnimDirection.y);
    SetColliderEnabled(!IsRagdolled);
    Transform& self = GetTransform();
    // A parent is left over from being seated or carried. Detaching only when there is one keeps
    // the IK goals from being reset on every walking frame.
    if (self.Parent()) {
        self.SetParent(nullptr);
        ResetIkGoals();
    }
    ApplyCapsule(IsCrouch ? kRemoteCrouchingCapsule : kRemoteStandingCapsule);
}

void Player::ClientAimPose() {
    const Animator* anim = Anim.Get();
    // The layer count is tested before the weight is read, so a model without an aim layer is not
    // asked for one. A layer still blending, say at 0.9, does not count as aiming.
    const bool aimLayer =
        anim && kAimLayer < anim->LayerCount() && anim->GetLayerWeight(kAimLayer) == 1.0f;
    if (!(IsAiming || aimLayer) || InTurrent) return;
    if (Transform* spine = ActiveModel ? ActiveModel->Spline.Get() : nullptr)
        spine->SetEulerAngles(SplineRot);
    SetAimPointEuler(AimWeaponRot);
}

}  // namespace tess
