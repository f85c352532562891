/*
 * Turns mesh renderers into render items with a bounding sphere, tests them against a view and
 * groups the visible ones into instanced batches. Items are gathered once with their world
 * matrices, then each view can select from the same list. An item points at its renderer, which
 * has to outlive it.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/bone_pose.h"

namespace tess {

namespace {

// Half extents measured from the mesh origin, not from the middle of the mesh: x from -1 to 3
// gives 3. Without vertices it is half a unit cube.
Vector3 MeshExtent(const MeshRenderer& r) {
    if (!r.mesh || r.mesh->vertices.empty()) return {0.5f, 0.5f, 0.5f};
    Vector3 extent;
    for (const Vector3& v : r.mesh->vertices) {
        extent = Vector3::Max(extent, {std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    }
    return extent;
}

// Plane i of the frustum from rows of the view-projection matrix (w +/- x, y, z).
bool SphereInFrustum(const Matrix4x4& vp, const Vector3& c, float radius) {
    for (int plane = 0; plane < 6; ++plane) {
        const int row = plane / 2;
        const float sign = plane % 2 == 0 ? 1.0f : -1.0f;
        const float a = vp.At(3, 0) + sign * vp.At(row, 0);
        const float b = vp.At(3, 1) + sign * vp.At(row, 1);
        const float cc = vp.At(3, 2) + sign * vp.At(row, 2);
        const float d = vp.At(3, 3) + sign * vp.At(row, 3);
        // The plane is not normalised, so dividing by this length makes the distance comparable
        // with the radius. A plane without a direction is skipped. The test is conservative: a
        // sphere just outside a corner can still pass.
        const float length = std::sqrt(a * a + b * b + cc * cc);
        if (length <= 0.0f) continue;
        if ((a * c.x + b * c.y + cc * c.z + d) / length < -radius) return false;
    }
    return true;
}

}  // namespace

void DrawList::Add(const RenderItem& item) {
    const MeshRenderer& r = *item.renderer;
    BatchKey key{r.primitive, r.mesh.get(), r.material, r.castShadows};
    // The key is copied into the map here, so the local one can still be moved into a new batch
    // below.
    auto [it, made] = batches.try_emplace(key);
    DrawBatch& batch = it->second;
    if (made) {
        batch.key = std::move(key);
        batch.mesh = r.mesh;
    }
    InstanceData data{};
    data.model = item.model.m;
    data.color = r.baseColor;
    // Emission is per instance, so glowing and plain renderers can share a batch; zero stands for
    // no glow.
    data.emission = r.hasEmission ? r.emissionColor : Color{0, 0, 0, 0};
    data.uvOffset = r.textureOffset;
    batch.instances.push_back(data);
    ++instanceCount;
}

float CullDistanceFor(const std::array<float, 32>& layerCullDistances, int layer, float farClip) {
    if (layer < 0 || layer >= 32) return farClip;
    const float own = layerCullDistances[static_cast<std::size_t>(layer)];
    // With a far plane of 1000, a layer distance of 200 gives 200, while 0 or 1500 gives 1000.
    return (own > 0.0f && own < farClip) ? own : farClip;
}

bool IsVisible(const RenderItem& item, const ViewVolume& view) {
    // Also keeps the shift below within the 32 bits of the mask.
    if (item.layer < 0 || item.layer >= 32) return false;
    if ((view.cullingMask & (1u << static_cast<unsigned>(item.layer))) == 0) return false;
    // Measured to the near side of the sphere: a centre 110 away with radius 15 counts as 95.
    const float distance = Vector3::Distance(view.eye, item.boundsCenter) - item.boundsRadius;
    if (distance > CullDistanceFor(view.layerCullDistances, item.layer, view.farClip)) return false;
    return !view.frustumTest ||
           SphereInFrustum(view.viewProjection, item.boundsCenter, item.boundsRadius);
}

RenderItem MakeRenderItem(const MeshRenderer& renderer, const Matrix4x4& objectToWorld) {
    RenderItem item;
    item.renderer = &renderer;
    // Read from the right: size scales the shape about its own origin, the centre offsets it, then
    // the object places it in the world.
    item.model =
        objectToWorld * Matrix4x4::Translation(renderer.center) * Matrix4x4::Scale(renderer.size);
    item.layer = renderer.Object().Layer();
    item.boundsCenter = item.model.GetPosition();
    const Vector3 scale = item.model.LossyScale();
    const Vector3 extent = MeshExtent(renderer);
    // The length of the scaled half diagonal, so the sphere holds the box in any rotation. A unit
    // cube at scale 1 gives 0.866.
    item.boundsRadius = Vector3::Scale(scale, extent).Magnitude();
    return item;
}

void GatherRenderItems(EngineContext& context, WorldMatrixCache& matrices,
                       std::vector<RenderItem>& out) {
    for (const MeshRenderer* r : context.FindObjectsOfType<MeshRenderer>()) {
        if (!r->IsActiveAndEnabled()) continue;
        RenderItem item = MakeRenderItem(*r, matrices.Of(r->GetTransform()));
        // NaN compares false in both the distance and the frustum test, so such an item would
        // count as visible everywhere.
        if (!item.boundsCenter.IsFinite() || !std::isfinite(item.boundsRadius)) continue;
        out.push_back(item);
    }
}

void SelectVisible(const std::vector<RenderItem>& items, const ViewVolume& view, DrawList& out) {
    // Adds to whatever the list already holds; the caller clears it between uses.
    for (const RenderItem& item : items) {
        if (IsVisible(item, view)) out.Add(item);
    }
}

}  // namespace tess
