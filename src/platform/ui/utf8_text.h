#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tess {

// UTF-8 helpers for text entry, counted in code points (what a player calls characters).

// Well-formed code points of `text`, dropping malformed bytes, overlong forms, surrogates,
// control characters (below U+0020, U+007F..U+009F) and, unless `keepNewlines`, line breaks.
std::string SanitizeUtf8(std::string_view text, bool keepNewlines = false);
std::size_t CountCodePoints(std::string_view text);
// Byte offset of code point `index` (the size of the text past its end).
std::size_t ByteOffsetOfCodePoint(std::string_view text, std::size_t index);
// The first `count` code points.
std::string_view FirstCodePoints(std::string_view text, std::size_t count);

}  // namespace tess
