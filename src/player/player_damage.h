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

// The one kill that a character's death may credit, as this member saw the death: to the
// character that dealt the killing blow, claimed (by the victim's owner's TAddKills) within
// kLife seconds of it. A character is dead for more than 3 s before it lives again, so a
// death that follows the last one sooner is none that the game made and opens nothing.
struct KillCredit {
    static constexpr double kLife = 5.0;
    static constexpr double kDeathInterval = 3.0;

    void Open(int killerId, double now);
    // True once for the open credit of `killerId`.
    bool Claim(int killerId, double now);

    int killerId = 0;
    double until = 0.0;
    double openedAt = -kDeathInterval;
};

}  // namespace tess
