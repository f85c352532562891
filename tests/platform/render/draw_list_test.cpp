/*
 * Checks how scene objects become draw calls, from gathering renderers to choosing fog. The
 * fixture's helpers place renderers in a context, collect them as render items and build a
 * forward-looking view, so a test can run the whole path into batches or make one item by hand and
 * ask only whether it is visible. Water detection works on the same gathered items, while object
 * visibility starts from a camera component. Layer cull distances and fog are plain functions,
 * tested without a scene.
 */
#include "platform/render/draw_list.h"

#include <gtest/gtest.h>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/bone_pose.h"
#include "platform/render/camera.h"
#include "platform/render/camera_view.h"
#include "platform/render/scene_lighting.h"

namespace tess {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own empty context
// and counts only the pieces it placed itself.
class DrawListTest : public ::testing::Test {
protected:
    // Returns the live component, so a test can still change colour, size or mesh after placement;
    // those changes count as long as they come before the item is gathered or made.
    MeshRenderer& Piece(const char* name, PrimitiveKind kind, const char* material, Vector3 at,
                        int layer = 0) {
        GameObject& object = context.CreateObject(name);
        object.GetTransform().SetPosition(at);
        object.SetLayer(layer);
        MeshRenderer& r = object.AddComponent<MeshRenderer>();
        r.primitive = kind;
        r.material = material;
        return r;
    }
    // The matrix cache lives for one call only, so no world matrix from an earlier gather can
    // reach a later one.
    std::vector<RenderItem> Gather() {
        WorldMatrixCache matrices;
        std::vector<RenderItem> items;
        GatherRenderItems(context, matrices, items);
        return items;
    }
    // A camera at the origin looking along +z.
    ViewVolume Forward(float farClip = 1000.0f) {
        ViewVolume view;
        view.eye = {0, 0, 0};
        // The view matrix stands on the right and so applies first: a world point moves into
        // camera space and is then projected.
        view.viewProjection = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.1f, farClip) *
                              Matrix4x4::View({0, 0, 0}, Quaternion::Identity());
        view.farClip = farClip;
        return view;
    }
    EngineContext context;
};

TEST_F(DrawListTest, RepeatedPiecesShareOneBatchWhateverTheirColour) {
    for (int i = 0; i < 50; ++i) {
        // Depths run from 20 to 69 on the view axis, well inside the default far plane of 1000, so
        // culling cannot disturb the counts below.
        MeshRenderer& r = Piece("Building", PrimitiveKind::Box, "Building", {0, 0, 20.0f + i});
        r.baseColor = {static_cast<float>(i) / 50.0f, 0.5f, 0.5f, 1};
    }
    Piece("Tree", PrimitiveKind::Cylinder, "Bark", {0, 0, 30});
    Piece("Crown", PrimitiveKind::Sphere, "Foliage", {0, 0, 30});
    Piece("Glass", PrimitiveKind::Box, "Glass", {0, 0, 40});
    MeshRenderer& water = Piece("Water", PrimitiveKind::Plane, "WaterPerformant", {0, -1, 30});
    water.castShadows = false;
    DrawList list;
    SelectVisible(Gather(), Forward(), list);
    // 50 buildings plus tree, crown, glass and water make 54 instances. The glass is a box like
    // the buildings but differs in material, which gives it a batch of its own and brings the
    // total to five.
    EXPECT_EQ(list.instanceCount, 54u);
    ASSERT_EQ(list.batches.size(), 5u);
    const BatchKey buildings{PrimitiveKind::Box, nullptr, "Building", true};
    ASSERT_TRUE(list.batches.count(buildings));
    const DrawBatch& batch = list.batches.at(buildings);
    EXPECT_EQ(batch.instances.size(), 50u);
    // Building 10 was given red 10 / 50 = 0.2, so this also needs the batch to keep the order in
    // which the pieces were created.
    EXPECT_FLOAT_EQ(batch.instances[10].color.r, 0.2f);  // colour travels per instance
}

