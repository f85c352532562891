#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/random.h"

namespace tess {

class Transform;

// Jiggles the main camera's mount for a short time when weapons fire or blows land. Disabled
// at rest; `ShakeCam` starts it and it disables itself when the time has run out.
class CameraShake final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    // A second call during a shake replaces the amount and the time left.
    void ShakeCam(float Amount, float Duration);

    Ref<Transform> camTransform;  // its own transform when unset
    float shakeDuration = 0.0f;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.0f;
    Vector3 originalPos;

private:
    Vector3 InsideUnitSphere();
    // Its own source: a shake must not change what the match's seeded draws give.
    Random random_{0x5eed};
};

// Shakes the camera of the local view (the main camera's CameraShake), if there is one.
void ShakeMainCamera(EngineContext& context, float amount, float duration);

}  // namespace tess
