#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class Player;

// One body part of a character model. A shot that lands on or nearest to it is multiplied
// by its DamageMultiplier; a multiplier above 1 counts as a headshot. When the part has a
// collider (a ragdolled body), a hard knock against something hurts its character.
class Bones final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override { v.Field("DamageMultiplier", DamageMultiplier); }
    void Awake() override;
    void OnCollisionEnter(const Collision& collision) override;

    float DamageMultiplier = 1.0f;
    Ref<Player> TheP;
};

// Body-part knocks below this relative speed (m/s) do nothing.
inline constexpr float kBoneImpactSpeed = 5.0f;

}  // namespace tess
