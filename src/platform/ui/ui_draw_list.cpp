/*
 * Records the UI's drawing as a list of commands in call order, so later commands come after
 * earlier ones and a clip applies to what is added between its push and its pop. The shape and
 * text methods first drop input that would draw nothing, then fill only the fields their kind uses
 * and leave the rest at their defaults. Nothing is drawn here; readers take the list through
 * Commands.
 */
#include "platform/ui/ui_draw_list.h"

namespace tess {

namespace {

// A NaN alpha also counts as invisible, because the comparison is then false.
bool Visible(Color color) {
    return color.a > 0.0f;
}

}  // namespace

void UiDrawList::AddRect(const UiRect& rect, Color color, float rounding) {
    if (rect.Empty() || !Visible(color)) return;
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Rect;
    c.rect = rect;
    c.color = color;
    c.rounding = rounding;
    commands_.push_back(std::move(c));
}

void UiDrawList::AddFrame(const UiRect& rect, Color color, float thickness, float rounding) {
    // Written as a negated comparison so that a NaN thickness is refused along with zero and
    // negative ones.
    if (rect.Empty() || !Visible(color) || !(thickness > 0.0f)) return;
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Frame;
    c.rect = rect;
    c.color = color;
    c.thickness = thickness;
    c.rounding = rounding;
    commands_.push_back(std::move(c));
}

void UiDrawList::AddCircle(const UiRect& rect, Color color) {
    if (rect.Empty() || !Visible(color)) return;
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Circle;
    c.rect = rect;
    c.color = color;
    commands_.push_back(std::move(c));
}

void UiDrawList::AddPie(const UiRect& rect, Color color, float fraction) {
    if (rect.Empty() || !Visible(color) || !(fraction > 0.0f)) return;
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Pie;
    c.rect = rect;
    c.color = color;
    // Only the upper end matters here, as zero and below returned above: 1.5 becomes a full
    // circle.
    c.fraction = Clamp01(fraction);
    commands_.push_back(std::move(c));
}

void UiDrawList::AddPolygon(std::vector<Vector2> points, Color color) {
    if (points.size() < 3 || !Visible(color)) return;
    for (const Vector2& p : points) {
        // One NaN or infinite coordinate drops the whole polygon, not just that point.
        if (!IsFinite(p.x) || !IsFinite(p.y)) return;
    }
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Polygon;
    c.color = color;
    c.points = std::move(points);
    commands_.push_back(std::move(c));
}

void UiDrawList::AddLine(Vector2 from, Vector2 to, Color color, float thickness) {
    if (!Visible(color) || !(thickness > 0.0f)) return;
    if (!IsFinite(from.x) || !IsFinite(from.y) || !IsFinite(to.x) || !IsFinite(to.y)) return;
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Line;
    c.color = color;
    c.thickness = thickness;
    c.points = {from, to};
    commands_.push_back(std::move(c));
}

void UiDrawList::AddText(const UiRect& rect, std::vector<TextRun> runs, Color color,
                         float fontSizePx, float scale, TextAnchor alignment, bool wrap) {
    if (runs.empty() || !(fontSizePx > 0.0f)) return;
    for (TextRun& run : runs) {
        // A run's own colour keeps its red, green and blue but fades with the label: run alpha 0.5
        // under label alpha 0.5 gives 0.25.
        run.color = run.hasColor ? Multiply(run.color, Color{1, 1, 1, color.a}) : color;
        run.hasColor = true;
        // Only a positive size is a run's own; others stay unscaled, and such runs use fontSizePx,
        // which is already in pixels.
        if (run.size > 0.0f) run.size *= scale;
    }
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Text;
    c.rect = rect;
    c.color = color;
    c.runs = std::move(runs);
    c.fontSize = fontSizePx;
    c.alignment = alignment;
    c.wrap = wrap;
    commands_.push_back(std::move(c));
}

void UiDrawList::AddEditText(const UiRect& rect, std::string text, Color color, float fontSizePx,
                             TextAnchor alignment, int caretByte) {
    // Empty text still makes a command when there is a caret to show, as in an empty field being
    // edited.
    if (!(fontSizePx > 0.0f) || (text.empty() && caretByte < 0)) return;
    TextRun run;
    run.text = std::move(text);
    run.hasColor = true;
    run.color = color;
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Text;
    c.rect = rect;
    c.color = color;
    c.runs.push_back(std::move(run));
    c.fontSize = fontSizePx;
    c.alignment = alignment;
    c.wrap = false;
    c.caretByte = caretByte;
    commands_.push_back(std::move(c));
}

// Recorded even for an empty rectangle, unlike the shapes: dropping it would leave the matching
// PopClip to end an outer clip.
void UiDrawList::PushClip(const UiRect& rect) {
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::PushClip;
    c.rect = rect;
    commands_.push_back(std::move(c));
}

void UiDrawList::PopClip() {
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::PopClip;
    commands_.push_back(std::move(c));
}

}  // namespace tess
