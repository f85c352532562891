#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"

namespace tess {

class Camera;
class Transform;

// A plain chase view behind the local character for a windowed run whose scenes bring no
// camera of their own. It stands down (turns its camera off) as soon as another enabled
// camera exists, so the gameplay camera takes over when the match has one.
class FallbackCamera final : public Behaviour {
public:
    void Start() override;
    void LateUpdate() override;

    float distance = 5.0f;    // metres behind the character
    float height = 2.2f;      // metres above its feet
    float lookHeight = 1.4f;  // the point looked at, above its feet
    float followSharpness = 8.0f;

private:
    bool OtherCameraLive() const;
    const Transform* Target() const;
    void Follow(bool snap);

    Ref<Camera> camera_;
    double nextCheck_ = 0.0;
    bool placed_ = false;
};

}  // namespace tess
