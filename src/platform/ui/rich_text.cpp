/*
 * Parses markup into styled runs in one left-to-right pass. Text before each "<" goes to a run
 * builder in the style then in force; the tag that follows either changes the stack of open styles
 * or falls back to literal text. Stripping joins the text of those same runs, and escaping writes
 * markup that this parser reads back as a literal "<", so a change to the noparse handling affects
 * both.
 */
#include "platform/ui/rich_text.h"

#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "platform/core/format.h"

namespace tess {

namespace {

// Tags longer than this are not tags: it keeps a stray "<" from scanning a whole page.
constexpr std::size_t kMaxTagLength = 64;
constexpr float kMinSize = 1.0f;
constexpr float kMaxSize = 500.0f;

struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

// Names must be lower case here, because the lookup lowers the requested name but not the table's.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
}};

// The cast matters for UTF-8 text: tolower is undefined for the negative values that bytes above
// 127 have where char is signed.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> ParseHex(std::string_view digits) {
    std::array<int, 8> v{};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        v[i] = HexDigit(digits[i]);
        if (v[i] < 0) return std::nullopt;
    }
    const auto channel = [&](std::size_t i) {
        return static_cast<float>(v[i] * 16 + v[i + 1]) / 255.0f;
    };
    // Multiplying by 17 repeats the digit, so "a" gives 170, the same as "aa", and "f" reaches the
    // full 255.
    const auto shortChannel = [&](std::size_t i) { return static_cast<float>(v[i] * 17) / 255.0f; };
    switch (digits.size()) {
        case 3:
            return Color{shortChannel(0), shortChannel(1), shortChannel(2), 1.0f};
        case 6:
            return Color{channel(0), channel(2), channel(4), 1.0f};
        case 8:
            return Color{channel(0), channel(2), channel(4), channel(6)};
        default:
            return std::nullopt;
    }
}

// Strips one matching pair of quotes. The length test keeps a lone quote from serving as both
// ends, which would make size() - 2 wrap around. Mismatched quotes stay in the value.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The style in force at one point: the open tags, innermost last.
struct StyleStack {
    std::vector<Color> colors;
    int bold = 0;
    int italic = 0;
    std::vector<float> sizes;

    // Makes a run that carries the current style but no text yet. The innermost open colour and
    // size win; with none open, hasColor is false and the size is 0.
    TextRun Empty() const {
        TextRun run;
        run.hasColor = !colors.empty();
        if (run.hasColor) run.color = colors.back();
        run.bold = bold > 0;
        run.italic = italic > 0;
        run.size = sizes.empty() ? 0.0f : sizes.back();
        return run;
    }
};

class RunBuilder {
public:
    void Append(const StyleStack& style, std::string_view text) {
        if (text.empty()) return;
        TextRun run = style.Empty();
        if (!runs_.empty()) {
            TextRun& last = runs_.back();
            // Colours are compared only when both runs have one. Together with the skipping of
            // empty text, this makes "a<b></b>c" a single run "ac".
            if (last.hasColor == run.hasColor && (!run.hasColor || last.color == run.color) &&
                last.bold == run.bold && last.italic == run.italic && last.size == run.size) {
                last.text.append(text);
                return;
            }
        }
        run.text.assign(text);
        runs_.push_back(std::move(run));
    }
    std::vector<TextRun> Take() { return std::move(runs_); }

private:
    std::vector<TextRun> runs_;
};

// Applies one tag's body (between "<" and ">") to the style. False: not a tag we know, so the
// caller shows it as text.
bool ApplyTag(std::string_view body, StyleStack& style) {
    const std::string tag = Lower(body);
    // Bold and italic are counters, so with two opened and one closed the text is still bold.
    // Closing stops at zero; a count of -1 from a stray closing tag would cancel the next opening
    // one.
    if (tag == "b") return ++style.bold, true;
    if (tag == "i") return ++style.italic, true;
    if (tag == "/b") return style.bold = std::max(0, style.bold - 1), true;
    if (tag == "/i") return style.italic = std::max(0, style.italic - 1), true;
    if (tag == "/color") {
        if (!style.colors.empty()) style.colors.pop_back();
        return true;
    }
    if (tag == "/size") {
        if (!style.sizes.empty()) style.sizes.pop_back();
        return true;
    }
    if (tag.starts_with("color=")) {
        Color color;
        // The value is cut from the body as typed, since the colour parser ignores case itself. A
        // rejected colour pushes nothing, and returning false makes the caller show the tag as
        // text.
        if (!ParseMarkupColor(Unquote(body.substr(6)), color)) return false;
        style.colors.push_back(color);
        return true;
    }
    if (tag.starts_with("size=")) {
        float size = 0.0f;
        if (!ParseFloat(Unquote(body.substr(5)), size) || size < kMinSize || size > kMaxSize)
            return false;
        style.sizes.push_back(size);
        return true;
    }
    return false;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// Only positions holding "<" are tried, so the needle must begin with that character. Near the end
// substr returns fewer characters, and the length comparison rejects them.
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from) {
    for (std::size_t at = text.find('<', from); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (EqualsIgnoreCase(text.substr(at, needle.size()), needle)) return at;
    }
    return std::string_view::npos;
}

}  // namespace

