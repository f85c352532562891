/*
 * Filters and counts text by UTF-8 code points. SanitizeUtf8 decodes strictly and drops what does
 * not pass, while the counting functions only skip continuation bytes (10xxxxxx) and check
 * nothing. Their results match real code points only for well-formed text, such as SanitizeUtf8
 * returns.
 */
#include "platform/ui/utf8_text.h"

#include <cstdint>

namespace tess {

namespace {

// Length of the well-formed sequence at `i` and its code point, or 0 when malformed.
std::size_t Decode(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t length = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The smallest code point that needs each length, indexed by that length. The bytes C0 80
    // decode to 0, which is below 0x80 for length 2, so this overlong form is refused.
    static constexpr std::uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

bool IsControl(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

}  // namespace

std::string SanitizeUtf8(std::string_view text, bool keepNewlines) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = Decode(text, i, cp);
        if (length == 0) {
            // Skips one byte and not the length the lead byte promised, so a good character right
            // after a broken sequence is kept.
            ++i;
            continue;
        }
        if (!IsControl(cp) || (keepNewlines && cp == '\n')) out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::size_t CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::size_t ByteOffsetOfCodePoint(std::string_view text, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // With one ASCII letter followed by a two-byte character, index 1 gives offset 1 and index
        // 2 gives offset 3.
        if (seen == index) return i;
        ++seen;
    }
    return text.size();
}

std::string_view FirstCodePoints(std::string_view text, std::size_t count) {
    return text.substr(0, ByteOffsetOfCodePoint(text, count));
}

}  // namespace tess
