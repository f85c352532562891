#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/math.h"

namespace tess {

// The typed values that streams, RPC arguments, instantiation data and room
// properties carry. std::monostate is "none" (an absent object or string).
using NetValue =
    std::variant<std::monostate, bool, std::int32_t, float, Vector3, Quaternion, std::string>;

enum class NetValueType : std::uint8_t { None, Bool, Int, Float, Vector3, Quaternion, String };

inline NetValueType TypeOf(const NetValue& value) {
    return static_cast<NetValueType>(value.index());
}

std::string_view NetValueTypeName(NetValueType type);

// False for a NaN or infinite float anywhere in the value. Such values are
// refused on the wire: no member can feed another one a poisoned position.
bool IsFiniteValue(const NetValue& value);

}  // namespace tess
