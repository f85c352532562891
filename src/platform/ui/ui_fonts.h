#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ui_text_layout.h"

struct ImFont;
struct ImFontAtlas;

namespace tess {

class Log;

// DejaVu Sans (regular, bold, oblique) in ImGui's font atlas at a few pixel sizes chosen for
// the drawable's height, so a label is drawn from a font rasterised near its own size and
// stays sharp at 720p and at 4K alike. Falls back to ImGui's built-in font when the files are
// missing. Characters past the ranges built in (Latin Extended, Greek or Cyrillic in bold,
// say) are added on demand: a text measured with one asks for it, and the next Ensure builds
// it in for every style. One DejaVu lacks (CJK, emoji) is drawn as the replacement glyph.
class UiFonts final : public TextMeasure {
public:
    static constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
    // Rasterised sizes at a 720-pixel-high drawable; they scale with the height.
    static constexpr std::array<float, 3> kBaseSizes = {16.0f, 28.0f, 48.0f};

    UiFonts();
    ~UiFonts() override;
    UiFonts(const UiFonts&) = delete;
    UiFonts& operator=(const UiFonts&) = delete;

    // The atlas the ImGui context draws from (owned here).
    ImFontAtlas* Atlas() const { return atlas_.get(); }
    // Rebuilds the atlas when the drawable's height asks for other sizes than the current
    // ones, or a measured text asked for characters not built in yet. True when it was
    // rebuilt (the renderer must then upload it again).
    bool Ensure(int drawableHeight, Log& log);

    // The font to draw a run of this style at `sizePx` with: the smallest rasterised size at
    // least that large, else the largest.
    ImFont* Pick(bool bold, bool italic, float sizePx) const;
    // The rasterised size of the font Pick gives (0 without fonts).
    float PickedSize(bool bold, bool italic, float sizePx) const;

    float Width(const TextRun& style, float sizePx, std::string_view text) const override;

    float Scale() const { return scale_; }
    // Whether the font for this style and size has its own glyph for `codePoint`.
    bool HasGlyph(bool bold, bool italic, float sizePx, unsigned codePoint) const;

private:
    enum Style { kRegular, kBold, kItalic, kStyles };
    struct AtlasDeleter {
        void operator()(ImFontAtlas* atlas) const;
    };
    void Build(Log& log);
    void BuildRanges(ImFontAtlas& atlas);
    // Asks for the characters of `text` the font lacks (measuring is where texts are seen).
    void Want(const ImFont& font, std::string_view text) const;

    std::unique_ptr<ImFontAtlas, AtlasDeleter> atlas_;

    float scale_ = 0.0f;
    std::array<std::vector<ImFont*>, kStyles> fonts_;
    std::vector<unsigned short> ranges_;       // regular
    std::vector<unsigned short> styleRanges_;  // bold and oblique
    // Characters asked for beyond the built-in ranges; a new one marks the atlas stale.
    mutable std::set<unsigned short> wanted_;
    mutable bool stale_ = false;
};

}  // namespace tess
