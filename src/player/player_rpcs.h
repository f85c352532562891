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
// who may send it, and the handler. Registration derives the sender and argument checks from
// the table, so a handler only ever sees arguments of the declared count and types, with
// finite numbers, from a sender that may say them.
struct CharacterRpc {
    static constexpr std::size_t kMaxArgs = 7;
    // Whether the sender of `info` may say this with these (checked) arguments. It may take
    // up what the message uses (the kill credit a TAddKills claims).
    using Accepts = bool (*)(Player& player, const NetworkView& view, const RpcArgs& args,
                             const RpcInfo& info);

    std::string_view name;
    std::array<NetValueType, kMaxArgs> args{};
    std::size_t argCount = 0;
    Accepts accepts = nullptr;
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

// Puts every character RPC on the view.
void RegisterCharacterRpcs(Player& player, NetworkView& view);

}  // namespace tess
