#pragma once

#include "platform/core/behaviour.h"

namespace tess {

// A pooled effect that switches its object off 3 s after it is shown.
class ImpactParticle final : public Behaviour {
public:
    void OnEnable() override;
    void Update() override;

private:
    double hideAt_ = 0.0;
};

}  // namespace tess
