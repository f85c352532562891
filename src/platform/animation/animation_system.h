#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/animation/animation_library.h"
#include "platform/core/engine_service.h"

namespace tess {

class Animator;
class ComponentRegistry;
class EngineContext;

// Steps every live animator once per frame in AfterUpdate (after Update and the routines,
// before LateUpdate), and those in AnimatePhysics mode once per physics step instead. Owns
// the library that animators load their controllers from.
class AnimationSystem final : public EngineService {
public:
    AnimationSystem(EngineContext& context, std::filesystem::path contentRoot);
    ~AnimationSystem() override;

    AnimationLibrary& Library() { return library_; }
    std::size_t AnimatorCount() const { return count_; }

    void FixedStep(float dt) override;
    void AfterUpdate() override;

    // Called by animators as they go live and stop.
    void Add(Animator& animator);
    void Remove(Animator& animator);

private:
    void Step(bool physicsStep, float dt, float unscaledDt);
    void Compact();

    EngineContext& context_;
    AnimationLibrary library_;
    // Slots of removed animators are null until the end of the running step.
    std::vector<Animator*> animators_;
    std::size_t count_ = 0;
    bool stepping_ = false;
    bool holes_ = false;
};

// The content folder of the shipped clips and controllers.
std::filesystem::path DefaultAnimationRoot();
// Adds the animation system to a context (once); returns it.
AnimationSystem& AddAnimationSystem(EngineContext& context,
                                    std::filesystem::path contentRoot = DefaultAnimationRoot());
// Makes "Animator" available to content files.
void RegisterAnimationComponents(ComponentRegistry& registry);

}  // namespace tess
