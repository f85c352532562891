#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/net/net_value.h"
#include "platform/network/network_view.h"

namespace tess {

class Player;

// The RPCs of a character's network view, declared once: wire name, argument types in order,
// whether only the view's owner may send it, and the handler. Registration derives the
// sender and argument checks from the table, so a handler only ever sees arguments of the
// declared count and types, with finite numbers.
struct CharacterRpc {
    static constexpr std::size_t kMaxArgs = 7;

    std::string_view name;
    std::array<NetValueType, kMaxArgs> args{};
    std::size_t argCount = 0;
    // Facts only the character's own member may state (its details, its deaths, its kill
    // feed, its requests); the other RPCs come from whoever caused them.
    bool ownerOnly = false;
    void (*handle)(Player& player, const RpcArgs& args, const RpcInfo& info) = nullptr;
    // Bit i set: argument i is a count, from 0 to kMaxRpcCount (a counter it is added to
    // never runs past its range).
    std::uint8_t countArgs = 0;

    std::span<const NetValueType> Args() const { return {args.data(), argCount}; }
};

inline constexpr std::int32_t kMaxRpcCount = 1000000;

std::span<const CharacterRpc> CharacterRpcs();

// Checks count, types, finiteness and counts against the declaration; a text may arrive as
// none and then reads as "".
bool NormalizeRpcArgs(const CharacterRpc& rpc, RpcArgs& args);

// Whether `info` comes from the member that owns `view` (the master client for a room object).
bool SentByOwner(const Player& player, const NetworkView& view, const RpcInfo& info);

// Puts every character RPC on the view.
void RegisterCharacterRpcs(Player& player, NetworkView& view);

}  // namespace tess
