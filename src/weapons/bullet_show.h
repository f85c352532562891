#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/render/line_renderer.h"

namespace tess {

// The pooled tracer of a shot: flies toward its target at 100 m/s and hides after 2 s.
class BulletShow final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override { v.Field("TheTrail", TheTrail); }
    void Update() override;

    // Restarts the tracer from where it stands toward `target`.
    void ResetP(const Vector3& target);

    // The streak behind the tracer.
    Ref<TrailRenderer> TheTrail;
    double _timestamp = 0.0;
    Vector3 TargetPos;
};

}  // namespace tess
