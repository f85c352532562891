/*
 * Keeps the shapes that code adds and, on each paint, turns them into draw commands: the
 * background, the shapes under a clip, then the frame.
 */
#include "platform/ui/ui_shapes.h"

#include <utility>

#include "platform/ui/ui_draw_list.h"

namespace tess {

void UiShapes::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v.Field("rounding", rounding);
    v.Field("frameColor", frameColor);
    v.Field("frameThickness", frameThickness);
}

void UiShapes::AddPolygon(std::vector<Vector2> points, Color shade) {
    // Paint takes a two-point shape for a line, so a polygon this short is dropped here.
    if (points.size() < 3) return;
    shapes_.push_back({std::move(points), shade, 1.0f});
}

void UiShapes::AddLine(Vector2 from, Vector2 to, Color shade, float thickness) {
    shapes_.push_back({{from, to}, shade, thickness});
}

void UiShapes::Paint(const UiNode& node, UiDrawList& out, double /*realTime*/) const {
    out.AddRect(node.rect, TintedColor(), rounding * node.scale);
    out.PushClip(node.rect);
    const Vector2 centre = node.rect.Center();
    std::vector<Vector2> placed;
    for (const Shape& shape : shapes_) {
        placed.clear();
        // With a node scale of 2, a point at (10, 5) lands at centre + (20, 10).
        for (const Vector2& p : shape.points) placed.push_back(centre + p * node.scale);
        if (placed.size() == 2)
            out.AddLine(placed[0], placed[1], shape.color, shape.thickness * node.scale);
        else
            out.AddPolygon(placed, shape.color);
    }
    // Popped before the frame, which is drawn outside the shapes' clip.
    out.PopClip();
    out.AddFrame(node.rect, frameColor, frameThickness * node.scale, rounding * node.scale);
}

}  // namespace tess
