/*
 * Breaks the runs of a Text command into words, fills lines with them and turns the lines into
 * placed pieces. LineBuilder counts x from the start of each line; LayOutText then shifts the
 * pieces by the anchor, because line widths and the block height are known only once all words are
 * in. The pieces are views into the run texts, so the command must outlive the layout.
 */
#include "platform/ui/ui_text_layout.h"

#include <algorithm>

namespace tess {

namespace {

struct Line {
    std::vector<PlacedText> pieces;
    float width = 0.0f;
    float height = 0.0f;
};

// A run size of 0 or less stands for the command's own font size.
float RunSize(const UiDrawCommand& c, const TextRun& run) {
    return run.size > 0.0f ? run.size : c.fontSize;
}

// Splits `text` into pieces that end after a space or before a "\n" (which is its own piece):
// a line may break after any piece.
std::vector<std::string_view> Words(std::string_view text) {
    // "ab cd\ne" becomes "ab ", "cd", "\n", "e". Two spaces in a row give a piece that is a single
    // space.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (i > start) out.push_back(text.substr(start, i - start));
            out.push_back(text.substr(i, 1));
            start = i + 1;
        } else if (text[i] == ' ') {
            out.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

class LineBuilder {
public:
    LineBuilder(const UiDrawCommand& c, const TextMeasure& m, float spacing)
        : c_(c), measure_(m), spacing_(spacing) {
        // There is a current line from the start, so Current() is valid at once and an empty text
        // still yields one line.
        lines_.emplace_back();
    }

    void Add(std::size_t run, std::string_view word) {
        const TextRun& style = c_.runs[run];
        const float size = RunSize(c_, style);
        if (word == "\n") {
            // The newline gives its line the run's height, so a blank line in the middle is as
            // tall as a line of text.
            Current().height = std::max(Current().height, size * spacing_);
            lines_.emplace_back();
            return;
        }
        // Measured with its trailing space, which the wrap test leaves out. In a box 100 wide, a
        // line at 70 takes a word of 30 plus a space of 4: 70 + 30 fits, and the line grows to
        // 104.
        const float w = measure_.Width(style, size, word);
        // Trailing spaces may hang past the edge; only a word that starts past it wraps.
        const bool overflow =
            c_.wrap && !Current().pieces.empty() &&
            Current().width + measure_.Width(style, size, Trimmed(word)) > c_.rect.width;
        // The first word on a line never wraps, so a word wider than the box sticks out of it and
        // leaves no empty line above.
        if (overflow) lines_.emplace_back();
        Line& line = Current();
        line.pieces.push_back({run, word, line.width, 0.0f, size});
        line.width += w;
        line.height = std::max(line.height, size * spacing_);
    }

    std::vector<Line> Take() {
        for (Line& line : lines_) {
            // A line with no height yet comes from an empty text or follows a final "\n"; it gets
            // the command's font size so that it still takes up room.
            if (line.height <= 0.0f) line.height = c_.fontSize * spacing_;
        }
        // The lines are moved out, so this must be the last call on the builder.
        return std::move(lines_);
    }

private:
    static std::string_view Trimmed(std::string_view word) {
        while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
        return word;
    }
    Line& Current() { return lines_.back(); }

    const UiDrawCommand& c_;
    const TextMeasure& measure_;
    float spacing_;
    std::vector<Line> lines_;
};

// Left anchors take the default. The result is negative for a line wider than the box: 120 in 100,
// centred, gives -10, so it sticks out equally on both sides.
float AlignX(TextAnchor a, float lineWidth, float boxWidth) {
    switch (a) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return (boxWidth - lineWidth) * 0.5f;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return boxWidth - lineWidth;
        default:
            return 0.0f;
    }
}

float AlignY(TextAnchor a, float blockHeight, float boxHeight) {
    switch (a) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            return (boxHeight - blockHeight) * 0.5f;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return boxHeight - blockHeight;
        default:
            return 0.0f;
    }
}

// The caret of an edited single-run text, before byte `caretByte`.
void PlaceCaret(const UiDrawCommand& c, const TextMeasure& measure, float spacing, TextLayout& out,
                float x0, float top) {
    if (c.caretByte < 0 || c.runs.empty()) return;
    const TextRun& run = c.runs.front();
    // A caret past the end is held at the end of the run, which keeps substr in range.
    const std::size_t at = std::min(static_cast<std::size_t>(c.caretByte), run.text.size());
    out.hasCaret = true;
    out.caretX = x0 + measure.Width(run, RunSize(c, run), std::string_view(run.text).substr(0, at));
    out.caretTop = top;
    out.caretHeight = RunSize(c, run) * spacing;
}

}  // namespace

TextLayout LayOutText(const UiDrawCommand& c, const TextMeasure& measure, float lineSpacing) {
    LineBuilder builder(c, measure, lineSpacing);
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
        for (std::string_view word : Words(c.runs[r].text)) builder.Add(r, word);
    }
    std::vector<Line> lines = builder.Take();
    float blockHeight = 0.0f;
    for (const Line& line : lines) blockHeight += line.height;

    TextLayout out;
    float top = AlignY(c.alignment, blockHeight, c.rect.height);
    for (const Line& line : lines) {
        const float x0 = AlignX(c.alignment, line.width, c.rect.width);
        for (PlacedText piece : line.pieces) {
            piece.x += x0;
            // Smaller runs share the line's baseline region: they sit at its bottom.
            piece.top = top + line.height - piece.sizePx * lineSpacing;
            out.pieces.push_back(piece);
        }
        top += line.height;
    }
    // A run with empty text still has one line of width 0, so a centred caret stands in the middle
    // of the box.
    if (c.caretByte >= 0) {
        const float x0 =
            lines.empty() ? 0.0f : AlignX(c.alignment, lines.front().width, c.rect.width);
        PlaceCaret(c, measure, lineSpacing, out, x0,
                   AlignY(c.alignment, blockHeight, c.rect.height));
    }
    return out;
}

}  // namespace tess
