#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/rich_text.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_rect.h"

namespace tess {

// Text metrics of the drawing back end, so layout can be tested without fonts.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Width in pixels of `text` in the run's style at `sizePx`.
    virtual float Width(const TextRun& style, float sizePx, std::string_view text) const = 0;
};

// One piece of a laid-out text: a stretch of one run on one line, at its top-left corner
// (pixels, y counted down from the top of the text's rectangle as drawing back ends do).
struct PlacedText {
    std::size_t run = 0;
    std::string_view text;  // views into the command's run texts
    float x = 0.0f;
    float top = 0.0f;
    float sizePx = 0.0f;
};

struct TextLayout {
    std::vector<PlacedText> pieces;
    // The caret of an edited text: top-left and height (only when the command has one).
    bool hasCaret = false;
    float caretX = 0.0f;
    float caretTop = 0.0f;
    float caretHeight = 0.0f;
};

// Lays out a Text command: words wrap at the rectangle's width (when it wraps), "\n" breaks
// lines, each line is as tall as its largest run times `lineSpacing`, and the block is
// aligned in the rectangle by the command's anchor. Coordinates are relative to the
// rectangle's top-left corner.
TextLayout LayOutText(const UiDrawCommand& text, const TextMeasure& measure,
                      float lineSpacing = 1.15f);

}  // namespace tess
