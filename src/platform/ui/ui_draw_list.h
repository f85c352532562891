#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_rect.h"

namespace tess {

// Where a text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array<std::string_view, 9> Names = {
        "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
        "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
};

// One drawing step of the UI, in screen pixels from the bottom-left corner. The widget model
// produces these headless; the ImGui renderer only executes them.
struct UiDrawCommand {
    enum class Kind {
        Rect,      // filled `rect`, corner `rounding`
        Frame,     // outline of `rect`, `thickness` wide
        Circle,    // filled circle inscribed in `rect`
        Pie,       // filled part of that circle: `fraction` of a turn clockwise from the top
        Text,      // `runs` laid out in `rect`
        PushClip,  // later commands are cut to `rect` (nested clips intersect)
        PopClip,
        Polygon,  // filled convex polygon through `points`
        Line,     // segment from points[0] to points[1], `thickness` wide
    };
    Kind kind = Kind::Rect;
    UiRect rect;
    Color color;
    float rounding = 0.0f;
    float thickness = 1.0f;
    float fraction = 1.0f;
    // Text: styled runs with their colours resolved, the pixel size of an unsized run, the
    // alignment and whether long lines wrap at the rectangle's width.
    std::vector<TextRun> runs;
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    // Text being edited: the caret sits before this byte of the joined run texts (-1: none).
    int caretByte = -1;
    std::vector<Vector2> points;  // Polygon and Line
};

class UiDrawList {
public:
    void AddRect(const UiRect& rect, Color color, float rounding = 0.0f);
    void AddFrame(const UiRect& rect, Color color, float thickness, float rounding = 0.0f);
    void AddCircle(const UiRect& rect, Color color);
    void AddPie(const UiRect& rect, Color color, float fraction);
    // Runs without their own colour take `color`; run sizes are canvas units, turned into
    // pixels with `scale`.
    void AddText(const UiRect& rect, std::vector<TextRun> runs, Color color, float fontSizePx,
                 float scale, TextAnchor alignment, bool wrap);
    // One plain line being edited, with a caret before byte `caretByte` (-1: none).
    void AddEditText(const UiRect& rect, std::string text, Color color, float fontSizePx,
                     TextAnchor alignment, int caretByte);
    // A convex polygon (three or more finite points, either winding).
    void AddPolygon(std::vector<Vector2> points, Color color);
    void AddLine(Vector2 from, Vector2 to, Color color, float thickness);
    void PushClip(const UiRect& rect);
    void PopClip();

    const std::vector<UiDrawCommand>& Commands() const { return commands_; }
    void Clear() { commands_.clear(); }

private:
    std::vector<UiDrawCommand> commands_;
};

// Colours multiply channel by channel (a tint over a base colour).
inline Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace tess
