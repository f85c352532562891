#pragma once

#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class Transform;

// Poses and camera shake of a held item: the model holder and where it sits when aiming, at
// rest and at the peak of a recoil.
struct EffectMan {
    Ref<Transform> ModelHolder;
    Ref<Transform> AimPos;
    Ref<Transform> RestPos;
    Ref<Transform> RecoilPos;
    float ResetPosSpeed = 10.0f;
    float ResetRotSpeed = 10.0f;
    double RecoilTimestamp = 0.0;
    float ShakeAmount = 0.1f;
    float ShakeDuration = 0.1f;

    void VisitFields(FieldVisitor& v) {
        v.Field("ModelHolder", ModelHolder);
        v.Field("AimPos", AimPos);
        v.Field("RestPos", RestPos);
        v.Field("RecoilPos", RecoilPos);
        v.Field("ResetPosSpeed", ResetPosSpeed);
        v.Field("ResetRotSpeed", ResetRotSpeed);
        v.Field("ShakeAmount", ShakeAmount);
        v.Field("ShakeDuration", ShakeDuration);
    }
};

}  // namespace tess
