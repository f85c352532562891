#pragma once

#include <cstdint>

#include "platform/core/math.h"
#include "platform/net/packed_values.h"

namespace tess::bots {

// A character's on-foot stream update with the game's value order and types
// (grounded, not aiming, in a mode with ragdolls): 29 values, about the size
// of a real one. `t` moves the character along a circle.
void WriteSyntheticCharacter(StreamWriter& writer, double t, int seed);

// Reads one such update; false when the layout does not match. `position`
// receives the streamed position.
bool ReadSyntheticCharacter(StreamReader& reader, Vector3& position);

inline constexpr int kSyntheticCharacterValues = 29;

}  // namespace tess::bots
