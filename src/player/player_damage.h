#pragma once

#include <optional>
#include <string_view>

namespace tess {

// Health and shield after a hit: the shield, when it may be hit, takes the damage first and
// the rest goes to health. Health is not clamped here; at or below 0 the character is dead.
struct DamageSplit {
    float health = 0.0f;
    float shield = 0.0f;
};
DamageSplit SplitDamage(float health, float shield, float amount, bool canDamageShield);

// The ragdoll a death asks for. A body thrown toward the hit (blows and shots) or simply
// dropped; none when a blast already threw it, so that the blast's push stands.
struct RagdollCall {
    bool towardHit = false;
    float force = 0.0f;
    float realisticTime = 0.0f;
    float bodyDirection = 0.0f;
};
std::optional<RagdollCall> DeathRagdollCall(std::string_view style, bool blastApplied);

// The blast push of an explosion hit, applied by the victim's owner before the damage.
inline constexpr RagdollCall kBlastRagdoll{true, 50.0f, 2.0f, -5.0f};

// Where a respawn puts a character.
enum class RespawnPlace { Stay, Hospital, SpawnPosition, PathNetwork };
RespawnPlace ChooseRespawnPlace(bool relocateOnRespawn, bool canRelocateToHospital,
                                bool humanCharacter, float health, bool hasWorld);

// Melee styles that play a hurt sound and a hit reaction.
bool IsMeleeStyle(std::string_view style);

}  // namespace tess
