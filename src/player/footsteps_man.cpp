/*
 * Finds the surface under a character and turns it into an effect name for each step or landing.
 * GroundEffect asks SurfaceEffect for the name, tells the match hub about certain surfaces when
 * the character is the local player, then hands the name to PlayParticle, which spaces the calls
 * in time. An empty name ends the path before either happens.
 */
#include "player/footsteps_man.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "player/player.h"

namespace tess {

namespace {

constexpr float kGroundRay = 1.0f;

// Ground with an unlisted tag still gets "Plain", so an empty name comes from SurfaceEffect and
// not from here.
std::string EffectOfTag(std::string_view tag) {
    if (tag == "Sand") return "Dust";
    if (tag == "Mud") return "Mud";
    if (tag == "Snow") return "Snow";
    if (tag == "Water") return "Water";
    if (tag == "Metal") return "Metal";
    return "Plain";
}

// Surfaces the hub hears about when the local character steps on them.
bool ReportedSurface(std::string_view effect, GameManager::Effect& out) {
    // Compares effect names, not ground tags, so sand arrives as "Dust". "Metal" and "Plain"
    // return false and leave the out value untouched.
    if (effect == "Dust")
        out = GameManager::Effect::Sand;
    else if (effect == "Mud")
        out = GameManager::Effect::Mud;
    else if (effect == "Water")
        out = GameManager::Effect::Water;
    else if (effect == "Snow")
        out = GameManager::Effect::Snow;
    else
        return false;
    return true;
}

}  // namespace

void FootstepsMan::Start() {
    TheP = GetComponentInParent<Player>();
}

std::string FootstepsMan::SurfaceEffect() const {
    // Wading is decided before the ray cast, so the bed under the water does not choose the
    // effect.
    if (const Player* player = TheP.Get(); player && player->_SwimPart.IsWaddle) {
        return player->_SwimPart.IsFloating ? std::string() : std::string("Water");
    }
    const PhysicsWorld* physics = Context().Service<PhysicsWorld>();
    if (!physics) return {};
    RaycastHit hit;
    if (!physics->Raycast(GetTransform().Position(), Vector3::Down(), hit, kGroundRay)) return {};
    return EffectOfTag(hit.Tag());
}

void FootstepsMan::GroundEffect() {
    const std::string effect = SurfaceEffect();
    if (effect.empty()) return;
    Player* player = TheP.Get();
    GameManager::Effect surface{};
    // Copies of other characters skip the hub but still reach PlayParticle.
    if (player && player->IsLocalPlayer() && ReportedSurface(effect, surface)) {
        if (GameManager* hub = player->TheMan.Get()) hub->SetEffect(surface, false, nullptr);
    }
    PlayParticle(effect);
}

void FootstepsMan::PlayParticle(std::string_view /*Which*/) {
    // The particle of the surface and its footstep clip play here once particles and audio
    // exist; the 0.1 s spacing of footstep sounds is kept already.
    const double now = Context().Time().Time();
    // After a call accepted at 5.0 s, calls before 5.1 s return here without moving the stamp, so
    // rapid calls cannot postpone the next accepted one.
    if (WaitTimestamp > now) return;
    WaitTimestamp = now + 0.1;
}

}  // namespace tess
