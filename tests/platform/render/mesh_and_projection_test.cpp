/*
 * Checks the geometry and matrices the renderer feeds to the GPU, together with the portability of
 * its shader text. Meshes are tested triangle by triangle for winding, size and normals. The
 * projection tests hold the renderer's matrices against the camera's own screen helpers, so
 * drawing and picking agree, and the shadow view is tested for coverage and for stability under
 * small camera moves.
 */
#include <gtest/gtest.h>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/camera_view.h"
#include "platform/render/matrix4.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/scene_lighting.h"
#include "platform/render/shader_sources.h"

namespace tess {
namespace {

TEST(PrimitiveMeshes, EveryTriangleFacesOutwardAndFitsTheUnitBox) {
    const PrimitiveKind kinds[] = {PrimitiveKind::Box,    PrimitiveKind::Cylinder,
                                   PrimitiveKind::Sphere, PrimitiveKind::Capsule,
                                   PrimitiveKind::Plane,  PrimitiveKind::Quad};
    for (PrimitiveKind kind : kinds) {
        const MeshData mesh = BuildPrimitiveMesh(kind);
        ASSERT_GT(mesh.TriangleCount(), 0u);
        for (const MeshVertex& v : mesh.vertices) {
            EXPECT_LE(std::abs(v.position.x), 0.5f + 1e-5f);
            EXPECT_LE(std::abs(v.position.y), 0.5f + 1e-5f);
            EXPECT_LE(std::abs(v.position.z), 0.5f + 1e-5f);
            EXPECT_NEAR(v.normal.Magnitude(), 1.0f, 1e-4f);
        }
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            const MeshVertex& a = mesh.vertices[mesh.indices[t]];
            const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
            const MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
            // The cross product of two edges gives the side the winding faces. It must not point
            // against the summed vertex normals, or back-face culling would hide the triangle from
            // outside.
            const Vector3 face = Vector3::Cross(b.position - a.position, c.position - a.position);
            // A triangle with almost no area has no meaningful direction, so its winding is not
            // judged.
            if (face.SqrMagnitude() < 1e-12f) continue;
            EXPECT_GE(Vector3::Dot(face, a.normal + b.normal + c.normal), 0.0f)
                << EnumNames<PrimitiveKind>::Names[static_cast<std::size_t>(kind)] << " triangle "
                << t / 3;
        }
    }
}

TEST(PrimitiveMeshes, ContentMeshDropsBrokenTrianglesAndFlatShadesWithoutNormals) {
    TriangleMesh source;
    source.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // For the first triangle the edges are (0,0,1) and (1,0,0), whose cross product is (0,1,0).
    // That is why every normal below is expected to point up.
    source.indices = {0, 2, 1, 0, 1, 7};  // the second triangle points past the vertices
    const MeshData mesh = BuildTriangleMesh(source);
    ASSERT_EQ(mesh.TriangleCount(), 1u);
    for (const MeshVertex& v : mesh.vertices) EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f);
}

TEST(Projection, RendererMatricesAgreeWithTheCameraHelpers) {
    EngineContext context;
    GameObject& object = context.CreateObject("Cam");
    object.GetTransform().SetPosition({3, 2, -5});
    object.GetTransform().SetRotation(Quaternion::Euler(15, 40, 0));
    Camera& camera = object.AddComponent<Camera>();
    camera.pixelSize = {1280, 720};
    const CameraMatrices m = MatricesOf(camera, camera.Aspect());
    const Vector3 points[] = {{3, 2, 10}, {8, 0, 4}, {-1, 5, 20}};
    for (const Vector3& p : points) {
        const Vector3 screen = camera.WorldToScreenPoint(p);
        // A point behind the camera would project mirrored, so the comparison is only meaningful
        // for positive depth.
        ASSERT_GT(screen.z, 0.0f);
        const Vector3 ndc = m.viewProjection.MultiplyPoint(p);
        // Maps the -1 to 1 range onto pixels: 0 becomes 640 of 1280. Neither axis is flipped,
        // since both sides count from the bottom left.
        EXPECT_NEAR((ndc.x + 1) * 0.5f * 1280, screen.x, 0.05f);
        EXPECT_NEAR((ndc.y + 1) * 0.5f * 720, screen.y, 0.05f);
    }
}

TEST(Projection, DepthRunsFromNearToFarAndInverseUndoes) {
    const Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.5f, 200);
    // Camera space looks along +z, and depth follows the OpenGL range: -1 at the near plane, 1 at
    // the far plane.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.5f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 200}).z, 1.0f, 1e-4f);
    // Including a perspective matrix makes the bottom row differ from 0, 0, 0, 1, so an inverse
    // that only handles rotation, scale and translation would not pass.
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4}) * p;
    const Matrix4x4 identity = m * m.Inverse();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(identity.At(r, c), r == c ? 1.0f : 0.0f, 1e-4f);
    }
}

TEST(ShadowView, CoversTheFocusAndMovesInWholeTexels) {
    const Vector3 sun = (Quaternion::Euler(50, -30, 0) * Vector3::Forward()).Normalized();
    const Matrix4x4 a = FitShadowView({100, 0, 50}, sun, 90, 2048);
    const Vector3 centre = a.MultiplyPoint({100, 0, 50});
    // The focus need not land exactly on the middle, because the view is shifted to whole texels.
    // One texel is 2 / 2048, about 0.001 in these units, well within the tolerance.
    EXPECT_LT(std::abs(centre.x), 0.01f);
    EXPECT_LT(std::abs(centre.y), 0.01f);
    EXPECT_GT(centre.z, -1.0f);
    EXPECT_LT(centre.z, 1.0f);
    // A tiny camera move leaves the shadow map's texels where they were.
    const Matrix4x4 b = FitShadowView({100.01f, 0, 50}, sun, 90, 2048);
    const Vector3 probe{120, 3, 70};
    // Exact equality is intended: both views must snap to the same texel grid, since even a small
    // drift would make shadow edges shimmer as the camera moves. Depth is not compared.
    EXPECT_EQ(a.MultiplyPoint(probe).x, b.MultiplyPoint(probe).x);
    EXPECT_EQ(a.MultiplyPoint(probe).y, b.MultiplyPoint(probe).y);
}

TEST(Shaders, StayWithinTheSubsetBothDialectsCompile) {
    const ShaderSource* shaders[] = {&LitShader(), &ShadowShader(), &SkyShader(), &ParticleShader(),
                                     &RibbonShader()};
    for (const ShaderSource* s : shaders) {
        EXPECT_EQ(FirstNonPortableToken(s->vertex), "") << s->name << " vertex";
        EXPECT_EQ(FirstNonPortableToken(s->fragment), "") << s->name << " fragment";
    }
    // A result of 0 from rfind with start 0 means the text begins with the directive. GLSL
    // requires the version ahead of everything else, so nothing may be put before it.
    EXPECT_EQ(ShaderPrefix(ShaderDialect::Es300).rfind("#version 300 es", 0), 0u);
    EXPECT_EQ(ShaderPrefix(ShaderDialect::Desktop330).rfind("#version 330 core", 0), 0u);
}

}  // namespace
}  // namespace tess
