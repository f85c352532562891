/*
 * Shows the impact mark for a surface and hides the whole object when its time is up. OnEnable
 * sets the deadline, Update checks it, and SetType swaps the visible child, remembering it in
 * PrevActive for the next swap.
 */
#include "weapons/bullet_hit.h"

#include <vector>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/particle_system.h"

namespace tess {

namespace {

constexpr double kMarkLife = 3.0;

}  // namespace

GameObject* BulletHit::HitTypes::ForType(int type) const {
    switch (static_cast<Type>(type)) {
        case Type::Concrete:
            return Concrete.Get();
        case Type::Metal:
            return Metal.Get();
        case Type::Dirt:
            return Dirt.Get();
        case Type::Blood:
            return Blood.Get();
        case Type::Water:
            return Water.Get();
        // None and numbers outside the enum both end in a null result, which SetType treats as no
        // mark.
        case Type::None:
            break;
    }
    return nullptr;
}

void BulletHit::OnEnable() {
    // Enabling the object restarts the countdown: enabled at 10.0, it is switched off once the
    // time passes 13.0.
    timestamp = Context().Time().Time() + kMarkLife;
}

void BulletHit::Update() {
    if (timestamp < Context().Time().Time()) Object().SetActive(false);
}

void BulletHit::SetType(int type) {
    // The old mark goes first, so a type without a mark leaves nothing showing.
    if (GameObject* previous = PrevActive.Get()) previous->SetActive(false);
    PrevActive.Reset();
    GameObject* mark = _HitTypes.ForType(type);
    if (!mark) return;
    mark->SetActive(true);
    PlayBursts(*mark);
    PrevActive = mark;
}

void PlayBursts(GameObject& effect) {
    std::vector<ParticleSystem*> bursts;
    effect.GetComponentsInChildren(bursts);
    for (ParticleSystem* burst : bursts) {
        burst->Clear();
        burst->Play();
    }
}

}  // namespace tess
