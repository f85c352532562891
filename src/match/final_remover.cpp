/*
 * Polls its character reference each frame and destroys its own object once that is empty,
 * skipping objects already marked for destruction.
 */
#include "match/final_remover.h"

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "player/player.h"

namespace tess {

void FinalRemover::VisitFields(FieldVisitor& v) {
    v.Field("TheP", TheP);
}

void FinalRemover::Update() {
    if (!TheP && !Object().DestroyPending()) Context().Destroy(Object());
}

}  // namespace tess
