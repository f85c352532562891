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

// The one kill that a character's death may credit, to the character that dealt the killing
// blow, claimed (by the victim's owner's TAddKills) within kLife seconds. A death opens it when
// this member applies it, or when the victim's owner reports it with its kill-feed line, which
// it sends just before the credit: a copy's health follows its owner's stream, so the killer's
// own member may not have seen the death yet. The owner's word on who killed stands. A
// character is dead for more than 3 s before it lives again, so whatever comes sooner after
// a death belongs to that death and opens no second credit.
struct KillCredit {
    static constexpr double kLife = 5.0;
    static constexpr double kDeathInterval = 3.0;

    void Open(int killerId, double now, bool reportedByOwner);
    // True once for the open credit of `killerId`.
    bool Claim(int killerId, double now);

    int killerId = 0;
    double until = 0.0;
    double openedAt = -kDeathInterval;
    bool reported = false;
    bool claimed = false;
};

}  // namespace tess
