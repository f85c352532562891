#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"

namespace tess {

class Animator;
class Player;
class Transform;

// The hand and foot goals of a character model. In every inverse-kinematics pass of the
// model's animator each goal that is set pulls its limb with full weight; the hands let go
// while reloading or during an emote.
class IKControl final : public Behaviour {
public:
    void Start() override;
    void OnDestroy() override;

    void ResetIk();
    void ClearHands();
    void ClearFeet();

    Ref<Animator> animator;
    Ref<Transform> RH;
    Ref<Transform> LH;
    Ref<Transform> RL;
    Ref<Transform> LL;
    Ref<Player> TheP;

private:
    void OnAnimatorIK(int layer);
};

}  // namespace tess
