/*
 * Draws the widget model with real OpenGL in a hidden 640x360 window, reads the pixels back and
 * counts them by colour. SetUp builds the window, then the scene renderer, then the UI renderer,
 * and skips the test where no display or window can be had. DrawFrame renders the scene first and
 * the UI over it, so the counts include the sky as well as the widgets.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/png_writer.h"
#include "platform/render/renderer.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_renderer.h"
#include "platform/window/sdl_gl_window.h"
#include "ui_test_support.h"

namespace tess {
namespace {

struct Counts {
    int red = 0, green = 0, blue = 0, white = 0;
};

// Walks four bytes per pixel and ignores the fourth. A channel is high above 180 and low below 80,
// so blended glyph edges such as (128, 0, 0) count as nothing and no pixel counts twice.
Counts CountColours(const Image& image) {
    Counts c;
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const int r = image.pixels[i], g = image.pixels[i + 1], b = image.pixels[i + 2];
        if (r > 180 && g < 80 && b < 80) ++c.red;
        if (g > 180 && r < 80 && b < 80) ++c.green;
        if (b > 180 && r < 80 && g < 80) ++c.blue;
        if (r > 180 && g > 180 && b > 180) ++c.white;
    }
    return c;
}

// The ImGui path in a real (hidden) window: the widget model drawn over a cleared frame.
class UiRendererXvfb : public UiFixture {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // A skip or failed assertion leaves SetUp at once with the later pointers still null; the
        // test body then does not run.
        if (!display || !*display) GTEST_SKIP() << "no X display: Xvfb did not start";
        std::string error;
        WindowOptions options;
        options.title = "UI test";
        options.width = 640;
        options.height = 360;
        options.vsync = false;
        options.resizable = false;
        options.hidden = true;
        window = SdlGlWindow::Open(options, error);
        if (!window) GTEST_SKIP() << "no OpenGL window here: " << error;
        renderer = std::make_unique<Renderer>();
        ASSERT_TRUE(renderer->Ready()) << renderer->Error();
        uiRenderer = std::make_unique<UiRenderer>(window->Native(), window->GlContext());
        Camera& camera = context.CreateObject("Camera").AddComponent<Camera>();
        camera.pixelSize = {640, 360};
    }

    Image DrawFrame() {
        int w = 0, h = 0;
        window->DrawableSize(w, h);
        renderer->RenderFrame(context, w, h);
        uiRenderer->Draw(context, w, h);
        Image image = renderer->ReadScreen(w, h);
        // With TESS_UI_DUMP set to "out", successive frames are written as out0.png, out1.png and
        // so on.
        if (const char* dump = std::getenv("TESS_UI_DUMP"))
            WritePng(std::string(dump) + std::to_string(frame_++) + ".png", image);
        return image;
    }

    // Members are destroyed in reverse order, so both renderers go before the window that owns
    // their GL context.
    std::unique_ptr<SdlGlWindow> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiRenderer> uiRenderer;
    int frame_ = 0;
};

TEST_F(UiRendererXvfb, DrawsRichTextInItsColoursNeverAsRawTags) {
    GameObject& canvas = MakeCanvas("Hud");
    Text& line = Make<Text>("Feed", canvas, {0.5f, 0.5f}, {1200, 200});
    line.fontSize = 80.0f;
    line.SetText("<color=#ff0000>RED</color> <color=#00ff00>GRN</color>");
    Make<UiImage>("Panel", canvas, {0, 0}, {100, 100}).color = {0, 0, 1, 1};

    const Counts rich = CountColours(DrawFrame());
    EXPECT_GT(rich.red, 200);
    EXPECT_GT(rich.green, 200);
    // The blue square should cover 50 x 50 = 2500 pixels; the bound is 90 percent of that, 2250.
    EXPECT_GT(rich.blue, 100 * 100 / 4 * 9 / 10);  // 100 units at 640x360 are 50 pixels square

    // The same markup as plain text shows the tags in the label's white, and no colour.
    line.richText = false;
    const Counts raw = CountColours(DrawFrame());
    EXPECT_LT(raw.red, 10);
    EXPECT_LT(raw.green, 10);
    // rich.white is the sky's share, so the plain label must add more white than the red word
    // alone covered.
    EXPECT_GT(raw.white, rich.white + rich.red);  // the sky has some white of its own
    // The UI laid out on the window's pixels.
    EXPECT_EQ(ui->ScreenSize(), (Vector2{640, 360}));
}

}  // namespace
}  // namespace tess
