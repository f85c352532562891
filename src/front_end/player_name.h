#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tess {

// How long a typed player name may be, in characters, unless the scene sets another limit.
inline constexpr int kDefaultNameLengthLimit = 16;

// A typed name as the game keeps it: printable characters only (no control, format or
// invisible characters, nothing malformed), spaces trimmed from both ends, and at most
// `maxLength` characters (code points).
std::string SanitizePlayerName(std::string_view typed, int maxLength = kDefaultNameLengthLimit);

// The first min(length, `count`) characters of `name`; an empty name stays empty.
std::string Trunfcate(std::string_view name, std::size_t count = 10);

}  // namespace tess
