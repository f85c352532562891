#pragma once

#include "platform/core/behaviour.h"

namespace tess {

class Collider;

// The local character's pickup trigger: what it touches is collected or offered, once the
// match has finished its set-up.
class PlayerTriggerChecker final : public Behaviour {
public:
    void Start() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerEnter(Collider& other) override;

    bool IsMainPlayer = false;
};

}  // namespace tess
