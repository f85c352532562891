#include "platform/ui/ui_fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"
#include "platform/ui/rich_text.h"

namespace tess {
namespace {

class UiFontsOnDemand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fonts.Ensure(720, log)); }
    // Measures `text` in a style, as a label's layout does.
    void Measure(const std::string& text, bool bold, bool italic) {
        TextRun run = PlainRun(text);
        run.bold = bold;
        run.italic = italic;
        fonts.Width(run, 20.0f, run.text);
    }

    UiFonts fonts;
    Log log;
};

// Names in the scripts DejaVu covers, in every style: a measured text brings its characters
// into the atlas at the next Ensure, and only once.
TEST_F(UiFontsOnDemand, ScriptsDejaVuCoversAreBuiltInForEveryStyle) {
    const struct {
        const char* name;
        unsigned codePoint;
    } cases[] = {{"Łukasz", 0x0141}, {"Жанна", 0x0416}, {"Σοφία", 0x03A3}, {"Nguyễn", 0x1EC5}};
    for (const auto& c : cases) {
        for (const bool bold : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bold ? " bold" : " oblique"));
            Measure(c.name, bold, !bold);
            fonts.Ensure(720, log);
            EXPECT_TRUE(fonts.HasGlyph(bold, !bold, 20.0f, c.codePoint));
            Measure(c.name, bold, !bold);
            EXPECT_FALSE(fonts.Ensure(720, log)) << "nothing new: no rebuild";
        }
    }
    for (const Log::Line& line : log.Lines()) ADD_FAILURE() << line.text;
}

// A character DejaVu lacks is drawn as the replacement glyph (U+FFFD, which the drawing
// prefers to "?" when the font has it).
TEST_F(UiFontsOnDemand, CharactersNoFontHasGetTheReplacementGlyph) {
    Measure("李明", false, false);
    fonts.Ensure(720, log);
    EXPECT_FALSE(fonts.HasGlyph(false, false, 20.0f, 0x674E));
    for (const bool bold : {false, true}) EXPECT_TRUE(fonts.HasGlyph(bold, !bold, 20.0f, 0xFFFD));
    Measure("李明", false, false);
    EXPECT_FALSE(fonts.Ensure(720, log)) << "a missing character does not rebuild every frame";
}

// Other players' names cannot grow the atlas without end.
TEST_F(UiFontsOnDemand, CharactersAskedForAreBounded) {
    std::string many;  // 1500 CJK ideographs from U+4E00, three bytes each in UTF-8
    for (unsigned c = 0x4E00; c < 0x4E00 + 1500; ++c) {
        for (const unsigned byte : {0xE0 | (c >> 12), 0x80 | ((c >> 6) & 0x3F), 0x80 | (c & 0x3F)})
            many += static_cast<char>(byte);
    }
    Measure(many, false, false);
    EXPECT_TRUE(fonts.Ensure(720, log));
    Measure("\xE9\xBC\x80", false, false);  // U+9F00, past the ones asked for
    EXPECT_FALSE(fonts.Ensure(720, log));
}

}  // namespace
}  // namespace tess
