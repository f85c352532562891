/*
 * Turns the positions kept by lines and trails into camera-facing triangles. A line hands over its
 * stored points through WorldPositions, while a trail gathers its own: LateUpdate calls Sample,
 * which ages out old points and then may record a new one. AppendRibbon takes a plain point list
 * from either kind of source, cleans it with DropRepeats and appends the triangles to the caller's
 * buffer.
 */
#include "platform/render/line_renderer.h"

#include "platform/core/engine_context.h"
#include "platform/core/transform.h"

namespace tess {

namespace {

constexpr float kMinSegment = 1e-3f;
constexpr std::size_t kMaxTrailPoints = 512;

Color Mix(const Color& a, const Color& b, float t) {
    return {LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
            LerpUnclamped(a.a, b.a, t)};
}

// Each point is measured against the last one kept, not its neighbour in the input, so slow creep
// still adds up: at 0, 0.6 and 1.2 mm the second is dropped and the third stays. Non-finite points
// go first, since they would spoil every later distance.
std::vector<Vector3> DropRepeats(const std::vector<Vector3>& points) {
    std::vector<Vector3> kept;
    for (const Vector3& p : points) {
        if (!p.IsFinite()) continue;
        if (!kept.empty() && (p - kept.back()).SqrMagnitude() < kMinSegment * kMinSegment) continue;
        kept.push_back(p);
    }
    return kept;
}

}  // namespace

void LineRenderer::VisitFields(FieldVisitor& v) {
    v.Field("positions", positions);
    v.Field("useWorldSpace", useWorldSpace);
    v.Field("loop", loop);
    v.Field("startWidth", startWidth);
    v.Field("endWidth", endWidth);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    std::vector<Vector3> out;
    out.reserve(positions.size() + 1);
    for (const Vector3& p : positions) {
        out.push_back(useWorldSpace ? p : GetTransform().TransformPoint(p));
    }
    // Closing repeats the first point, which is why one extra slot was reserved; two points or
    // fewer have no area to enclose and stay open.
    if (loop && out.size() > 2) out.push_back(out.front());
    return out;
}

// The recorded points_ are run-time state and are not visited.
void TrailRenderer::VisitFields(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("minVertexDistance", minVertexDistance);
    v.Field("emitting", emitting);
    v.Field("startWidth", startWidth);
    v.Field("endWidth", endWidth);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
}

void TrailRenderer::LateUpdate() {
    Sample(Context().Time().Time());
}

void TrailRenderer::Sample(double now) {
    // Points are stored oldest first, so the loop can stop at the first young one. It runs before
    // the emitting check so that a trail switched off still fades away.
    while (!points_.empty() && now - points_.front().born > static_cast<double>(time)) {
        points_.pop_front();
    }
    if (!emitting) return;
    const Vector3 here = GetTransform().Position();
    if (!here.IsFinite()) return;
    // A negative distance counts as zero, and zero records a point on every call.
    if (!points_.empty() &&
        (here - points_.back().position).Magnitude() < std::max(minVertexDistance, 0.0f)) {
        return;
    }
    points_.push_back({here, now});
    if (points_.size() > kMaxTrailPoints) points_.pop_front();
}

void AppendRibbon(const std::vector<Vector3>& input, float startWidth, float endWidth,
                  const Color& startColor, const Color& endColor, const Vector3& eye,
                  std::vector<RibbonVertex>& out) {
    const std::vector<Vector3> points = DropRepeats(input);
    // Two points are the minimum for a direction, and this also keeps the division by `last` below
    // from being by zero.
    if (points.size() < 2) return;
    const std::size_t last = points.size() - 1;
    std::vector<RibbonVertex> left(points.size()), right(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Direction runs from the previous point to the next, which mitres the joints; the two
        // ends use their single neighbour.
        const Vector3 along =
            (points[std::min(i + 1, last)] - points[i == 0 ? 0 : i - 1]).Normalized();
        Vector3 side = Vector3::Cross(along, (eye - points[i]).Normalized()).Normalized();
        // When the eye looks straight along the strip the cross product vanishes, so the side is
        // taken from world up instead.
        if (side.SqrMagnitude() < 0.5f) side = Vector3::Cross(along, Vector3::Up()).Normalized();
        // Progress counts points, not distance: three points going from width 0.2 to 0 get half
        // widths 0.1, 0.05 and 0 however they are spaced.
        const float t = static_cast<float>(i) / static_cast<float>(last);
        const float half = LerpUnclamped(startWidth, endWidth, t) * 0.5f;
        const Color c = Mix(startColor, endColor, t);
        left[i] = {points[i] - side * half, c};
        right[i] = {points[i] + side * half, c};
    }
    for (std::size_t i = 0; i < last; ++i) {
        out.insert(out.end(),
                   {left[i], right[i], right[i + 1], left[i], right[i + 1], left[i + 1]});
    }
}

}  // namespace tess
