/*
 * Binds a mode object's mode, hub and spawn transform to their content field names.
 */
#include "match/actual_game_mode.h"

#include "match/game_manager.h"
#include "platform/core/game_object.h"

namespace tess {

void ActualGameMode::VisitFields(FieldVisitor& v) {
    v.Field("_GameMode", _GameMode);
    v.Field("TheMan", TheMan);
    v.Field("SpawnPos", SpawnPos);
}

}  // namespace tess
