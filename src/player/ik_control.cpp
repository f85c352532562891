/*
 * Pins a model's hands and feet to target transforms during the animator's IK pass. Start finds
 * the animator and registers a callback that applies whichever targets are set, and OnDestroy
 * removes it. Other code steers the limbs by filling or clearing the four target references.
 */
#include "player/ik_control.h"

#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "player/player.h"

namespace tess {

namespace {

void Apply(Animator& animator, AvatarIKGoal goal, const Transform* target) {
    // An unset target writes nothing, not even a zero weight, so clearing a reference only stops
    // this component from driving that limb.
    if (!target) return;
    animator.SetIKPosition(goal, target->Position());
    animator.SetIKRotation(goal, target->Rotation());
    animator.SetIKPositionWeight(goal, 1.0f);
    animator.SetIKRotationWeight(goal, 1.0f);
}

}  // namespace

void IKControl::Start() {
    animator = GetComponentInChildren<Animator>();
    TheP = GetComponentInParent<Player>();
    if (Animator* anim = animator.Get())
        anim->OnAnimatorIK(*this, [this](int layer) { OnAnimatorIK(layer); });
}

void IKControl::OnDestroy() {
    // The registered callback captures this component, so it must not outlive it.
    if (Animator* anim = animator.Get()) anim->RemoveHandlers(*this);
}

void IKControl::OnAnimatorIK(int /*layer*/) {
    Animator* anim = animator.Get();
    if (!anim) return;
    Apply(*anim, AvatarIKGoal::RightFoot, RL.Get());
    Apply(*anim, AvatarIKGoal::LeftFoot, LL.Get());
    const Player* player = TheP.Get();
    // Feet are applied above this check, so they stay planted while a reload or emote animation
    // moves the hands freely.
    if (player && (player->WhichReload > 0.0f || player->ActiveEmote != 0.0f)) return;
    Apply(*anim, AvatarIKGoal::RightHand, RH.Get());
    Apply(*anim, AvatarIKGoal::LeftHand, LH.Get());
}

void IKControl::ResetIk() {
    ClearHands();
    ClearFeet();
}

void IKControl::ClearHands() {
    RH.Reset();
    LH.Reset();
}

void IKControl::ClearFeet() {
    RL.Reset();
    LL.Reset();
}

}  // namespace tess
