#pragma once

#include "match/game_mode.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"

namespace tess {

class GameManager;
class Transform;

// The scene object of one mode, carrying that mode's match scripts; the hub activates the
// one of the chosen mode.
class ActualGameMode final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    TheGameMode _GameMode = TheGameMode::SinglePlayer;
    Ref<GameManager> TheMan;
    Ref<Transform> SpawnPos;
};

}  // namespace tess
