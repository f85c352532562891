#include "platform/ui/ui_text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/ui/ui_fonts.h"

namespace tess {
namespace {

// Every character is half its font size wide; bold ones a little wider.
class Monospace final : public TextMeasure {
public:
    float Width(const TextRun& style, float sizePx, std::string_view text) const override {
        return static_cast<float>(text.size()) * sizePx * (style.bold ? 0.6f : 0.5f);
    }
};

UiDrawCommand TextCommand(std::vector<TextRun> runs, UiRect rect, TextAnchor alignment,
                          bool wrap = true) {
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Text;
    c.runs = std::move(runs);
    c.rect = rect;
    c.fontSize = 10.0f;
    c.alignment = alignment;
    c.wrap = wrap;
    return c;
}

std::string Joined(const TextLayout& layout) {
    std::string out;
    for (const PlacedText& p : layout.pieces) out += std::string(p.text) + "|";
    return out;
}

TEST(TextLayout, WordsWrapAtTheWidthAndLinesBreakAtNewlines) {
    const Monospace measure;
    // 5 px per character: "alpha beta " is 55 px, so "gamma" goes on the next line of 60 px.
    const UiDrawCommand c =
        TextCommand({PlainRun("alpha beta gamma\nend")}, {0, 0, 60, 100}, TextAnchor::UpperLeft);
    const TextLayout layout = LayOutText(c, measure, 1.0f);
    ASSERT_EQ(Joined(layout), "alpha |beta |gamma|end|");
    EXPECT_EQ(layout.pieces[1].x, 30.0f);
    EXPECT_EQ(layout.pieces[1].top, 0.0f);
    EXPECT_EQ(layout.pieces[2].x, 0.0f);
    EXPECT_EQ(layout.pieces[2].top, 10.0f);
    EXPECT_EQ(layout.pieces[3].top, 20.0f);
    // Without wrapping one line runs past the edge.
    const TextLayout unwrapped = LayOutText(
        TextCommand({PlainRun("alpha beta gamma")}, {0, 0, 60, 100}, TextAnchor::UpperLeft, false),
        measure, 1.0f);
    for (const PlacedText& p : unwrapped.pieces) EXPECT_EQ(p.top, 0.0f);
}

TEST(TextLayout, AlignsTheBlockInItsRectangle) {
    const Monospace measure;
    struct Case {
        TextAnchor anchor;
        float x, top;
    };
    // "abcd" is 20 x 10 in a 100 x 50 box.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},    {TextAnchor::MiddleCenter, 40, 20},
        {TextAnchor::LowerRight, 80, 40}, {TextAnchor::UpperRight, 80, 0},
        {TextAnchor::MiddleLeft, 0, 20},
    };
    for (const Case& c : cases) {
        const TextLayout layout =
            LayOutText(TextCommand({PlainRun("abcd")}, {0, 0, 100, 50}, c.anchor), measure, 1.0f);
        ASSERT_EQ(layout.pieces.size(), 1u);
        EXPECT_EQ(layout.pieces[0].x, c.x) << static_cast<int>(c.anchor);
        EXPECT_EQ(layout.pieces[0].top, c.top) << static_cast<int>(c.anchor);
    }
}

TEST(TextLayout, RunsFollowEachOtherInTheirOwnStyles) {
    const Monospace measure;
    TextRun name = PlainRun("Ann");
    TextRun joined = PlainRun(" Joined");
    joined.bold = true;
    // The layout's pieces view the command's texts: the command must outlive it.
    const UiDrawCommand c = TextCommand({name, joined}, {0, 0, 500, 20}, TextAnchor::UpperLeft);
    const TextLayout layout = LayOutText(c, measure, 1.0f);
    ASSERT_EQ(Joined(layout), "Ann| |Joined|");
    EXPECT_EQ(layout.pieces[0].run, 0u);
    EXPECT_EQ(layout.pieces[1].run, 1u);
    EXPECT_EQ(layout.pieces[1].x, 15.0f);
    EXPECT_EQ(layout.pieces[2].x, 15.0f + 6.0f);
}

TEST(TextLayout, CaretSitsAfterTheTextBeforeIt) {
    const Monospace measure;
    UiDrawCommand c =
        TextCommand({PlainRun("Zoe")}, {0, 0, 100, 20}, TextAnchor::MiddleLeft, false);
    c.caretByte = 2;
    const TextLayout layout = LayOutText(c, measure, 1.0f);
    ASSERT_TRUE(layout.hasCaret);
    EXPECT_EQ(layout.caretX, 10.0f);
    EXPECT_EQ(layout.caretTop, 5.0f);
    EXPECT_EQ(layout.caretHeight, 10.0f);
}

TEST(UiFonts, RasterSizesFollowTheDrawableHeight) {
    UiFonts fonts;
    Log log;
    ASSERT_TRUE(fonts.Ensure(720, log));
    EXPECT_FALSE(fonts.Ensure(725, log));  // small changes keep the atlas
    EXPECT_FLOAT_EQ(fonts.PickedSize(false, false, 20.0f), 28.0f);
    EXPECT_FLOAT_EQ(fonts.PickedSize(false, false, 200.0f), 48.0f);  // the largest, scaled up
    // A label three times as tall at 4K comes from a font rasterised three times as large.
    ASSERT_TRUE(fonts.Ensure(2160, log));
    EXPECT_FLOAT_EQ(fonts.PickedSize(false, false, 60.0f), 84.0f);
    EXPECT_NE(fonts.Pick(true, false, 60.0f), fonts.Pick(false, false, 60.0f));  // bold faces
    for (const Log::Line& line : log.Lines()) ADD_FAILURE() << line.text;        // DejaVu was found
    const TextRun plain = PlainRun("Tessmara");
    const float small = fonts.Width(plain, 20.0f, plain.text);
    ASSERT_GT(small, 0.0f);
    EXPECT_NEAR(fonts.Width(plain, 60.0f, plain.text) / small, 3.0f, 0.15f);
}

}  // namespace
}  // namespace tess