TEST_F(DrawListTest, ContentMeshesBatchByTheirMesh) {
    auto shared = std::make_shared<TriangleMesh>();
    shared->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    shared->indices = {0, 1, 2};
    Piece("A", PrimitiveKind::Box, "Default", {0, 0, 10}).mesh = shared;
    Piece("B", PrimitiveKind::Box, "Default", {1, 0, 10}).mesh = shared;
    // Same primitive and material as A and B but no content mesh, so it must land in a second
    // batch.
    Piece("C", PrimitiveKind::Box, "Default", {2, 0, 10});
    DrawList list;
    SelectVisible(Gather(), Forward(), list);
    ASSERT_EQ(list.batches.size(), 2u);
    // The key identifies a content mesh by its address; two meshes with equal vertices would be
    // different keys.
    const BatchKey meshKey{PrimitiveKind::Box, shared.get(), "Default", true};
    ASSERT_TRUE(list.batches.count(meshKey));
    EXPECT_EQ(list.batches.at(meshKey).instances.size(), 2u);
    EXPECT_EQ(list.batches.at(meshKey).mesh, shared);
}

TEST_F(DrawListTest, InactiveAndDisabledRenderersAreNotDrawn) {
    Piece("Shown", PrimitiveKind::Box, "Default", {0, 0, 10});
    Piece("Off", PrimitiveKind::Box, "Default", {0, 0, 10}).SetEnabled(false);
    Piece("Hidden", PrimitiveKind::Box, "Default", {0, 0, 10}).Object().SetActive(false);
    // Only gathering runs here, so the two renderers must be dropped before any view is
    // considered.
    EXPECT_EQ(Gather().size(), 1u);
}

