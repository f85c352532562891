/*
 * Draws small scenes through the real renderer in an off-screen GL context and checks the pixels,
 * the frame's counters and the render textures. ShaderCompile builds the shader sources once per
 * dialect. GlRender gives each test its own window, renderer, engine context and camera; a test
 * places boxes, calls Draw and then inspects the image or LastFrame, which describes the latest
 * frame only.
 */
#include <gtest/gtest.h>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/window/sdl_gl_window.h"

namespace tess {
namespace {

// A real GL context without a display (SDL's off-screen driver over EGL, Mesa); the tests
// skip, saying so, where none can be made.
std::unique_ptr<SdlGlWindow> OffscreenContext(bool es, std::string& error) {
    WindowOptions options;
    options.offscreen = true;
    options.glEs = es;
    // The same size as the fixture's kWidth and kHeight, so the frame that is drawn and read back
    // fills the window exactly.
    options.width = 160;
    options.height = 90;
    options.vsync = false;
    return SdlGlWindow::Open(options, error);
}

class ShaderCompile : public ::testing::TestWithParam<ShaderDialect> {};

TEST_P(ShaderCompile, EveryShaderBuildsAndLinks) {
    const bool es = GetParam() == ShaderDialect::Es300;
    std::string error;
    // Must outlive the programs built below, since they need a current GL context both to compile
    // and to be deleted.
    auto context = OffscreenContext(es, error);
    if (!context)
        GTEST_SKIP() << "no " << (es ? "GL ES 3.0" : "GL 3.3 core") << " context here: " << error;
    for (const ShaderSource* s :
         {&LitShader(), &ShadowShader(), &SkyShader(), &ParticleShader(), &RibbonShader()}) {
        GlProgram program(*s, GetParam());
        // EXPECT rather than ASSERT, so one broken shader does not keep the rest from being
        // checked.
        EXPECT_TRUE(program.Valid()) << program.Error();
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, ShaderCompile,
                         ::testing::Values(ShaderDialect::Desktop330, ShaderDialect::Es300),
                         [](const auto& info) {
                             // The test name suffix may hold only letters, digits and underscores,
                             // hence no dots or spaces.
                             return info.param == ShaderDialect::Es300 ? "Es300" : "Desktop330";
                         });

class GlRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = OffscreenContext(false, error);
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests use
        // window, renderer and camera without null checks.
        if (!window) GTEST_SKIP() << "no GL 3.3 core context here: " << error;
        renderer = std::make_unique<Renderer>();
        ASSERT_TRUE(renderer->Ready()) << renderer->Error();
        GameObject& eye = context.CreateObject("Eye");
        camera = &eye.AddComponent<Camera>();
    }
    MeshRenderer& Box(const char* name, Vector3 at, Color colour, int layer = 0) {
        GameObject& object = context.CreateObject(name);
        object.GetTransform().SetPosition(at);
        object.SetLayer(layer);
        MeshRenderer& r = object.AddComponent<MeshRenderer>();
        r.baseColor = colour;
        r.material = "Unlit test";
        return r;
    }
    Image Draw() {
        renderer->RenderFrame(context, kWidth, kHeight);
        return renderer->ReadScreen(kWidth, kHeight);
    }
    // Four bytes per pixel, with row 0 at the top of the picture. For x 80 and y 45 in a 160 wide
    // image the offset is (45 * 160 + 80) * 4 = 29120. The pointer reaches into the image, which
    // must stay alive while it is read.
    static const std::uint8_t* Pixel(const Image& image, int x, int y) {
        return &image.pixels[static_cast<std::size_t>((y * image.width + x) * 4)];
    }

    static constexpr int kWidth = 160, kHeight = 90;
    EngineContext context;
    // Members are destroyed in reverse order, so the renderer goes while the window's GL context
    // still exists. Keep the window declared before it.
    std::unique_ptr<SdlGlWindow> window;
    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
};

TEST_F(GlRender, DrawsSkyAndARedBoxInOneInstancedBatch) {
    for (int i = 0; i < 3; ++i)
        Box("Box", {static_cast<float>(i - 1) * 0.4f, 0, 5}, {0.9f, 0.1f, 0.1f, 1});
    const Image image = Draw();
    const std::uint8_t* middle = Pixel(image, kWidth / 2, kHeight / 2);
    // Comparing channels instead of exact colours leaves room for shading; the margin of 40 is out
    // of 255.
    EXPECT_GT(middle[0], middle[2] + 40) << "the box is not red";
    const std::uint8_t* top = Pixel(image, kWidth / 2, 2);
    EXPECT_GT(top[2], top[0]) << "the sky is not blue";
    // Sky, one batch for the boxes, and one shadow batch.
    EXPECT_EQ(renderer->LastFrame().instances, 3u);
    EXPECT_EQ(renderer->LastFrame().drawCalls, 3u);
}

TEST_F(GlRender, LayerDistanceHidesFarPiecesOfThatLayerOnly) {
    Box("Near", {0, 0, 5}, {1, 0, 0, 1}, 14);
    Box("Far", {0, 0, 40}, {1, 0, 0, 1}, 14);
    Box("Building", {2, 0, 40}, {1, 0, 0, 1}, 0);
    // Far and Building are equally deep at 40, but only layer 14 has the limit of 20. Near at 5
    // and Building on layer 0 remain, which makes 2 instances.
    camera->layerCullDistances[14] = 20.0f;
    Draw();
    EXPECT_EQ(renderer->LastFrame().instances, 2u);
}

TEST_F(GlRender, TheLowestQualityDrawsNoShadowsAndNotAsFar) {
    Box("Near", {0, 0, 5}, {1, 0, 0, 1});
    Box("Far", {0, 0, 600}, {1, 0, 0, 1});
    struct Case {
        int level;
        std::size_t instances;
        bool shadows;
    };
    // The box at 600 is dropped at level 0 only. Level 2 comes after level 0 to show that distance
    // and shadows return when the quality is raised again.
    for (const Case c : {Case{5, 2, true}, Case{0, 1, false}, Case{2, 2, true}}) {
        SCOPED_TRACE(c.level);
        renderer->SetQuality(RenderQualityFor(c.level));
        Draw();
        EXPECT_EQ(renderer->LastFrame().instances, c.instances);
        EXPECT_EQ(renderer->LastFrame().shadowDrawCalls > 0, c.shadows);
    }
}

TEST_F(GlRender, CameraWithATargetTextureDrawsIntoIt) {
    Box("Box", {0, 0, 5}, {0, 1, 0, 1});
    RenderTexture texture(64, 32);
    camera->targetTexture = &texture;
    Draw();
    EXPECT_NE(texture.NativeTexture(), 0u);
    // The camera takes its pixel size from the target, not from the 160 by 90 passed to
    // RenderFrame.
    EXPECT_EQ(camera->pixelSize, (Vector2{64, 32}));
    texture.Resize(32, 32);
    EXPECT_EQ(texture.NativeTexture(), 0u);  // rebuilt at the next frame
    Draw();
    EXPECT_NE(texture.NativeTexture(), 0u);
    // The texture is a local and dies before the camera, which lives in the fixture's context;
    // clearing the pointer keeps it from dangling.
    camera->targetTexture = nullptr;
}

}  // namespace
}  // namespace tess
