#include "platform/ui/ui_fonts.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <type_traits>

#include "platform/core/log.h"

namespace tess {

static_assert(std::is_same_v<ImWchar, unsigned short>, "the glyph ranges are kept as 16-bit");

namespace {

// Sizes change in quarter steps of the 720p scale, so a window being resized does not
// rebuild the atlas on every frame.
constexpr float kScaleStep = 0.25f;
constexpr float kMinScale = 0.5f;
constexpr float kMaxScale = 4.0f;
// Larger glyphs are drawn scaled up from this size: it bounds the atlas at 4K.
constexpr float kMaxRasterSize = 128.0f;

const char* const kFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf"};

float QuantisedScale(int drawableHeight) {
    const float raw = static_cast<float>(std::max(drawableHeight, 1)) / 720.0f;
    return Clamp(std::round(raw / kScaleStep) * kScaleStep, kMinScale, kMaxScale);
}

}  // namespace

void UiFonts::AtlasDeleter::operator()(ImFontAtlas* atlas) const {
    IM_DELETE(atlas);
}

UiFonts::UiFonts() : atlas_(IM_NEW(ImFontAtlas)()) {}

UiFonts::~UiFonts() = default;

bool UiFonts::Ensure(int drawableHeight, Log& log) {
    const float scale = QuantisedScale(drawableHeight);
    if (scale == scale_ && !fonts_[kRegular].empty()) return false;
    scale_ = scale;
    Build(log);
    return true;
}

void UiFonts::Build(Log& log) {
    ImFontAtlas& atlas = *atlas_;
    atlas.Clear();
    for (auto& list : fonts_) list.clear();
    // Latin with its accents, Greek, Cyrillic, punctuation and the shapes used for arrows:
    // what players' names and the game's texts use. Bold and oblique get Latin only, which
    // keeps the atlas small.
    if (ranges_.empty()) {
        ImFontGlyphRangesBuilder builder;
        builder.AddRanges(atlas.GetGlyphRangesDefault());
        builder.AddRanges(atlas.GetGlyphRangesCyrillic());
        static const ImWchar kExtra[] = {0x0100, 0x017F, 0x0370, 0x03FF, 0x2000, 0x206F,
                                         0x2190, 0x21FF, 0x25A0, 0x25FF, 0};
        builder.AddRanges(kExtra);
        ImVector<ImWchar> built;
        builder.BuildRanges(&built);
        ranges_.assign(built.begin(), built.end());
    }
    bool missing = false;
    for (int style = 0; style < kStyles; ++style) {
        const std::string path = std::string(kFontDir) + kFiles[style];
        if (!std::filesystem::exists(path)) {
            missing = true;
            continue;
        }
        for (const float base : kBaseSizes) {
            ImFontConfig config;
            // No oversampling: every size is rasterised at its own pixel size already.
            config.OversampleH = 1;
            config.OversampleV = 1;
            config.PixelSnapH = true;
            const ImWchar* glyphs =
                style == kRegular ? ranges_.data() : atlas.GetGlyphRangesDefault();
            const float size = std::min(base * scale_, kMaxRasterSize);
            if (ImFont* font = atlas.AddFontFromFileTTF(path.c_str(), size, &config, glyphs))
                fonts_[style].push_back(font);
        }
    }
    if (fonts_[kRegular].empty()) {
        fonts_[kRegular].push_back(atlas.AddFontDefault());
        log.Info(std::string("UI: DejaVu Sans not found in ") + kFontDir +
                 "; using the built-in font");
    } else if (missing) {
        log.Info("UI: some DejaVu Sans styles are missing; regular is used for them");
    }
    atlas.Build();
}

ImFont* UiFonts::Pick(bool bold, bool italic, float sizePx) const {
    const std::vector<ImFont*>* list = &fonts_[kRegular];
    if (bold && !fonts_[kBold].empty())
        list = &fonts_[kBold];
    else if (italic && !fonts_[kItalic].empty())
        list = &fonts_[kItalic];
    if (list->empty()) return nullptr;
    for (ImFont* font : *list) {
        if (font->FontSize >= sizePx) return font;
    }
    return list->back();
}

float UiFonts::PickedSize(bool bold, bool italic, float sizePx) const {
    const ImFont* font = Pick(bold, italic, sizePx);
    return font ? font->FontSize : 0.0f;
}

float UiFonts::Width(const TextRun& style, float sizePx, std::string_view text) const {
    ImFont* font = Pick(style.bold, style.italic, sizePx);
    if (!font || text.empty()) return 0.0f;
    return font->CalcTextSizeA(sizePx, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

}  // namespace tess
