#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class Transform;

// Turns its object towards `target` every frame while one is set.
class LookAt final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Update() override;

    Ref<Transform> target;
};

}  // namespace tess
