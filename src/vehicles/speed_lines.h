#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/math.h"

namespace tess {

class Rigidbody;

// Speed lines shown to the driver: they play with the body's speed while it moves forwards
// faster than 5 m/s. They switch themselves off whenever the local player is not driving.
class SpeedLines final : public Behaviour {
public:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    Ref<Rigidbody> rbdy;
    float speed = 0.0f;
    float emissionRate = 0.0f;
    float startSpeed = 0.0f;
    bool isPlaying = false;
    Vector3 LastPos;
};

}  // namespace tess
