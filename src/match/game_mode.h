#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "match/world_type.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

// The mode's identity. Its value names are what "LobbyType" stores and what offline rooms
// and analytics events are called.
enum class TheGameMode {
    SinglePlayer = 0,
    OnlineFreePlay = 1,
    DeathMatch = 2,
    BattleRoyale = 3,
    TankWars = 4,
    Test = 5,
};

template <>
struct EnumNames<TheGameMode> {
    static constexpr std::array<std::string_view, 6> Names = {
        "SinglePlayer", "OnlineFreePlay", "DeathMatch", "BattleRoyale", "TankWars", "Test"};
};

constexpr std::string_view GameModeName(TheGameMode mode) {
    const auto index = static_cast<std::size_t>(mode);
    return index < EnumNames<TheGameMode>::Names.size() ? EnumNames<TheGameMode>::Names[index]
                                                        : std::string_view{};
}

// False for a name that is no mode.
constexpr bool GameModeFromName(std::string_view name, TheGameMode& out) {
    const auto& names = EnumNames<TheGameMode>::Names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            out = static_cast<TheGameMode>(i);
            return true;
        }
    }
    return false;
}

// One mode's record: its world, player limit and the switches that turn subsystems on.
// Placed in the match scene, one object per mode; values come from the scene file.
class GameMode final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    TheGameMode TheMode = TheGameMode::SinglePlayer;
    WorldType TheWorld = WorldType::None;
    std::string TheIcon;  // sprite resource name for the lobby's mode button
    int MaxPlayers = 8;
    bool OfflineMode = false;
    bool UseEnterAnimations = false;
    bool UsePhone = false;
    bool UseDeathScore = false;
    bool UseInventory = false;
    bool IsNormalInventory = false;
    bool UseMatchTime = false;
    bool CanRespawn = false;
    bool RelocateOnRespawn = false;
    bool CanRagdoll = false;
    bool CanSpectate = false;
    bool ShowPlayerNames = false;
    bool MatchJoinable = false;
    bool UseWantedSystem = false;
    bool UsePizzaSupplyGame = false;
    bool UseMap = false;
    bool UseCash = false;
    bool UseRadio = false;
    bool CanRelocateToHospital = false;
    bool RegenerativeHealth = false;
    bool RegenerativeShield = false;
    bool AimAssistOn = false;
    bool UseWaitingWorld = true;
    bool UseFuel = true;
};

// The mode catalogue of the match scene.
struct GameModeLib {
    std::vector<Ref<GameMode>> TheGameModes;

    void VisitFields(FieldVisitor& v) { v.Field("TheGameModes", TheGameModes); }
    // The first mode whose name equals `lobbyType`, or none.
    GameMode* GetActiveMode(std::string_view lobbyType) const;
    // The first mode of the catalogue that still exists, or none.
    GameMode* FirstMode() const;
};

}  // namespace tess
