/*
 * Flies a tracer from its current position to a target and switches it off after its lifetime.
 * ResetP must run for each shot, once the object is at its start, because it aims from there.
 */
#include "weapons/bullet_show.h"

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"

namespace tess {

namespace {

constexpr double kTracerLife = 2.0;
constexpr float kTracerSpeed = 100.0f;

}  // namespace

void BulletShow::ResetP(const Vector3& target) {
    TargetPos = target;
    Transform& self = GetTransform();
    // Skips aiming when the target is within 0.0001 units, where there is no usable direction.
    if ((target - self.Position()).SqrMagnitude() > 1e-8f) self.LookAt(target);
    _timestamp = Context().Time().Time() + kTracerLife;
    // A tracer taken again must not draw a streak from where its last shot ended.
    if (TrailRenderer* trail = TheTrail.Get()) trail->Clear();
}

void BulletShow::Update() {
    EngineContext& context = Context();
    if (_timestamp < context.Time().Time()) {
        Object().SetActive(false);
        return;
    }
    Transform& self = GetTransform();
    // MoveTowards stops at the target without overshooting; a 0.02 s frame moves at most 2 units.
    self.SetPosition(Vector3::MoveTowards(self.Position(), TargetPos,
                                          kTracerSpeed * context.Time().DeltaTime()));
}

}  // namespace tess
