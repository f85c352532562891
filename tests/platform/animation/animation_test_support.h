/*
 * Builds clips and controllers from inline JSON for the animation tests and records what an
 * animator calls back. A test adds its clips first, because controller parsing looks clip names up
 * in the fixture's map. It then makes an animator, attaches listeners to that animator's own
 * object, steps time by hand, and compares the recorded lists or a bone's yaw with the expected
 * values.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/animation/animation_json.h"
#include "platform/animation/animation_system.h"
#include "platform/animation/animator.h"
#include "platform/core/engine_context.h"

namespace tess::animation_test {

// Writes down every event, enter callback and IK pass it hears, in order.
class Listener : public Behaviour {
public:
    void ListenEvent(Animator& animator, const std::string& function) {
        // The handler copies `function`, since the caller's string may be gone by the time the
        // event fires.
        animator.OnEvent(*this, function, [this, function](float argument) {
            heard.push_back(function);
            arguments.push_back(argument);
        });
    }
    void ListenEnter(Animator& animator, int layer = -1, const std::string& state = "") {
        animator.OnStateEnter(*this, layer, state, [this](const AnimatorStateInfo& info) {
            entered.push_back(std::string(info.Name()));
        });
    }

    std::vector<std::string> heard;
    std::vector<float> arguments;
    std::vector<std::string> entered;
};

// A context with the animation system and clips defined inline as JSON.
class AnimationFixture : public ::testing::Test {
protected:
    AnimationFixture() : system_(AddAnimationSystem(context_)) {}

    void AddClip(const std::string& name, const std::string& json) {
        std::string error;
        auto clip = ParseAnimationClip(json, name, name + ".json", error);
        // A failed ASSERT leaves this helper alone, so the calling test runs on without the clip.
        ASSERT_TRUE(clip) << error;
        clips_[name] = std::move(clip);
    }

    // One bone "Bone" rotating about y from 0 to `degrees` over `length` seconds.
    void AddTurnClip(const std::string& name, float degrees, float length = 1.0f, bool loop = true,
                     const std::string& extra = "") {
        // `extra` lands right after the closing brace of "bones", so it must begin with a comma,
        // as in `, "events": [...]`.
        AddClip(name, "{\"length\": " + std::to_string(length) + ", \"loop\": " + (loop ? "true" : "false") +
                          ", \"bones\": {\"Bone\": {\"rotation\": [[0, [0, 0, 0]], [" + std::to_string(length) +
                          ", [0, " + std::to_string(degrees) + ", 0]]]}}" + extra + "}");
    }

    std::shared_ptr<const AnimatorController> ParseController(const std::string& json, std::string& error) {
        const ClipResolver resolver = [this](std::string_view name, std::string& why) {
            const auto it = clips_.find(std::string(name));
            if (it == clips_.end()) {
                why = "no such clip";
                return std::shared_ptr<const AnimationClip>();
            }
            return it->second;
        };
        return ParseAnimatorController(json, "test", "test.json", resolver, error);
    }

    Animator& MakeAnimator(const std::string& controllerJson, const std::string& name = "Model") {
        std::string error;
        auto controller = ParseController(controllerJson, error);
        // EXPECT is used because ASSERT needs a function returning void, and this one returns a
        // reference.
        EXPECT_TRUE(controller) << error;
        GameObject& object = context_.CreateObject(name);
        Animator& animator = object.AddComponent<Animator>();
        animator.SetController(controller);
        return animator;
    }

    Listener& AddListener(Animator& animator) { return animator.Object().AddComponent<Listener>(); }

    static float BoneYaw(const Animator& animator, const char* bone = "Bone") {
        Vector3 position;
        Quaternion rotation;
        // No yaw comes near -1000, so a missing bone fails the comparison instead of passing as 0.
        if (!animator.TryGetBonePose(bone, position, rotation)) return -1000.0f;
        const float yaw = rotation.EulerAngles().y;
        // Turns the upper half circle negative, so 350 reads as -10 and small turns either way
        // stay close to 0.
        return yaw > 180.0f ? yaw - 360.0f : yaw;
    }

    // Must stay declared before `system_`, whose initializer already uses the context.
    EngineContext context_;
    AnimationSystem& system_;
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

}  // namespace tess::animation_test
