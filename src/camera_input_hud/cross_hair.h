#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class GameManager;
class GameObject;
class Player;

// The HUD's crosshair: one of its styles by what the local player holds or mans (0 none, 1
// melee and other items, 2 gun, 3 rocket launcher), at the screen centre unless a turret or a
// vehicle weapon pinned it to the point it aims at within the last second.
class CrossHair final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // Shows style `Which` only; nothing when it is the one shown.
    void ChangeCrossHair(int Which);
    void PhysicalPos(const Vector3& Pos);

    Ref<GameManager> TheMan;
    std::vector<Ref<GameObject>> TheObjs;
    double PhysicalTimestamp = 0.0;

private:
    int shown_ = -1;
};

// The style for what `local` holds (turrets and armed vehicles choose their own once they
// exist): see CrossHair.
int CrossHairStyleFor(const Player* local);

}  // namespace tess
