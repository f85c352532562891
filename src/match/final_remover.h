#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"

namespace tess {

class Player;

// Lives as long as its character: once the character is gone, so is this object.
class FinalRemover final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Update() override;

    Ref<Player> TheP;
};

}  // namespace tess