bool ParseMarkupColor(std::string_view text, Color& out) {
    if (text.starts_with('#')) {
        const std::optional<Color> parsed = ParseHex(text.substr(1));
        if (!parsed) return false;
        out = *parsed;
        return true;
    }
    const std::string name = Lower(text);
    for (const NamedColor& named : kNamedColors) {
        if (named.name != name) continue;
        // Unpacks red, green and blue from the high byte down: orange, 0xffa500, becomes 1,
        // 165/255 and 0, with full alpha.
        out = {static_cast<float>((named.rgb >> 16) & 0xff) / 255.0f,
               static_cast<float>((named.rgb >> 8) & 0xff) / 255.0f,
               static_cast<float>(named.rgb & 0xff) / 255.0f, 1.0f};
        return true;
    }
    return false;
}

std::vector<TextRun> ParseRichText(std::string_view markup) {
    constexpr std::string_view kNoParseEnd = "</noparse>";
    StyleStack style;
    RunBuilder runs;
    std::size_t i = 0;
    while (i < markup.size()) {
        const std::size_t open = markup.find('<', i);
        if (open == std::string_view::npos) {
            runs.Append(style, markup.substr(i));
            break;
        }
        runs.Append(style, markup.substr(i, open - i));
        const std::size_t close = markup.find('>', open + 1);
        const std::size_t nextOpen = markup.find('<', open + 1);
        // A tag must close before the next "<" and within the length limit, so its body has at
        // most 63 characters. In "<a <b>x" the first "<" is literal and the bold tag still works.
        const bool bounded = close != std::string_view::npos && close - open <= kMaxTagLength &&
                             (nextOpen == std::string_view::npos || nextOpen > close);
        if (!bounded) {
            runs.Append(style, "<");
            // Only the "<" is consumed, so what follows is scanned again and may hold real tags.
            // Moving past it also guarantees that the loop advances.
            i = open + 1;
            continue;
        }
        const std::string_view body = markup.substr(open + 1, close - open - 1);
        // Handled here and not in ApplyTag because it has to move the scan position past the
        // literal stretch. That stretch keeps the style already in force.
        if (EqualsIgnoreCase(body, "noparse")) {
            // Literal until the closing tag (matched in any case), or to the end.
            const std::size_t end = FindIgnoreCase(markup, kNoParseEnd, close + 1);
            const std::size_t stop = end == std::string_view::npos ? markup.size() : end;
            runs.Append(style, markup.substr(close + 1, stop - close - 1));
            i = end == std::string_view::npos ? markup.size() : end + kNoParseEnd.size();
            continue;
        }
        // A closing tag met here has no open partner, since the branch above consumes its own, so
        // it is dropped.
        if (EqualsIgnoreCase(body, "/noparse")) {
            i = close + 1;
            continue;
        }
        if (ApplyTag(body, style)) {
            i = close + 1;
        } else {
            runs.Append(style, "<");
            i = open + 1;
        }
    }
    return runs.Take();
}

// The result is plain text and may itself look like markup: a bold tag inside a noparse block
// comes out as "<b>". Stripping it a second time would remove that too.
std::string StripRichText(std::string_view markup) {
    std::string out;
    for (const TextRun& run : ParseRichText(markup)) out += run.text;
    return out;
}

// Wrapping just the "<" is enough, because a tag cannot start without it. Typed "<b>" comes back
// from the parser as the three characters "<b>", merged with the text around them.
std::string EscapeRichText(std::string_view plain) {
    std::string out;
    out.reserve(plain.size());
    for (const char c : plain) {
        if (c == '<')
            out += "<noparse><</noparse>";
        else
            out += c;
    }
    return out;
}

}  // namespace tess
