#pragma once

#include <array>
#include <string_view>

#include "platform/core/fields.h"

namespace tess {

// The world scenes a mode can play in; every name but None is also the name of the
// scene loaded additively for it.
enum class WorldType {
    None = 0,
    OnlineWorld = 1,
    DeathMatchWorld = 2,
    TankWorld = 3,
    TestWorld = 4,
    WaitingWorld = 5,
    SkyCity = 6,
    MythicalSkyCity = 7,
};

template <>
struct EnumNames<WorldType> {
    static constexpr std::array<std::string_view, 8> Names = {
        "None",      "OnlineWorld",  "DeathMatchWorld", "TankWorld",
        "TestWorld", "WaitingWorld", "SkyCity",         "MythicalSkyCity"};
};

constexpr std::string_view WorldTypeName(WorldType type) {
    const auto index = static_cast<std::size_t>(type);
    return index < EnumNames<WorldType>::Names.size() ? EnumNames<WorldType>::Names[index]
                                                      : std::string_view{};
}

// False for a name that is no world type.
constexpr bool WorldTypeFromName(std::string_view name, WorldType& out) {
    const auto& names = EnumNames<WorldType>::Names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            out = static_cast<WorldType>(i);
            return true;
        }
    }
    return false;
}

}  // namespace tess
