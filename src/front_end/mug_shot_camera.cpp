/*
 * Eases a camera rig towards its goals each frame: its own transform follows the position of
 * Target, while the pivot takes on the local pose of PivotTarget. SetTarget only swaps the goals,
 * so the move to new ones is spread over later updates.
 */
#include "front_end/mug_shot_camera.h"

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace tess {

void MugShotCamera::VisitFields(FieldVisitor& v) {
    v.Field("Target", Target);
    v.Field("Pivot", Pivot);
    v.Field("PivotTarget", PivotTarget);
    v.Field("DefaultPivot", DefaultPivot);
    v.Field("CloseUpPivot", CloseUpPivot);
}

void MugShotCamera::Update() {
    const float dt = Context().Time().DeltaTime();
    // At 0.02 s this is 0.1 of the remaining way; from 0.2 s on, the goal is reached in one frame.
    const float follow = Clamp01(dt * 5.0f);
    if (const Transform* target = Target.Get()) {
        GetTransform().SetPosition(
            Vector3::Lerp(GetTransform().Position(), target->Position(), follow));
    }
    Transform* pivot = Pivot.Get();
    const Transform* pose = PivotTarget.Get();
    // The position has already been followed above; a missing pivot or pose only skips the rest.
    if (!pivot || !pose) return;
    pivot->SetLocalPosition(Vector3::Lerp(pivot->LocalPosition(), pose->LocalPosition(), follow));
    pivot->SetLocalRotation(
        Quaternion::Slerp(pivot->LocalRotation(), pose->LocalRotation(), dt * 20.0f));
}

void MugShotCamera::SetTarget(Transform* target, Transform* pivotTarget) {
    Target = target;
    PivotTarget = pivotTarget;
}

}  // namespace tess
