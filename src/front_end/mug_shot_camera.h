#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class Transform;

// The first-start scene's camera rig: it glides to its target, and its pivot to the pose of
// the pivot target (a default view or a close-up).
class MugShotCamera final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Update() override;

    void SetTarget(Transform* target, Transform* pivotTarget);

    Ref<Transform> Target;
    Ref<Transform> Pivot;
    Ref<Transform> PivotTarget;
    Ref<Transform> DefaultPivot;
    Ref<Transform> CloseUpPivot;
};

}  // namespace tess
