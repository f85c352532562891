#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tess {

// A name as people see it, kept to what draws as itself: well-formed UTF-8 without control,
// format or invisible characters (direction overrides and embeddings, zero-width marks and
// joiners, line and paragraph separators, the byte-order mark, the soft hyphen), spaces
// trimmed from both ends, and at most `maxLength` characters (code points). The game cleans
// typed names with it and the room server the nicknames it relays, so both agree.
std::string CleanName(std::string_view text, int maxLength);
// CleanName, or `fallback` when nothing of `text` is left.
std::string CleanNameOr(std::string_view text, int maxLength, std::string_view fallback);

// `text` in double quotes for a log line or an error message: control bytes, quotes and
// backslashes written as \xNN, and at most `maxBytes` bytes of it followed by "...".
std::string QuotedForMessage(std::string_view text, std::size_t maxBytes);

}  // namespace tess
