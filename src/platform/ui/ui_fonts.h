#pragma once

#include <array>
#include <memory>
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
// missing.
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
    // ones. True when it was rebuilt (the renderer must then upload it again).
    bool Ensure(int drawableHeight, Log& log);

    // The font to draw a run of this style at `sizePx` with: the smallest rasterised size at
    // least that large, else the largest.
    ImFont* Pick(bool bold, bool italic, float sizePx) const;
    // The rasterised size of the font Pick gives (0 without fonts).
    float PickedSize(bool bold, bool italic, float sizePx) const;

    float Width(const TextRun& style, float sizePx, std::string_view text) const override;

    float Scale() const { return scale_; }

private:
    enum Style { kRegular, kBold, kItalic, kStyles };
    struct AtlasDeleter {
        void operator()(ImFontAtlas* atlas) const;
    };
    void Build(Log& log);

    std::unique_ptr<ImFontAtlas, AtlasDeleter> atlas_;

    float scale_ = 0.0f;
    std::array<std::vector<ImFont*>, kStyles> fonts_;
    std::vector<unsigned short> ranges_;
};

}  // namespace tess
