#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace tess {

// One body part of a ragdoll pose: world position and world Euler angles in degrees.
struct BonePose {
    Vector3 Position;
    Vector3 Euler;
};

// A character model has 11 body parts; a pose string with more entries than this comes from
// no model and is refused.
inline constexpr std::size_t kMaxBoneEntries = 64;

// "x,y,z:ex,ey,ez;" per part, every number with two decimals and a point.
std::string FormatBonesData(std::span<const BonePose> poses);

// The poses of a pose string, in part order; none when an entry is not six finite numbers
// or there are more than `maxEntries` entries. The empty text after the last ";" is not an
// entry, so "" is a pose of no parts.
std::optional<std::vector<BonePose>> ParseBonesData(std::string_view text,
                                                    std::size_t maxEntries = kMaxBoneEntries);

}  // namespace tess
