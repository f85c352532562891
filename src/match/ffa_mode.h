#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameManager;
class GameObject;
class Transform;

// The open modes' match script: a clock that only counts up, and each player starting at
// once offline or on reaching the spawn island online.
class FFAMode final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    Ref<GameManager> TheMan;
    float TheTime = 0.0f;
    Ref<GameObject> InGameUI;
    Ref<Transform> OfflineSpawnPos;  // placed by designers; the script does not use it

private:
    void MasterFrame(class Player& local, bool offline);
    void MemberFrame(Player& local, const Player& master);
};

// Shows its holder only in an online match.
class FFAgame final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override { v.Field("Holder", Holder); }
    void Start() override;

    Ref<GameObject> Holder;
};

}  // namespace tess
