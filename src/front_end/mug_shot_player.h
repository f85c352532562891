#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/ui/ui_event.h"

namespace tess {

class StartIntroManager;
class Transform;

// One character to choose on the first-start scene. It walks in from a metre to the side,
// then waits facing the camera; tapping it selects it.
class MugShotPlayer final : public Behaviour, public UiCallReceiver {
public:
    static constexpr float kWalkSpeed = 0.5f;        // m/s
    static constexpr float kArrivalDistance = 0.1f;  // m

    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    // The tap: the character becomes the selected one ("PlayerSelected") and, on the
    // character or name panel, the one being named.
    void Pressed();

    Vector3 StartPos;
    Vector3 Startrot;
    Ref<StartIntroManager> TheMan;
    Ref<Transform> LookHelper;
    int TheInt = 0;
    bool Arrived = false;

private:
    void PlayState(std::string_view state);
    void WalkIn(float dt);
    void FaceCamera(float dt);
};

}  // namespace tess
