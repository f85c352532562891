/*
 * Checks the draw commands that a UiShapes widget adds for its polygons, lines and frame. The
 * fixture makes one 200x100 widget in the middle of the canvas; a test adds shapes to it, builds a
 * fresh draw list and compares the commands' order, coordinates and thickness.
 */
#include "platform/ui/ui_shapes.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/ui/ui_draw_list.h"
#include "ui_test_support.h"

namespace tess {
namespace {

using Kind = UiDrawCommand::Kind;

class UiShapesTest : public UiFixture {
protected:
    UiShapesTest()
        : canvas(MakeCanvas("Canvas")),
          shapes(Make<UiShapes>("Map", canvas, {0.5f, 0.5f}, {200, 100})) {
        shapes.color = {0, 0, 0, 0.5f};
    }

    // Builds a new list and returns a copy of its commands, so successive calls in a test don't
    // add up.
    std::vector<UiDrawCommand> Draw() {
        UiDrawList list;
        ui->BuildDrawList(list);
        return list.Commands();
    }

    // Declared before shapes, whose initialiser uses it as the parent.
    GameObject& canvas;
    UiShapes& shapes;
};

TEST_F(UiShapesTest, ShapesArePlacedFromTheCentreInsideTheirClip) {
    shapes.AddPolygon({{0, 0}, {10, 0}, {10, 20}}, {1, 0, 0, 1});
    shapes.AddLine({-5, -5}, {5, 40}, {0, 1, 0, 1}, 3.0f);
    const std::vector<UiDrawCommand> c = Draw();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].kind, Kind::Rect);
    EXPECT_EQ(c[1].kind, Kind::PushClip);
    // The clip is the widget's own rectangle: 640 - 200 / 2 = 540.
    EXPECT_EQ(c[1].rect.x, 540.0f);
    EXPECT_EQ(c[1].rect.width, 200.0f);
    EXPECT_EQ(c[2].kind, Kind::Polygon);
    EXPECT_EQ(c[2].points, (std::vector<Vector2>{{640, 360}, {650, 360}, {650, 380}}));
    EXPECT_EQ(c[2].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(c[3].kind, Kind::Line);
    EXPECT_EQ(c[3].points, (std::vector<Vector2>{{635, 355}, {645, 400}}));
    EXPECT_EQ(c[3].thickness, 3.0f);
    EXPECT_EQ(c[4].kind, Kind::PopClip);
}

TEST_F(UiShapesTest, AFrameIsDrawnOverTheShapesOutsideTheClip) {
    shapes.frameColor = {1, 1, 1, 1};
    shapes.frameThickness = 2.0f;
    shapes.AddLine({0, 0}, {10, 0}, {1, 1, 1, 1}, 2.0f);
    const std::vector<UiDrawCommand> c = Draw();
    // Background, clip start, line, clip end and, last, the frame.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[3].kind, Kind::PopClip);
    EXPECT_EQ(c[4].kind, Kind::Frame);
    EXPECT_EQ(c[4].thickness, 2.0f);
}

TEST_F(UiShapesTest, ShapesFollowTheCanvasScale) {
    ui->SetScreenSize({2560.0f, 1440.0f});
    shapes.AddLine({0, 0}, {10, 0}, {1, 1, 1, 1}, 2.0f);
    const std::vector<UiDrawCommand> c = Draw();
    ASSERT_EQ(c.size(), 4u);
    // Twice the screen size gives a scale of 2: the centre moves to {1280, 720}, 10 units become
    // 20 pixels and thickness 2 becomes 4.
    EXPECT_EQ(c[2].points, (std::vector<Vector2>{{1280, 720}, {1300, 720}}));
    EXPECT_EQ(c[2].thickness, 4.0f);
}

TEST_F(UiShapesTest, DegenerateShapesDrawNothingAndClearEmpties) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Four shapes that must be dropped: two points only, a NaN coordinate, zero alpha and zero
    // thickness.
    shapes.AddPolygon({{0, 0}, {10, 0}}, {1, 1, 1, 1});
    shapes.AddPolygon({{0, 0}, {nan, 0}, {10, 10}}, {1, 1, 1, 1});
    shapes.AddPolygon({{0, 0}, {10, 0}, {10, 10}}, {1, 1, 1, 0});
    shapes.AddLine({0, 0}, {10, 0}, {1, 1, 1, 1}, 0.0f);
    std::vector<UiDrawCommand> c = Draw();
    ASSERT_EQ(c.size(), 3u);  // background and clip only
    shapes.AddPolygon({{0, 0}, {10, 0}, {10, 10}}, {1, 1, 1, 1});
    EXPECT_EQ(Draw().size(), 4u);
    shapes.Clear();
    EXPECT_EQ(Draw().size(), 3u);
}

}  // namespace
}  // namespace tess
