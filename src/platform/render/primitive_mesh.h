#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

namespace tess {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

// Vertices ready for the GPU. Triangles wind so that Cross(b - a, c - a) points along the
// outward normal, which a left-handed view shows clockwise: the renderer's front faces.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    std::size_t TriangleCount() const { return indices.size() / 3; }
};

// The unit shapes of PrimitiveKind, one unit across each axis, centred on the origin.
MeshData BuildPrimitiveMesh(PrimitiveKind kind);
// A content mesh; without normals every triangle gets its own flat normal. Indices that
// point past the vertices drop their triangle.
MeshData BuildTriangleMesh(const TriangleMesh& mesh);

}  // namespace tess
