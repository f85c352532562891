#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class ComponentRegistry;

// The unit shapes a renderer can draw without a mesh. Each is centred on its origin and
// spans one unit along each axis before `size` scales it (a Plane and a Quad are flat:
// the Plane faces up, the Quad faces -z).
enum class PrimitiveKind { Box, Cylinder, Sphere, Capsule, Plane, Quad };

template <>
struct EnumNames<PrimitiveKind> {
    static constexpr std::array<std::string_view, 6> Names = {"Box",     "Cylinder", "Sphere",
                                                              "Capsule", "Plane",    "Quad"};
};

// An indexed triangle list in the object's local space (three indices per triangle).
struct TriangleMesh {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // one per vertex, or empty for flat shading
    std::vector<std::uint32_t> indices;
};

// What to draw for an object: a primitive (or a triangle mesh) with a material and colours.
// Data only: the window's renderer reads these; nothing here touches a graphics device.
// Renderers batch by (mesh or primitive, material), so repeated pieces should share both.
class MeshRenderer final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    PrimitiveKind primitive = PrimitiveKind::Box;
    // Local extents of the primitive and its offset from the object's origin.
    Vector3 size = Vector3::One();
    Vector3 center = Vector3::Zero();
    Color baseColor{1, 1, 1, 1};
    bool hasEmission = false;
    Color emissionColor{0, 0, 0, 1};
    std::string material = "Default";
    bool castShadows = true;
    // Texture coordinate offset, moved by scrollers (flowing water and the like).
    Vector2 textureOffset;
    // When set, drawn instead of the primitive (scaled by `size`, offset by `center`).
    std::shared_ptr<const TriangleMesh> mesh;
};

// The render component kinds content files may name.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace tess
