#pragma once

#include <cstdint>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class Transform;

// The knife beside its Item: the blade follows the model's right hand; the stabs themselves
// are melee blows.
class Knife final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    Ref<Transform> HitPoint;
    Ref<Transform> Holder;
    std::uint32_t IgnoreLayer = 0;
};

}  // namespace tess
