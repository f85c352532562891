/*
 * Exposes a mode record's settings to a field visitor and looks modes up in the catalogue. Both
 * lookups walk the catalogue in stored order and skip references whose object is gone, so the
 * order of entries decides which mode is returned.
 */
#include "match/game_mode.h"

namespace tess {

// The visitor knows each setting by the quoted string, so renaming a member without its string
// keeps the visited name unchanged.
void GameMode::VisitFields(FieldVisitor& v) {
    v.Field("TheMode", TheMode);
    v.Field("TheWorld", TheWorld);
    v.Field("TheIcon", TheIcon);
    v.Field("MaxPlayers", MaxPlayers);
    v.Field("OfflineMode", OfflineMode);
    v.Field("UseEnterAnimations", UseEnterAnimations);
    v.Field("UsePhone", UsePhone);
    v.Field("UseDeathScore", UseDeathScore);
    v.Field("UseInventory", UseInventory);
    v.Field("IsNormalInventory", IsNormalInventory);
    v.Field("UseMatchTime", UseMatchTime);
    v.Field("CanRespawn", CanRespawn);
    v.Field("RelocateOnRespawn", RelocateOnRespawn);
    v.Field("CanRagdoll", CanRagdoll);
    v.Field("CanSpectate", CanSpectate);
    v.Field("ShowPlayerNames", ShowPlayerNames);
    v.Field("MatchJoinable", MatchJoinable);
    v.Field("UseWantedSystem", UseWantedSystem);
    v.Field("UsePizzaSupplyGame", UsePizzaSupplyGame);
    v.Field("UseMap", UseMap);
    v.Field("UseCash", UseCash);
    v.Field("UseRadio", UseRadio);
    v.Field("CanRelocateToHospital", CanRelocateToHospital);
    v.Field("RegenerativeHealth", RegenerativeHealth);
    v.Field("RegenerativeShield", RegenerativeShield);
    v.Field("AimAssistOn", AimAssistOn);
    v.Field("UseWaitingWorld", UseWaitingWorld);
    v.Field("UseFuel", UseFuel);
}

GameMode* GameModeLib::GetActiveMode(std::string_view lobbyType) const {
    for (const Ref<GameMode>& entry : TheGameModes) {
        GameMode* mode = entry.Get();
        // The comparison is exact and case-sensitive: "TankWars" finds the entry whose TheMode is
        // 4, while "tankwars" matches no entry and ends in nullptr.
        if (mode && GameModeName(mode->TheMode) == lobbyType) return mode;
    }
    return nullptr;
}

GameMode* GameModeLib::FirstMode() const {
    for (const Ref<GameMode>& entry : TheGameModes) {
        if (GameMode* mode = entry.Get()) return mode;
    }
    return nullptr;
}

}  // namespace tess
