#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"

namespace tess {

class Animator;
class Player;
class PlayerAudio;
class Transform;

// One character model (skin) under a character's model holder: its body points and the
// voice it jumps with. The character shows one model at a time.
class Model final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;

    // A footstep of the walk and run animations makes the ground effect while grounded.
    void FootStep(float foot);

    int Price = 0;
    std::string Icon;
    bool IsMale = true;
    std::string TheName;
    Ref<Transform> BackBlingTrans;
    Ref<Transform> WeaponTrans;
    Ref<Transform> Hips;
    Ref<Transform> Spline;
    Ref<Transform> RH;
    Ref<Player> TheP;
    Ref<PlayerAudio> ThePAudio;
};

}  // namespace tess
