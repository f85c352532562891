#pragma once

#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"

namespace tess {

class Player;

// Footstep and landing effects under a character: picks the effect of the ground below and
// plays its particles and sound.
class FootstepsMan final : public Behaviour {
public:
    void Start() override;

    // A footstep or a landing: the effect of the surface below, if any.
    void GroundEffect();
    // The effect for the ground below ("Water", "Dust", "Mud", "Snow", "Metal", "Plain"), or
    // "" for none (floating while wading, or no ground within a metre).
    std::string SurfaceEffect() const;
    void PlayParticle(std::string_view Which);

    double WaitTimestamp = 0.0;

private:
    Ref<Player> TheP;
};

}  // namespace tess
