/*
 * Prepares text for display as a name and for quoting in messages. CleanName passes the input
 * through SanitizeUtf8, splits it into one Piece per visible code point, trims spaces at both ends
 * and joins at most maxLength pieces. QuotedForMessage works on the raw bytes instead and writes
 * some of them as escapes.
 */
#include "platform/core/text_clean.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/ui/utf8_text.h"

namespace tess {

namespace {

// Decodes the code point at `at` of well-formed UTF-8 and moves past it.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // The shift leaves the payload bits of the lead byte, 0x0F for a length of three. The bytes E2
    // 80 8B thus give 2, then 0x80, then 0x200B.
    char32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    return code;
}

// Characters that draw nothing or change how the rest is drawn: zero-width marks,
// direction overrides, separators and the byte-order mark.
bool IsInvisible(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || c == 0x00AD ||
           (c >= 0xFFF9 && c <= 0xFFFB);
}

bool IsSpace(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// bytes points into the sanitized string, which must outlive the pieces.
struct Piece {
    std::string_view bytes;
    bool space = false;
};

}  // namespace

std::string CleanName(std::string_view text, int maxLength) {
    const std::string clean = SanitizeUtf8(text);
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < clean.size();) {
        const std::size_t begin = at;
        const char32_t c = NextCodePoint(clean, at);
        if (IsInvisible(c)) continue;
        pieces.push_back({std::string_view(clean).substr(begin, at - begin), IsSpace(c)});
    }
    auto first =
        std::find_if(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.space; });
    auto last =
        std::find_if(pieces.rbegin(), pieces.rend(), [](const Piece& p) { return !p.space; });
    // One past the last piece that is not a space. If there is none this is 0, and the check below
    // returns an empty name.
    std::size_t end = static_cast<std::size_t>(pieces.rend() - last);
    const std::size_t begin = static_cast<std::size_t>(first - pieces.begin());
    if (begin >= end) return {};
    // The cut can leave a space at the end, hence the second trim: " Ann Lee " with maxLength 4 is
    // cut to "Ann " and returned as "Ann".
    end = std::min(end, begin + static_cast<std::size_t>(std::max(maxLength, 0)));
    while (end > begin && pieces[end - 1].space) --end;
    std::string name;
    for (std::size_t i = begin; i < end; ++i) name += pieces[i].bytes;
    return name;
}

std::string CleanNameOr(std::string_view text, int maxLength, std::string_view fallback) {
    std::string name = CleanName(text, maxLength);
    return name.empty() ? std::string(fallback) : name;
}

std::string QuotedForMessage(std::string_view text, std::size_t maxBytes) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            // An escape takes four characters and the terminating zero.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    // The limit counts input bytes, so escapes can make the result longer than maxBytes.
    if (text.size() > maxBytes) out += "...";
    return out + "\"";
}

}  // namespace tess
