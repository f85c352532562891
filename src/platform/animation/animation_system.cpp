/*
 * Keeps the live animators in a list of plain pointers and evaluates each according to its update
 * mode, from the physics step or after the frame's update. Each animator stores its own slot, so
 * removal needs no search. A removal during a step only empties the slot, and the list is closed
 * up once the loop is done. An animator must be removed before it is destroyed.
 */
#include "platform/animation/animation_system.h"

#include <algorithm>

#include "platform/animation/animator.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine_context.h"

namespace tess {

AnimationSystem::AnimationSystem(EngineContext& context, std::filesystem::path contentRoot)
    : context_(context), library_(std::move(contentRoot)) {}

AnimationSystem::~AnimationSystem() {
    // Animators that outlive the service (objects are normally destroyed first) forget it.
    for (Animator* animator : animators_) {
        if (animator) animator->system_ = nullptr;
    }
}

void AnimationSystem::Add(Animator& animator) {
    // A second call is harmless; a duplicate entry would evaluate the animator twice a frame.
    if (animator.system_ == this) return;
    animator.system_ = this;
    animator.systemSlot_ = animators_.size();
    animators_.push_back(&animator);
    ++count_;
}

void AnimationSystem::Remove(Animator& animator) {
    if (animator.system_ != this) return;
    animator.system_ = nullptr;
    const std::size_t slot = animator.systemSlot_;
    if (slot >= animators_.size() || animators_[slot] != &animator) return;
    animators_[slot] = nullptr;
    --count_;
    holes_ = true;
    // During a step, moving entries would make the loop skip or repeat animators, so Step compacts
    // afterwards.
    if (!stepping_) Compact();
}

// Keeps the order and renumbers the slots: A, null, C becomes A, C, with C going from slot 2 to 1.
void AnimationSystem::Compact() {
    if (!holes_) return;
    std::size_t out = 0;
    for (Animator* animator : animators_) {
        if (!animator) continue;
        animator->systemSlot_ = out;
        animators_[out++] = animator;
    }
    animators_.resize(out);
    holes_ = false;
}

void AnimationSystem::Step(bool physicsStep, float dt, float unscaledDt) {
    stepping_ = true;
    // Animators that go live during the step are evaluated from the next one.
    const std::size_t count = animators_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Animator* animator = animators_[i];
        if (!animator) continue;
        const AnimatorUpdateMode mode = animator->UpdateMode();
        // Skips the animators that belong to the other kind of step.
        if ((mode == AnimatorUpdateMode::AnimatePhysics) != physicsStep) continue;
        animator->Evaluate(mode == AnimatorUpdateMode::UnscaledTime ? unscaledDt : dt);
    }
    stepping_ = false;
    Compact();
}

void AnimationSystem::FixedStep(float dt) { Step(true, dt, dt); }

void AnimationSystem::AfterUpdate() {
    const Clock& clock = context_.Time();
    Step(false, clock.DeltaTime(), clock.UnscaledDeltaTime());
}

std::filesystem::path DefaultAnimationRoot() { return std::filesystem::path(TESS_CONTENT_DIR) / "animation"; }

AnimationSystem& AddAnimationSystem(EngineContext& context, std::filesystem::path contentRoot) {
    // If the service exists already, contentRoot is ignored and the first root stays.
    if (AnimationSystem* existing = context.Service<AnimationSystem>()) return *existing;
    return context.AddService(std::make_unique<AnimationSystem>(context, std::move(contentRoot)));
}

void RegisterAnimationComponents(ComponentRegistry& registry) { registry.Register<Animator>("Animator"); }

}  // namespace tess
