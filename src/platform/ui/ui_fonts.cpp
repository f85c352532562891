#include "platform/ui/ui_fonts.h"

#include <imgui.h>
#include <imgui_internal.h>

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
// Texts come from other players too: the characters added on demand stop here, so names
// cannot grow the atlas (or rebuild it) without end.
constexpr std::size_t kMaxWanted = 1024;

// U+FFFD: with it in the atlas ImGui draws it, not "?", for a character no font has.
constexpr ImWchar kReplacement = 0xFFFD;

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
    if (scale == scale_ && !fonts_[kRegular].empty() && !stale_) return false;
    scale_ = scale;
    stale_ = false;
    Build(log);
    return true;
}

void UiFonts::Build(Log& log) {
    ImFontAtlas& atlas = *atlas_;
    atlas.Clear();
    for (auto& list : fonts_) list.clear();
    BuildRanges(atlas);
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
            const ImWchar* glyphs = style == kRegular ? ranges_.data() : styleRanges_.data();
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

// Latin with its accents, Greek, Cyrillic, punctuation and the shapes used for arrows: what
// players' names and the game's texts use. Bold and oblique get Latin only, which keeps the
// atlas small; every style gets the replacement glyph and the characters texts asked for.
void UiFonts::BuildRanges(ImFontAtlas& atlas) {
    const auto build = [this](std::initializer_list<const ImWchar*> ranges) {
        ImFontGlyphRangesBuilder builder;
        for (const ImWchar* r : ranges) builder.AddRanges(r);
        builder.AddChar(kReplacement);
        for (const ImWchar c : wanted_) builder.AddChar(c);
        ImVector<ImWchar> built;
        builder.BuildRanges(&built);
        return std::vector<unsigned short>(built.begin(), built.end());
    };
    static const ImWchar kExtra[] = {0x0100, 0x017F, 0x0370, 0x03FF, 0x2000, 0x206F,
                                     0x2190, 0x21FF, 0x25A0, 0x25FF, 0};
    ranges_ = build({atlas.GetGlyphRangesDefault(), atlas.GetGlyphRangesCyrillic(), kExtra});
    styleRanges_ = build({atlas.GetGlyphRangesDefault()});
}

void UiFonts::Want(const ImFont& font, std::string_view text) const {
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (at < end) {
        unsigned int c = 0;
        at += std::max(ImTextCharFromUtf8(&c, at, end), 1);
        // Past 16 bits (emoji) the atlas has no room: those stay the replacement glyph.
        if (c < 0x20 || c > 0xFFFF || c == kReplacement) continue;
        const auto glyph = static_cast<ImWchar>(c);
        if (font.FindGlyphNoFallback(glyph) || wanted_.size() >= kMaxWanted) continue;
        if (wanted_.insert(glyph).second) stale_ = true;
    }
}

bool UiFonts::HasGlyph(bool bold, bool italic, float sizePx, unsigned codePoint) const {
    const ImFont* font = Pick(bold, italic, sizePx);
    return font && codePoint <= 0xFFFF &&
           font->FindGlyphNoFallback(static_cast<ImWchar>(codePoint)) != nullptr;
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
    Want(*font, text);
    return font->CalcTextSizeA(sizePx, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

}  // namespace tess
