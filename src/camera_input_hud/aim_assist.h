#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class Camera;
class EngineContext;
class Player;
class Transform;

// Picks the nearest living character in view within 30 m while the local player holds a gun,
// marks it on screen, and offers its spine for the camera to lock onto (`CanTarget`,
// `AimTarget`).
class AimAssistMan final : public Behaviour {
public:
    static constexpr float kRange = 30.0f;

    void VisitFields(FieldVisitor& v) override;
    void LateUpdate() override;

    bool CanTarget() const;

    Ref<Transform> TargetUI;
    Ref<Transform> TargetObj;
    float AimTimestamp = 0.0f;
    Ref<Transform> PrevTarget;
    Ref<Transform> AimTarget;

private:
    void Hide();
    void Track(Player& target);
};

// The nearest living character other than `from` whose collider lies in the camera's view,
// strictly closer than `range`; walls do not hide it. None when there is none.
Player* GetEnemyClosest(const EngineContext& context, const Player& from, const Camera& camera,
                        float range);

}  // namespace tess
