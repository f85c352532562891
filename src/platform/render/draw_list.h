#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/matrix4.h"
#include "platform/render/mesh_renderer.h"

namespace tess {

class EngineContext;
class WorldMatrixCache;

// One mesh renderer as this frame sees it: where it is and how big its bounds are.
struct RenderItem {
    const MeshRenderer* renderer = nullptr;
    Matrix4x4 model;  // object to world, with the renderer's centre and size applied
    Vector3 boundsCenter;
    float boundsRadius = 0.0f;
    int layer = 0;
};

// What a batch has in common: the shape, the material and whether it casts shadows.
// Everything else (colour, emission, texture offset, placement) varies per instance.
struct BatchKey {
    PrimitiveKind primitive = PrimitiveKind::Box;
    const TriangleMesh* mesh = nullptr;  // null: the primitive
    std::string material;
    bool castShadows = true;

    auto operator<=>(const BatchKey&) const = default;
};

// The per-instance block the GPU reads: 28 floats.
struct InstanceData {
    std::array<float, 16> model;
    Color color;
    Color emission;
    Vector2 uvOffset;
    Vector2 unused;
};
static_assert(sizeof(InstanceData) == 28 * sizeof(float));

struct DrawBatch {
    BatchKey key;
    std::shared_ptr<const TriangleMesh> mesh;  // keeps a content mesh alive while drawn
    std::vector<InstanceData> instances;
};

// What one camera (or the shadow pass) draws, grouped so that each batch is one draw call.
struct DrawList {
    std::map<BatchKey, DrawBatch> batches;
    std::size_t instanceCount = 0;

    void Add(const RenderItem& item);
    void Clear() {
        batches.clear();
        instanceCount = 0;
    }
};

// Where a camera looks from and what it may see.
struct ViewVolume {
    Vector3 eye;
    Matrix4x4 viewProjection;
    std::uint32_t cullingMask = 0xffffffffu;
    std::array<float, 32> layerCullDistances{};
    float farClip = 1000.0f;
    bool frustumTest = true;
};

// The draw distance of a layer: its own distance when set (above 0) and nearer than the
// far plane, else the far plane.
float CullDistanceFor(const std::array<float, 32>& layerCullDistances, int layer, float farClip);
// Whether an item is drawn by a view: its layer is in the mask, its bounds start within
// the layer's draw distance, and they touch the view's frustum.
bool IsVisible(const RenderItem& item, const ViewVolume& view);

// Every live mesh renderer of the loaded scenes, with its world placement.
void GatherRenderItems(EngineContext& context, WorldMatrixCache& matrices,
                       std::vector<RenderItem>& out);
// The renderer's placement and bounds from its object's world matrix.
RenderItem MakeRenderItem(const MeshRenderer& renderer, const Matrix4x4& objectToWorld);
void SelectVisible(const std::vector<RenderItem>& items, const ViewVolume& view, DrawList& out);

}  // namespace tess
