/*
 * Moves a helper transform that tucks the feet while a character is airborne and returns it to
 * rest on landing. MoveUp is meant for each airborne frame and ResetPos for settled ones, with
 * IsJump remembering that a tuck took place. Height samples kept between frames tell MoveUp
 * whether the character is falling, and only then does it look for ground to reach for.
 */
#include "player/jump_helper.h"

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/physics/physics_world.h"
#include "player/footsteps_man.h"
#include "player/model.h"
#include "player/move_step.h"
#include "player/player.h"

namespace tess {

namespace {
constexpr float kGroundCheckDistance = 2.0f;
}  // namespace

void JumpHelper::VisitFields(FieldVisitor& v) {
    v.Field("RL", RL);
    v.Field("LL", LL);
    v.Field("Helper", Helper);
    v.Field("MoveSpeed", MoveSpeed);
    v.Field("FinalPos", FinalPos);
}

void JumpHelper::Start() {
    IgnoreLayers = LayerMask({"Player", "Bones"});
    TheP = GetComponentInParent<Player>();
}

void JumpHelper::ResetPos() {
    // IsJump is still set only on the first settled call after MoveUp, so repeated calls make one
    // landing effect.
    if (IsJump) {
        Player* player = TheP.Get();
        if (FootstepsMan* steps =
                player ? player->GetComponentInChildren<FootstepsMan>() : nullptr) {
            steps->GroundEffect();
        }
    }
    IsJump = false;
    if (Transform* helper = Helper.Get()) helper->SetLocalPosition(Vector3::Zero());
}

void JumpHelper::MoveUp() {
    IsJump = true;
    Transform* helper = Helper.Get();
    const Transform* final = FinalPos.Get();
    if (!helper || !final) return;
    const EngineContext& context = Context();
    float pull = 0.0f;
    if (SampleFalling(context.Time().Time(), GetTransform().Position().y, ChecKTimestamp, PrevY,
                      PrevCheck)) {
        // The reach is downward and at most half a metre: ground 0.3 below gives -0.3, ground 1.5
        // below gives -0.5, and no hit gives 0.
        pull = Clamp(GroundCheck(), -0.5f, 0.0f);
    }
    const Vector3 target = final->LocalPosition() + Vector3{0.0f, pull, 0.0f};
    // The step is capped by MoveSpeed, so the feet glide to a changed target: at 2.0 and a 0.02 s
    // frame they move at most 0.04.
    helper->SetLocalPosition(Vector3::MoveTowards(helper->LocalPosition(), target,
                                                  MoveSpeed * context.Time().DeltaTime()));
    const Player* player = TheP.Get();
    const Model* model = player ? player->ActiveModel.Get() : nullptr;
    if (const Transform* hips = model ? model->Hips.Get() : nullptr)
        helper->SetRotation(hips->Rotation());
}

float JumpHelper::GroundCheck() const {
    const Transform* final = FinalPos.Get();
    const PhysicsWorld* physics = Context().Service<PhysicsWorld>();
    if (!final || !physics) return 0.0f;
    RaycastHit hit;
    const Vector3 from = final->Position();
    // The mask is inverted to hit everything except the layers collected in Start, otherwise the
    // ray could stop on the character's own body.
    if (!physics->Raycast(from, Vector3::Down(), hit, kGroundCheckDistance, ~IgnoreLayers))
        return 0.0f;
    return hit.point.y - from.y;
}

}  // namespace tess
