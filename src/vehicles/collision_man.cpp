/*
 * Keeps the latest surface and impact state of a vehicle for others to read. The dust list grows
 * on demand, and wheels outside it read as None, so no wheel count has to be set first.
 */
#include "vehicles/collision_man.h"

namespace tess {

GameManager::Effect SurfaceEffect(std::string_view tag) {
    using E = GameManager::Effect;
    // The match is exact and case-sensitive, so "mud" gives None.
    if (tag == "Mud") return E::Mud;
    if (tag == "Snow") return E::Snow;
    if (tag == "Water") return E::Water;
    if (tag == "Sand") return E::Sand;
    if (tag == "Grass") return E::Grass;
    return E::None;
}

void CollisionMan::VisitFields(FieldVisitor& v) {
    v.Field("SmokeEmitters", SmokeEmitters);
    v.Field("BrakeSound", BrakeSound);
    v.Field("Horn", Horn);
}

void CollisionMan::EmitDust(int wheel, GameManager::Effect effect) {
    if (wheel < 0) return;
    // Wheel 3 on an empty list makes four slots, with wheels 0 to 2 at None.
    if (static_cast<std::size_t>(wheel) >= dust_.size())
        dust_.resize(static_cast<std::size_t>(wheel) + 1, GameManager::Effect::None);
    dust_[static_cast<std::size_t>(wheel)] = effect;
}

void CollisionMan::StopDust(int wheel) {
    if (wheel >= 0 && static_cast<std::size_t>(wheel) < dust_.size())
        dust_[static_cast<std::size_t>(wheel)] = GameManager::Effect::None;
}

GameManager::Effect CollisionMan::DustAt(int wheel) const {
    if (wheel < 0 || static_cast<std::size_t>(wheel) >= dust_.size())
        return GameManager::Effect::None;
    return dust_[static_cast<std::size_t>(wheel)];
}

int CollisionMan::BurnOut(const std::vector<Vector3>& /*rotations*/, bool Disable, bool HandBrake) {
    // Disable wins over HandBrake: with both true there is neither smoke nor skid.
    smoking_ = !Disable;
    skidding_ = !Disable && HandBrake;
    return SmokeEmitters;
}

void CollisionMan::Coll(const Vector3& point, int kind) {
    ++impacts_;
    lastImpact_ = kind;
    lastImpactPoint_ = point;
}

}  // namespace tess
