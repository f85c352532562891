/*
 * Feeds fixed markup strings to ParseRichText, StripRichText, EscapeRichText and ParseMarkupColor
 * and compares what comes back. The tag tables go through ExpectRuns, which checks the parsed runs
 * one by one, while the colour table calls the colour parser directly. The escape test is a round
 * trip: a name is escaped, joined to real markup and parsed, and must come back unchanged and
 * unstyled.
 */
#include "platform/ui/rich_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

// 128/255 is the byte 0x80, so this equals both "#008000" and the name "green".
constexpr Color kGreen{0.0f, 128.0f / 255.0f, 0.0f, 1.0f};
constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

// Compact expectation: text, colour (or none), bold.
struct RunExpect {
    std::string text;
    bool hasColor;
    Color color;
    bool bold;
};

// The size check returns from this helper before the loop can index past the end of want; the
// caller then goes on with its next case. The 1e-4 tolerance absorbs float rounding but is far
// below one colour step of 1/255.
void ExpectRuns(std::string_view markup, const std::vector<RunExpect>& want) {
    SCOPED_TRACE(std::string(markup));
    const std::vector<TextRun> runs = ParseRichText(markup);
    ASSERT_EQ(runs.size(), want.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, want[i].text) << "run " << i;
        EXPECT_EQ(runs[i].hasColor, want[i].hasColor) << "run " << i;
        if (want[i].hasColor) {
            EXPECT_NEAR(runs[i].color.r, want[i].color.r, 1e-4f);
            EXPECT_NEAR(runs[i].color.g, want[i].color.g, 1e-4f);
            EXPECT_NEAR(runs[i].color.b, want[i].color.b, 1e-4f);
            EXPECT_NEAR(runs[i].color.a, want[i].color.a, 1e-4f);
        }
        EXPECT_EQ(runs[i].bold, want[i].bold) << "run " << i;
    }
}

TEST(RichText, FeedMarkupBecomesColouredRuns) {
    // The info feed's own lines.
    ExpectRuns("Ann<color=#008000ff> Joined</color>",
               {{"Ann", false, {}, false}, {" Joined", true, kGreen, false}});
    ExpectRuns("Bob <color=#ff0000ff>Left</color>",
               {{"Bob ", false, {}, false}, {"Left", true, kRed, false}});
}

TEST(RichText, TagsNestCloseAndFallBackToText) {
    struct Case {
        std::string markup;
        std::vector<RunExpect> runs;
    };
    // Text with the same style on both sides of a dropped tag must come back as one run, so
    // "x</color>y</b>" gives a single "xy". A rejected opening tag stays as text, but its closing
    // tag is then a stray one and goes.
    const Case cases[] = {
        {"", {}},
        {"plain", {{"plain", false, {}, false}}},
        {"<b>bold</b> and <color=red>red</color>",
         {{"bold", false, {}, true}, {" and ", false, {}, false}, {"red", true, kRed, false}}},
        // Nested colours: the inner one wins until it closes.
        {"<color=red>a<color=#008000>b</color>c</color>",
         {{"a", true, kRed, false}, {"b", true, kGreen, false}, {"c", true, kRed, false}}},
        // A tag left open runs to the end; a stray closing tag is dropped.
        {"<color=red>open", {{"open", true, kRed, false}}},
        {"x</color>y</b>", {{"xy", false, {}, false}}},
        // Unknown or malformed tags, and lone brackets, are plain text.
        {"I <3 you", {{"I <3 you", false, {}, false}}},
        {"<br>", {{"<br>", false, {}, false}}},
        {"<color=nocolour>x</color>", {{"<color=nocolour>x", false, {}, false}}},
        {"a < b > c", {{"a < b > c", false, {}, false}}},
        {"<<b>x</b>", {{"<", false, {}, false}, {"x", false, {}, true}}},
        // Tag names in any case, quoted values.
        {"<COLOR=\"#FF0000\">R</Color>", {{"R", true, kRed, false}}},
        {"<noparse><b>raw</b></noparse>", {{"<b>raw</b>", false, {}, false}}},
    };
    for (const Case& c : cases) ExpectRuns(c.markup, c.runs);
}

TEST(RichText, ColoursByHexAndName) {
    struct Case {
        std::string text;
        bool ok;
        Color color;
    };
    // A three-digit colour doubles each digit, so #f00 is #ff0000. The fourth pair is alpha: 80
    // gives 128/255.
    const Case cases[] = {
        {"#ff0000", true, kRed}, {"#008000ff", true, kGreen},
        {"#f00", true, kRed},    {"#00000080", true, {0, 0, 0, 128.0f / 255.0f}},
        {"red", true, kRed},     {"Green", true, kGreen},
        {"#ff00", false, {}},    {"#gg0000", false, {}},
        {"", false, {}},         {"reddish", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a grey that no valid case yields, so the else branch can show that a failed
        // parse leaves the caller's colour untouched.
        Color out{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(ParseMarkupColor(c.text, out), c.ok);
        if (c.ok) {
            EXPECT_NEAR(out.r, c.color.r, 1e-4f);
            EXPECT_NEAR(out.g, c.color.g, 1e-4f);
            EXPECT_NEAR(out.b, c.color.b, 1e-4f);
            EXPECT_NEAR(out.a, c.color.a, 1e-4f);
        } else {
            EXPECT_EQ(out, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
        }
    }
}

TEST(RichText, EscapedNamesShowExactlyAsTyped) {
    const std::string names[] = {
        "<color=red>Boss</color>", "<b>", "</noparse><b>x", "<noparse>", "a<<b>>c", "<size=400>BIG",
        "Tom & <i>Jerry",          "",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Only the name is escaped. The suffix keeps its working tag and so forms a green run of
        // its own.
        const std::string line = EscapeRichText(name) + "<color=#008000ff> Joined</color>";
        const std::vector<TextRun> runs = ParseRichText(line);
        std::string plain;
        for (const TextRun& run : runs) {
            // With the suffix skipped and the rest joined, the check holds however many runs the
            // name is split into.
            if (run.text == " Joined") continue;
            plain += run.text;
            // Nothing in the name may style it.
            EXPECT_FALSE(run.hasColor || run.bold || run.italic || run.size != 0.0f);
        }
        EXPECT_EQ(plain, name);
        EXPECT_EQ(StripRichText(line), name + " Joined");
    }
}

TEST(RichText, SizesOutsideTheSaneRangeAreText) {
    EXPECT_EQ(ParseRichText("<size=20>a</size>").front().size, 20.0f);
    // The refused size tag is kept as text, while the closing tag left without a partner vanishes.
    EXPECT_EQ(StripRichText("<size=100000>a</size>"), "<size=100000>a");
    EXPECT_EQ(StripRichText("<size=nan>a</size>"), "<size=nan>a");
}

}  // namespace
}  // namespace tess
