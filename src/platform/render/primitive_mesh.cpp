/*
 * Generates vertex and index data for the unit primitives and for supplied triangle meshes. The
 * primitive shapes go through MeshBuilder, which collects vertices and fixes each triangle's
 * winding, and BuildPrimitiveMesh picks the shape. BuildTriangleMesh bypasses the builder and
 * keeps the winding of its input. Everything is computed afresh on each call, with no shared
 * state.
 */
#include "platform/render/primitive_mesh.h"

#include <cmath>

namespace tess {

namespace {

constexpr int kRoundSegments = 20;
constexpr int kSphereRings = 12;

class MeshBuilder {
public:
    std::uint32_t Vertex(const Vector3& p, const Vector3& n, Vector2 uv) {
        data_.vertices.push_back({p, n, uv});
        return static_cast<std::uint32_t>(data_.vertices.size() - 1);
    }
    // Orders the corners so the triangle faces along `outward`.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outward) {
        const auto& v = data_.vertices;
        const Vector3 n =
            Vector3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
        // Swapping two corners flips the winding, so shape code can list corners in either
        // direction as long as `outward` is roughly right.
        if (Vector3::Dot(n, outward) < 0.0f) std::swap(b, c);
        data_.indices.insert(data_.indices.end(), {a, b, c});
    }
    // Corners must run around the edge, not zigzag, because the two triangles share the diagonal
    // from a to c.
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
              const Vector3& n) {
        const std::uint32_t i0 = Vertex(a, n, {0, 0});
        const std::uint32_t i1 = Vertex(b, n, {1, 0});
        const std::uint32_t i2 = Vertex(c, n, {1, 1});
        const std::uint32_t i3 = Vertex(d, n, {0, 1});
        Triangle(i0, i1, i2, n);
        Triangle(i0, i2, i3, n);
    }
    // Moves the data out, so the builder is finished after this call.
    MeshData Take() { return std::move(data_); }

private:
    MeshData data_;
};

// Makes six separate faces of four vertices, 24 in all, because a corner shared between faces
// could not carry three different normals.
MeshData Box() {
    MeshBuilder b;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            // n points out of the face while u and v are half-edges along it. For axis 0 and sign
            // 1 the centre is (0.5, 0, 0), u runs along z and v along y. Flipping the sign mirrors
            // the corner order, which Triangle then corrects.
            Vector3 n{}, u{}, v{};
            (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
            (axis == 0 ? u.z : axis == 1 ? u.x : u.x) = h;
            (axis == 0 ? v.y : axis == 1 ? v.z : v.y) = h;
            const Vector3 c = n * h;
            b.Quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
    return b.Take();
}

MeshData Flat(bool facesUp) {
    MeshBuilder b;
    const float h = 0.5f;
    if (facesUp) {
        b.Quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, Vector3::Up());
    } else {
        b.Quad({-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}, Vector3::Back());
    }
    return b.Take();
}

// Angle 0 points along +z and a quarter turn along +x. Radius 1 at height 0 doubles as a unit side
// normal.
Vector3 Around(float angle, float radius, float y) {
    return {std::sin(angle) * radius, y, std::cos(angle) * radius};
}

MeshData Cylinder() {
    MeshBuilder b;
    const float r = 0.5f;
    // Each segment adds its own ten vertices: four for the side and three for each cap. Side and
    // caps need different normals at the rim, and the last segment can end at u = 1 instead of
    // wrapping back to 0.
    for (int i = 0; i < kRoundSegments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / kRoundSegments;
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kRoundSegments;
        const Vector3 n0 = Around(a0, 1, 0), n1 = Around(a1, 1, 0);
        const float u0 = static_cast<float>(i) / kRoundSegments;
        const float u1 = static_cast<float>(i + 1) / kRoundSegments;
        const std::uint32_t p0 = b.Vertex(Around(a0, r, -0.5f), n0, {u0, 0});
        const std::uint32_t p1 = b.Vertex(Around(a1, r, -0.5f), n1, {u1, 0});
        const std::uint32_t p2 = b.Vertex(Around(a1, r, 0.5f), n1, {u1, 1});
        const std::uint32_t p3 = b.Vertex(Around(a0, r, 0.5f), n0, {u0, 1});
        // The direction through the middle of the segment serves only to settle the winding; the
        // vertices keep their own normals, so the side shades as round.
        const Vector3 mid = Around((a0 + a1) * 0.5f, 1, 0);
        b.Triangle(p0, p1, p2, mid);
        b.Triangle(p0, p2, p3, mid);
        for (float y : {-0.5f, 0.5f}) {
            const Vector3 n{0, y * 2.0f, 0};
            const std::uint32_t c = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
            const Vector3 e0 = Around(a0, r, y), e1 = Around(a1, r, y);
            // Maps the cap's disc onto the texture square: rim positions from -0.5 to 0.5 become 0
            // to 1, with the centre at 0.5.
            const std::uint32_t q0 = b.Vertex(e0, n, {e0.x + 0.5f, e0.z + 0.5f});
            const std::uint32_t q1 = b.Vertex(e1, n, {e1.x + 0.5f, e1.z + 0.5f});
            b.Triangle(c, q0, q1, n);
        }
    }
    return b.Take();
}

