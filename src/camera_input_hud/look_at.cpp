/*
 * Points the object at its target's current position; without a target the rotation stays
 * unchanged.
 */
#include "camera_input_hud/look_at.h"

#include "platform/core/transform.h"

namespace tess {

void LookAt::VisitFields(FieldVisitor& v) {
    v.Field("target", target);
}

void LookAt::Update() {
    if (const Transform* to = target.Get()) GetTransform().LookAt(to->Position());
}

}  // namespace tess
