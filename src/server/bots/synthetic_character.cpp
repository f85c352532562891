/*
 * Writes and checks the made-up character update that bots stream to each other. The writer
 * derives position and heading from time and seed alone and keeps the other values constant, so no
 * state is held between updates. The reader relies on the writer's order and value count; a change
 * to one needs the same change in the other and in kSyntheticCharacterValues.
 */
#include "server/bots/synthetic_character.h"

#include <cmath>
#include <string>

namespace tess::bots {

namespace {

// A circle of radius 10 at 0.5 radians per second, about 12.6 s a lap. The seed shifts both the
// centre and the phase: seed 0 at time 0 stands at (110, 1, 200).
Vector3 SyntheticPosition(double t, int seed) {
    const double angle = t * 0.5 + seed;
    return {static_cast<float>(100 + seed % 50 + 10 * std::cos(angle)), 1.0f,
            static_cast<float>(200 + seed % 70 + 10 * std::sin(angle))};
}

}  // namespace

void WriteSyntheticCharacter(StreamWriter& w, double t, int seed) {
    const Vector3 pos = SyntheticPosition(t, seed);
    w.Write(true);                               // IsGrounded
    w.Write(false);                              // InVehicle
    w.Write(std::int32_t{0});                    // WhichSeat
    w.Write(std::int32_t{1});                    // ActiveItem
    w.Write(false);                              // IsAiming
    w.Write(false);                              // IsAction
    w.Write(100.0f);                             // HealthAmount
    w.Write(50.0f);                              // ShieldAmount
    w.Write(false);                              // IsThrow
    w.Write(0.0f);                               // WhichReload
    w.Write(std::string_view("Fist,Pistol,,"));  // ActiveItemName
    w.Write(false);                              // IsMasterPlayer
    w.Write(std::int32_t{0});                    // HitType
    w.Write(false);                              // OnPhone
    w.Write(false);                              // OnCall
    w.Write(0.0f);                               // ActionTimestamp
    w.Write(false);                              // InTurrent
    w.Write(false);                              // SendRotInfo
    w.Write(false);                              // InWater
    w.Write(0.0f);                               // WaterLevel
    w.Write(false);                              // IsWaddle
    w.Write(pos);                                // Pos
    // Turns 30 degrees per second and wraps at 360: at 13 s, 390 becomes 30.
    w.Write(Vector3{0.0f, static_cast<float>(std::fmod(t * 30.0, 360.0)), 0.0f});  // Rot
    w.Write(0.0f);   // CombatTimestamp
    w.Write(0.0f);   // ReactionTimestamp
    w.Write(0.0f);   // ActiveEmote
    w.Write(false);  // IsCrouch
    w.Write(false);  // IsRagdolled
    w.Write(false);  // FromRagdolledSetup
}

bool ReadSyntheticCharacter(StreamReader& r, Vector3& position) {
    if (r.Count() != static_cast<std::size_t>(kSyntheticCharacterValues)) return false;
    // Pos is the 22nd value, so the 21 before it are skipped.
    for (int i = 0; i < 21; ++i) {
        if (!r.Skip()) return false;
    }
    if (!r.Read(position)) return false;
    // The rest is walked too, so a value that can't be skipped fails the update. By then position
    // has already been written, so callers should go by the result.
    while (r.Remaining() > 0) {
        if (!r.Skip()) return false;
    }
    return true;
}

}  // namespace tess::bots