// A sphere of radius 0.5 whose middle band is stretched by `stretch` (a capsule when > 0,
// its total height still one unit).
MeshData RoundBody(float stretch) {
    MeshBuilder b;
    // The rounded ends shrink as the stretch grows. For 0.5 the vertical radius is 0.25 and the
    // offset 0.25, so the top sits at 0.25 + 0.25 = 0.5 and the height stays one unit.
    const float radiusY = (1.0f - stretch) * 0.5f;
    std::vector<std::vector<std::uint32_t>> rows;
    for (int ring = 0; ring <= kSphereRings; ++ring) {
        const float phi = kPi * static_cast<float>(ring) / kSphereRings;  // 0 at the top
        const float ny = std::cos(phi);
        const float nr = std::sin(phi);
        // The middle ring goes with the upper half, so the stretched band lies between it and the
        // ring below.
        const float offset = ring <= kSphereRings / 2 ? stretch * 0.5f : -stretch * 0.5f;
        std::vector<std::uint32_t> row;
        // Runs one past the segment count: the last column repeats the first one's positions with
        // u = 1, so the texture does not run backwards across the seam.
        for (int i = 0; i <= kRoundSegments; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / kRoundSegments;
            const Vector3 n{std::sin(a) * nr, ny, std::cos(a) * nr};
            const Vector3 p{n.x * 0.5f, ny * radiusY + offset, n.z * 0.5f};
            row.push_back(b.Vertex(p, n,
                                   {static_cast<float>(i) / kRoundSegments,
                                    1.0f - static_cast<float>(ring) / kSphereRings}));
        }
        rows.push_back(std::move(row));
    }
    for (std::size_t ring = 0; ring + 1 < rows.size(); ++ring) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kRoundSegments); ++i) {
            const std::uint32_t a = rows[ring][i], c = rows[ring + 1][i + 1];
            const std::uint32_t bb = rows[ring][i + 1], d = rows[ring + 1][i];
            const float phi = kPi * (static_cast<float>(ring) + 0.5f) / kSphereRings;
            const float angle = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / kRoundSegments;
            // The direction through the middle of the patch, used to settle the winding of both
            // triangles.
            const Vector3 out{std::sin(angle) * std::sin(phi), std::cos(phi),
                              std::cos(angle) * std::sin(phi)};
            // All vertices of the first ring sit at the top pole, so this triangle would have no
            // area there; the next line skips the matching one at the bottom pole.
            if (ring != 0) b.Triangle(a, bb, c, out);
            if (ring + 2 != rows.size()) b.Triangle(a, c, d, out);
        }
    }
    return b.Take();
}

}  // namespace

MeshData BuildPrimitiveMesh(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::Box:
            return Box();
        case PrimitiveKind::Cylinder:
            return Cylinder();
        case PrimitiveKind::Sphere:
            return RoundBody(0.0f);
        case PrimitiveKind::Capsule:
            return RoundBody(0.5f);
        case PrimitiveKind::Plane:
            return Flat(true);
        case PrimitiveKind::Quad:
            return Flat(false);
    }
    // Reached only by a value outside the enum, which is drawn as a box.
    return Box();
}

// Gives each triangle three vertices of its own, so flat shading can use one normal per face. A
// mesh of 2 triangles yields 6 vertices with indices 0 to 5, even where the input shares corners.
MeshData BuildTriangleMesh(const TriangleMesh& mesh) {
    MeshData out;
    const std::size_t count = mesh.vertices.size();
    // A normal list of any other length, including an empty one, falls back to face normals.
    const bool smooth = mesh.normals.size() == count;
    // One or two leftover indices at the end do not form a triangle and are ignored.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1],
                            ic = mesh.indices[t + 2];
        // A triangle with an index past the vertex list is dropped whole, and the rest of the mesh
        // is still built.
        if (ia >= count || ib >= count || ic >= count) continue;
        const Vector3 &a = mesh.vertices[ia], &b = mesh.vertices[ib], &c = mesh.vertices[ic];
        const Vector3 face = Vector3::Cross(b - a, c - a).Normalized();
        for (std::uint32_t i : {ia, ib, ic}) {
            const Vector3 n = smooth ? mesh.normals[i].Normalized() : face;
            // Texture coordinates are the local x and z, a projection from above, so vertical
            // walls get stretched texture.
            out.vertices.push_back({mesh.vertices[i], n, {mesh.vertices[i].x, mesh.vertices[i].z}});
            out.indices.push_back(static_cast<std::uint32_t>(out.vertices.size() - 1));
        }
    }
    return out;
}

}  // namespace tess
