/*
 * Places the mount at its rest position plus a fresh random offset each frame while time is left,
 * then restores the rest position and disables itself. Awake records that rest position once, so
 * offsets don't add up from frame to frame.
 */
#include "camera_input_hud/camera_shake.h"

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace tess {

void CameraShake::VisitFields(FieldVisitor& v) {
    v.Field("camTransform", camTransform);
    v.Field("shakeAmount", shakeAmount);
    v.Field("decreaseFactor", decreaseFactor);
}

void CameraShake::Awake() {
    if (!camTransform) camTransform = &GetTransform();
    originalPos = camTransform->LocalPosition();
    if (shakeDuration <= 0.0f) SetEnabled(false);
}

void CameraShake::ShakeCam(float Amount, float Duration) {
    shakeAmount = Amount;
    shakeDuration = Duration;
    SetEnabled(true);
}

void CameraShake::Update() {
    Transform* mount = camTransform.Get();
    if (!mount) return;
    if (shakeDuration > 0.0f) {
        mount->SetLocalPosition(originalPos + InsideUnitSphere() * shakeAmount);
        // A decreaseFactor of 2 makes a 1 s shake last about 0.5 s; the strength does not fade.
        shakeDuration -= Context().Time().DeltaTime() * decreaseFactor;
        return;
    }
    shakeDuration = 0.0f;
    mount->SetLocalPosition(originalPos);
    SetEnabled(false);
}

// Draws points in the enclosing cube until one falls inside the unit sphere, which keeps the
// spread even.
Vector3 CameraShake::InsideUnitSphere() {
    while (true) {
        const Vector3 p{random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f),
                        random_.Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

void ShakeMainCamera(EngineContext& context, float amount, float duration) {
    if (CameraShake* shake = context.FindObjectOfType<CameraShake>(true))
        shake->ShakeCam(amount, duration);
}

}  // namespace tess
