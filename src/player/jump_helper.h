#pragma once

#include <cstdint>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"

namespace tess {

class Player;
class Transform;

// Carries the two foot targets that the legs follow while airborne: after a moment in the
// air the feet tuck up toward FinalPos, and reach for ground that comes within half a metre.
class JumpHelper final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;

    // On the ground (and in the other settled states): back to rest; a tucked landing makes
    // the model's ground effect.
    void ResetPos();
    // Airborne: tuck the feet up, toward the ground when it is close below.
    void MoveUp();
    // Height of the ground below FinalPos relative to it (negative below), or 0 without ground
    // within 2 m.
    float GroundCheck() const;

    Ref<Transform> RL;
    Ref<Transform> LL;
    Ref<Transform> Helper;
    float MoveSpeed = 2.0f;
    Ref<Transform> FinalPos;
    bool IsJump = false;
    std::uint32_t IgnoreLayers = 0;
    float PrevY = 0.0f;
    bool PrevCheck = false;
    double ChecKTimestamp = 0.0;

private:
    Ref<Player> TheP;
};

}  // namespace tess
