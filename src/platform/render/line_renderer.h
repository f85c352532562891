#pragma once

#include <deque>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

// A strip through a list of points, facing the camera: ropes, aim lines, route guides.
class LineRenderer final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    void SetPositions(std::vector<Vector3> points) { positions = std::move(points); }
    // The points in world space (they are in the object's space unless useWorldSpace).
    std::vector<Vector3> WorldPositions() const;

    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
};

// A fading ribbon behind a moving object: tracers, vehicle light streaks. It records the
// object's position after every frame and forgets points older than `time`.
class TrailRenderer final : public Behaviour {
public:
    struct Point {
        Vector3 position;
        double born = 0.0;
    };

    void VisitFields(FieldVisitor& v) override;
    void LateUpdate() override;

    void Clear() { points_.clear(); }
    // Records the current position now (LateUpdate does this each frame).
    void Sample(double now);
    const std::deque<Point>& Points() const { return points_; }

    float time = 0.5f;               // seconds a point lives
    float minVertexDistance = 0.1f;  // metres between recorded points
    bool emitting = true;
    float startWidth = 0.1f;  // at the object
    float endWidth = 0.0f;    // at the oldest point
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};

private:
    std::deque<Point> points_;
};

// Camera-facing strip geometry of a polyline, two vertices per point: what lines and
// trails become on the GPU.
struct RibbonVertex {
    Vector3 position;
    Color color;
};
// Appends triangles (as a plain list, three vertices each) for the polyline. Width and
// colour go from the first point's to the last one's. Points closer than a millimetre to
// the previous one are skipped, so a trail standing still draws nothing.
void AppendRibbon(const std::vector<Vector3>& points, float startWidth, float endWidth,
                  const Color& startColor, const Color& endColor, const Vector3& eye,
                  std::vector<RibbonVertex>& out);

}  // namespace tess
