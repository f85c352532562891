/*
 * Starts an effect's bursts whenever its object is enabled and switches the object off when its
 * time is up.
 */
#include "weapons/impact_particle.h"

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "weapons/bullet_hit.h"

namespace tess {

namespace {

constexpr double kLife = 3.0;

}  // namespace

void ImpactParticle::OnEnable() {
    // Every enabling grants the full life again: shown at 10.0, it goes after 13.0.
    hideAt_ = Context().Time().Time() + kLife;
    PlayBursts(Object());
}

void ImpactParticle::Update() {
    if (hideAt_ < Context().Time().Time()) Object().SetActive(false);
}

}  // namespace tess