TEST(CullDistance, LayerDistanceAppliesOnlyWhenSetAndNearerThanFar) {
    // Value-initialised to zero, which means no distance is set for a layer. Layer 9 asks for more
    // than the far distance and gets 1000, a negative distance counts as unset, and layers -1 and
    // 32 lie outside the 32 entries and must not be used as an index.
    std::array<float, 32> distances{};
    distances[8] = 50.0f;
    distances[9] = 5000.0f;
    distances[10] = -3.0f;
    const struct {
        int layer;
        float expected;
    } cases[] = {{0, 1000.0f},  {8, 50.0f},    {9, 1000.0f},
                 {10, 1000.0f}, {-1, 1000.0f}, {32, 1000.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(CullDistanceFor(distances, c.layer, 1000.0f), c.expected)
            << "layer " << c.layer;
    }
}

TEST_F(DrawListTest, ViewSelectsByMaskDistanceAndFrustum) {
    const struct {
        const char* name;
        Vector3 at;
        int layer;
        bool drawn;
    } cases[] = {
        {"ahead", {0, 0, 30}, 0, true},
        {"behind", {0, 0, -30}, 0, false},
        {"far left", {-200, 0, 30}, 0, false},
        {"props near", {0, 0, 40}, 14, true},
        {"props past their distance", {0, 0, 80}, 14, false},
        {"masked out layer", {0, 0, 30}, 5, false},
        {"past the far plane", {0, 0, 1200}, 0, false},
    };
    // At 30 m deep the view reaches about 30 * tan(30°) * 16 / 9 = 31 m to each side, so x = -200
    // is far outside. Layer 14 is cut at 60 m, between the props at 40 and at 80.
    ViewVolume view = Forward();
    view.layerCullDistances[14] = 60.0f;
    view.cullingMask = ~(1u << 5);
    for (const auto& c : cases) {
        MeshRenderer& r = Piece(c.name, PrimitiveKind::Box, "Default", c.at, c.layer);
        // Built straight from the piece rather than gathered, so pieces from earlier cases stay
        // out of the result.
        const RenderItem item = MakeRenderItem(r, Matrix4x4::Translation(c.at));
        EXPECT_EQ(IsVisible(item, view), c.drawn) << c.name;
    }
}

TEST_F(DrawListTest, BigPiecesStayVisibleWhileAnyPartIsInRange) {
    // A 1 km ground slab centred far away still reaches the camera.
    MeshRenderer& ground = Piece("Ground", PrimitiveKind::Box, "Grass", {0, -1, 600});
    // The slab spans z = 100 to 1100. Its near edge lies inside the 150 m far plane although its
    // centre at 600 does not, so a test on the centre alone would drop it.
    ground.size = {1000, 1, 1000};
    const RenderItem item = MakeRenderItem(ground, Matrix4x4::Translation({0, -1, 600}));
    ViewVolume view = Forward(150.0f);
    EXPECT_TRUE(IsVisible(item, view));
}

TEST_F(DrawListTest, RendererCentreAndSizeScaleTheUnitShape) {
    MeshRenderer& r = Piece("Limb", PrimitiveKind::Box, "Default", {1, 2, 3});
    r.center = {0, -0.15f, 0};
    r.size = {0.1f, 0.3f, 0.1f};
    const RenderItem item = MakeRenderItem(r, Matrix4x4::Translation({1, 2, 3}));
    // The unit shape is scaled, then offset: the top is 2 - 0.15 + 0.5 * 0.3 = 2.0 and the bottom
    // 2 - 0.15 - 0.15 = 1.7, with the bounds centre halfway at 1.85.
    const Vector3 top = item.model.MultiplyPoint3x4({0, 0.5f, 0});
    const Vector3 bottom = item.model.MultiplyPoint3x4({0, -0.5f, 0});
    EXPECT_NEAR(top.y, 2.0f, 1e-5f);
    EXPECT_NEAR(bottom.y, 1.7f, 1e-5f);
    EXPECT_NEAR(item.boundsCenter.y, 1.85f, 1e-5f);
}

TEST_F(DrawListTest, CameraUnderAWaterSurfaceIsUnderWater) {
    MeshRenderer& surface = Piece("Surface", PrimitiveKind::Plane, "WaterBeautiful", {10, 0, 10});
    // Covers x and z from 0 to 20 at height 0, so the case at x = 40 is below the surface level
    // but beside the water.
    surface.size = {20, 1, 20};
    // A plane of the same size with another material: the last case is right below it and must
    // still count as dry.
    Piece("Road", PrimitiveKind::Plane, "Asphalt", {100, 0, 100}).size = {20, 1, 20};
    const std::vector<RenderItem> items = Gather();
    const struct {
        Vector3 at;
        bool under;
    } cases[] = {{{10, -1, 10}, true},
                 {{10, 1, 10}, false},
                 {{40, -1, 10}, false},
                 {{10, -30, 10}, false},  // below the default volume depth
                 {{100, -1, 100}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsUnderWater(items, c.at), c.under) << c.at.x << "," << c.at.y;
}

TEST_F(DrawListTest, ObjectIsVisibleToACameraThroughAnyOfItsRenderers) {
    GameObject& eye = context.CreateObject("Eye");
    Camera& camera = eye.AddComponent<Camera>();
    GameObject& ahead = context.CreateObject("Ahead");
    ahead.GetTransform().SetPosition({0, 0, 20});
    // The renderer sits on a child, while the object asked about has none itself, so the check has
    // to search the hierarchy.
    GameObject& body = context.CreateObject("Body", &ahead.GetTransform());
    body.AddComponent<MeshRenderer>();
    GameObject& behind = context.CreateObject("Behind");
    behind.GetTransform().SetPosition({0, 0, -20});
    behind.AddComponent<MeshRenderer>();
    GameObject& bare = context.CreateObject("Bare");
    bare.GetTransform().SetPosition({0, 0, 20});
    EXPECT_TRUE(IsVisibleTo(camera, ahead));
    EXPECT_FALSE(IsVisibleTo(camera, behind));
    EXPECT_FALSE(IsVisibleTo(camera, bare));  // nothing to draw
    // A zero mask excludes every layer. It is restored before the camera is disabled, so the last
    // check fails for the disabled camera alone.
    camera.cullingMask = 0;
    EXPECT_FALSE(IsVisibleTo(camera, ahead));
    camera.cullingMask = ~0u;
    camera.SetEnabled(false);
    EXPECT_FALSE(IsVisibleTo(camera, ahead));
}

TEST(FogState, CameraSettingAndWaterChooseTheFog) {
    SceneLook look;
    look.fogDensity = 0.002f;
    look.underwaterFogDensity = 0.1f;
    EXPECT_FLOAT_EQ(FogFor(look, true, false).density, 0.002f);
    EXPECT_FLOAT_EQ(FogFor(look, false, false).density, 0.0f);
    EXPECT_FLOAT_EQ(FogFor(look, false, true).density, 0.1f);  // water fogs every camera
    // With both flags set the underwater colour wins over the scene's.
    EXPECT_EQ(FogFor(look, true, true).color, look.underwaterFogColor);
    // The scene's own switch also has to be on: a camera that allows fog gets none once the look
    // turns it off.
    look.fog = false;
    EXPECT_FLOAT_EQ(FogFor(look, true, false).density, 0.0f);
}

}  // namespace
}  // namespace tess
