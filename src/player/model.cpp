/*
 * Connects a character model's animation events to the player that wears it. Start looks up the
 * player and its audio, then subscribes to the footstep and reload events on the model's own
 * animator. Each event resolves the player again when it fires and does nothing if there is none.
 */
#include "player/model.h"

#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "player/footsteps_man.h"
#include "player/player.h"
#include "player/player_audio.h"

namespace tess {

void Model::VisitFields(FieldVisitor& v) {
    v.Field("Price", Price);
    v.Field("Icon", Icon);
    v.Field("IsMale", IsMale);
    v.Field("TheName", TheName);
    v.Field("BackBlingTrans", BackBlingTrans);
    v.Field("WeaponTrans", WeaponTrans);
    v.Field("Hips", Hips);
    v.Field("Spline", Spline);
    v.Field("RH", RH);
}

void Model::Start() {
    TheP = GetComponentInParent<Player>();
    // The audio component is searched from the player down, so it stays unset when the model has
    // no player above it.
    if (Player* player = TheP.Get()) ThePAudio = player->GetComponentInChildren<PlayerAudio>();
    if (Animator* anim = GetComponent<Animator>()) {
        anim->OnEvent(*this, "FootStep", [this](float foot) { FootStep(foot); });
        // The end of the reload animation fills the magazine.
        anim->OnEvent(*this, "FinishedReload", [this](float) {
            if (Player* player = TheP.Get()) player->FinishedReload();
        });
    }
}

void Model::FootStep(float /*foot*/) {
    Player* player = TheP.Get();
    // Walk clips can keep firing steps in the air; these are dropped, and JumpHelper::ResetPos
    // makes the landing effect instead.
    if (!player || !player->IsGrounded) return;
    if (FootstepsMan* steps = player->GetComponentInChildren<FootstepsMan>()) steps->GroundEffect();
}

}  // namespace tess
