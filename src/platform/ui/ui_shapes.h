#pragma once

#include <vector>

#include "platform/ui/graphic.h"

namespace tess {

// A panel that paints shapes handed to it by code: convex polygons and lines, in canvas units
// from the centre of its rectangle (+x right, +y up), cut to the rectangle. `color` fills the
// panel behind them; a frame may be drawn over them. The shapes stay until the next Clear().
class UiShapes final : public Graphic {
public:
    struct Shape {
        std::vector<Vector2> points;  // three or more: a polygon; two: a line
        Color color;
        float thickness = 1.0f;  // lines, canvas units
    };

    void VisitFields(FieldVisitor& v) override;
    void Paint(const UiNode& node, UiDrawList& out, double realTime) const override;

    void Clear() { shapes_.clear(); }
    void AddPolygon(std::vector<Vector2> points, Color shade);
    void AddLine(Vector2 from, Vector2 to, Color shade, float thickness);
    const std::vector<Shape>& Shapes() const { return shapes_; }

    float rounding = 0.0f;         // corner radius of the background, canvas units
    Color frameColor{0, 0, 0, 0};  // an outline drawn over the shapes
    float frameThickness = 0.0f;   // canvas units; 0: no outline

private:
    std::vector<Shape> shapes_;
};

}  // namespace tess
