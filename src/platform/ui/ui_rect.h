#pragma once

#include <algorithm>

#include "platform/core/math.h"

namespace tess {

// An axis-aligned rectangle. The UI works in screen pixels from the bottom-left corner, the
// same convention as the input service and Camera::WorldToScreenPoint.
struct UiRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vector2 Min() const { return {x, y}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Empty() const { return !(width > 0.0f) || !(height > 0.0f); }
    // Half-open, so two touching rectangles never both claim a point on their edge.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < XMax() && p.y >= y && p.y < YMax(); }

    static UiRect FromMinMax(Vector2 min, Vector2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
    // The overlap; empty (zero size) when there is none.
    static UiRect Intersect(const UiRect& a, const UiRect& b) {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    bool operator==(const UiRect&) const = default;
};

}  // namespace tess
