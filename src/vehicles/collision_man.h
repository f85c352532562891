#pragma once

#include <string_view>
#include <vector>

#include "match/game_manager.h"
#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "vehicles/sound_source.h"

namespace tess {

// The ground effect a surface tag makes under a wheel: Mud, Snow, Water, Sand, Grass, or None.
GameManager::Effect SurfaceEffect(std::string_view tag);

// A vehicle's surface effects and sounds as data: the dust each wheel raises, the burnout and
// skid smoke, the impact of the last crash, the brake squeal and the horn. Particles and
// sound clips read this state; nothing here draws or plays.
class CollisionMan final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    void EmitDust(int wheel, GameManager::Effect effect);
    void StopDust(int wheel);
    // Smoke on (Disable false) with the hand brake for a skid, or without for a standing
    // burnout; returns the number of smoke emitters, which spin that many tyres.
    int BurnOut(const std::vector<Vector3>& rotations, bool Disable, bool HandBrake);
    // An impact at `point`: 0 plain, 1 metal or another vehicle, 2 a character.
    void Coll(const Vector3& point, int kind);

    GameManager::Effect DustAt(int wheel) const;
    bool Smoking() const { return smoking_; }
    bool Skidding() const { return skidding_; }
    int Impacts() const { return impacts_; }
    int LastImpactKind() const { return lastImpact_; }

    int SmokeEmitters = 2;
    SoundSource BrakeSound;
    SoundSource Horn;

private:
    std::vector<GameManager::Effect> dust_;
    bool smoking_ = false;
    bool skidding_ = false;
    int impacts_ = 0;
    int lastImpact_ = -1;
    Vector3 lastImpactPoint_;
};

}  // namespace tess
