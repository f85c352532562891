/*
 * Checks where widgets end up on screen, which one is under the pointer and what gets drawn. The
 * first two tests call the rect and scale arithmetic directly; the others build a small canvas in
 * the fixture and ask the UI service for screen rects, hits and draw commands. Coordinates grow
 * upwards from the bottom left, so a rect's y is its lower edge and "top" means the larger y.
 * Unless a test changes it, the screen is 1280 by 720.
 */
#include <gtest/gtest.h>

#include "platform/ui/layout_group.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_image.h"
#include "ui_test_support.h"

namespace tess {
namespace {

void ExpectRect(const UiRect& got, const UiRect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

TEST(RectTransformLayout, AnchorsPivotAndSize) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
        UiRect want;
    };
    const UiRect parent{100, 50, 400, 200};
    // The anchors pick a spot or span in the parent, position shifts the pivot from there, and
    // sizeDelta is added to the span. Top-left: the pivot is at 100 + 10, 250 - 5, and the rect
    // hangs 20 below it, so y is 225. Stretched: the width is 400 - 20 = 380, centred on 300, so x
    // is 110.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {280, 140, 40, 20}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -5}, {40, 20}, {110, 225, 40, 20}},
        {"bottom-right, pivot right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {40, 20}, {460, 50, 40, 20}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -10},
         {110, 55, 380, 190}},
        {"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {100, 220, 400, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform rect;
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.anchoredPosition = c.position;
        rect.sizeDelta = c.sizeDelta;
        ExpectRect(rect.ComputeRect(parent, 1.0f), c.want);
    }
}

TEST(CanvasScaling, FollowsTheScreenHeightSoTextReadsAlikeAt720pAnd4K) {
    Canvas canvas;
    struct Case {
        Vector2 screen;
        float match;
        float want;
    };
    // Match 1 follows the height over 720, match 0 the width over 1280. Halfway, the two ratios
    // combine by multiplication: 2 and 1 give the square root of 2, not 1.5. A screen of zero
    // width must still give a finite scale.
    const Case cases[] = {
        {{1280, 720}, 1.0f, 1.0f}, {{3840, 2160}, 1.0f, 3.0f}, {{1920, 1080}, 1.0f, 1.5f},
        {{2560, 720}, 1.0f, 1.0f}, {{2560, 720}, 0.0f, 2.0f},  {{2560, 720}, 0.5f, 1.41421f},
        {{0, 720}, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFactor(c.screen), c.want, 1e-4f) << c.screen.x << "x" << c.screen.y;
    }
}

class UiLayoutTest : public UiFixture {};

TEST_F(UiLayoutTest, ScaledCanvasScalesRectsAndFontSizes) {
    GameObject& canvas = MakeCanvas("Hud");
    Text& label = Make<Text>("Label", canvas, {0, 1}, {200, 40}, {20, -20});
    label.SetText("Hi");
    label.fontSize = 20.0f;
    ui->SetScreenSize({3840, 2160});
    // The scale is 2160 / 720 = 3, so the margin of 20 becomes 60 and the 200 by 40 label becomes
    // 600 by 120. The screen size changed after the label was made, so the rect must follow the
    // new one.
    ExpectRect(*ui->ScreenRectOf(label.Object()), {60, 2160 - 60 - 120, 600, 120});
    UiDrawList list;
    ui->BuildDrawList(list);
    // Stops the test here if the list is empty, because the next line indexes it.
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_FLOAT_EQ(list.Commands()[0].fontSize, 60.0f);
}

TEST_F(UiLayoutTest, TopmostWidgetOfTheHighestCanvasTakesThePointer) {
    GameObject& low = MakeCanvas("Low", 0);
    GameObject& high = MakeCanvas("High", 5);
    Make<UiImage>("Back", low, {0.5f, 0.5f}, {300, 300});
    Make<UiImage>("UnderHigh", high, {0.5f, 0.5f}, {100, 100});
    // Created after Back in the same canvas, so it lies above it. Back spans x 490..790, this one
    // 540..740 and UnderHigh 590..690; the points at 640, 720 and 760 therefore each have a
    // different topmost widget.
    UiImage& front = Make<UiImage>("OnTopInLow", low, {0.5f, 0.5f}, {200, 200});
    const Vector2 centre{640, 360};
    // A later canvas with a higher order wins over sibling order in another canvas.
    EXPECT_EQ(ui->ObjectAt(centre)->Name(), "UnderHigh");
    EXPECT_EQ(ui->ObjectAt({640 + 80, 360})->Name(), "OnTopInLow");
    EXPECT_EQ(ui->ObjectAt({640 + 120, 360})->Name(), "Back");
    EXPECT_EQ(ui->ObjectAt({10, 10}), nullptr);
    // Not a raycast target: the pointer passes through it.
    front.raycastTarget = false;
    EXPECT_EQ(ui->ObjectAt({640 + 80, 360})->Name(), "Back");
}

TEST_F(UiLayoutTest, RaycasterOffStillDrawsButIsNotUnderThePointer) {
    GameObject& canvasObject = MakeCanvas("Hud");
    Make<UiImage>("Panel", canvasObject, {0.5f, 0.5f}, {100, 100});
    EXPECT_TRUE(ui->IsPointerOverUi({640, 360}));
    // Turns off hits only: the panel must still give its one draw command below.
    canvasObject.GetComponent<Canvas>()->raycasterEnabled = false;
    EXPECT_FALSE(ui->IsPointerOverUi({640, 360}));
    UiDrawList list;
    ui->BuildDrawList(list);
    EXPECT_EQ(list.Commands().size(), 1u);
    // A disabled canvas neither draws nor takes the pointer; an inactive object likewise.
    canvasObject.GetComponent<Canvas>()->raycasterEnabled = true;
    // The raycaster is back on, so only the disabled canvas can explain the missing hit. Clearing
    // the list makes sure that no command is left from the first build.
    canvasObject.GetComponent<Canvas>()->SetEnabled(false);
    list.Clear();
    ui->BuildDrawList(list);
    EXPECT_TRUE(list.Commands().empty());
    EXPECT_FALSE(ui->IsPointerOverUi({640, 360}));
}

TEST_F(UiLayoutTest, LabelsDoNotBlockThePointerByDefault) {
    GameObject& canvas = MakeCanvas("Hud");
    // The label covers the tested point, so the miss comes from its default setting and not from
    // its place.
    Make<Text>("Ammo", canvas, {0.5f, 0.5f}, {100, 100}).SetText("30");
    EXPECT_FALSE(ui->IsPointerOverUi({640, 360}));
}

TEST_F(UiLayoutTest, SafeAreaPlacesChildrenInsideIt) {
    ui->SetSafeArea({40, 0, 1200, 700});
    GameObject& canvas = MakeCanvas("Hud");
    GameObject& safe = context.CreateObject("Safe", &canvas.GetTransform());
    safe.AddComponent<SafeArea>();
    UiImage& corner = Make<UiImage>("TopRight", safe, {1, 1}, {50, 50});
    // The safe area ends at x 40 + 1200 = 1240 and y 700, and the corner widget's top right lies
    // exactly there.
    ExpectRect(*ui->ScreenRectOf(corner.Object()), {1240 - 50, 700 - 50, 50, 50});
    // A safe area reaching off the screen is kept on it.
    ui->SetSafeArea({-100, -100, 5000, 5000});
    ExpectRect(ui->SafeArea(), {0, 0, 1280, 720});
}

TEST_F(UiLayoutTest, VerticalGroupStacksActiveChildrenFromTheTop) {
    GameObject& canvas = MakeCanvas("Hud");
    GameObject& feed = MakeRect("Feed", canvas, {0, 1}, {300, 200});
    auto& group = feed.AddComponent<VerticalLayoutGroup>();
    group.spacing = 5;
    group.paddingTop = 10;
    GameObject& a = MakeRect("A", feed, {0.5f, 0.5f}, {50, 20});
    GameObject& hidden = MakeRect("Hidden", feed, {0.5f, 0.5f}, {50, 20});
    GameObject& b = MakeRect("B", feed, {0.5f, 0.5f}, {50, 30});
    // An inactive child takes up neither a row nor spacing: B follows A after a single gap of 5.
    hidden.SetActive(false);
    // Feed spans x 0..300, y 520..720.
    ExpectRect(*ui->ScreenRectOf(a), {0, 720 - 10 - 20, 300, 20});
    ExpectRect(*ui->ScreenRectOf(b), {0, 720 - 10 - 20 - 5 - 30, 300, 30});
    // Reversed, the stack grows from the feed's bottom edge at 520: A takes 520..540 and B starts
    // after the gap at 545. The top padding no longer shifts them.
    group.reverseArrangement = true;
    ExpectRect(*ui->ScreenRectOf(a), {0, 520, 300, 20});
    ExpectRect(*ui->ScreenRectOf(b), {0, 545, 300, 30});
}

TEST_F(UiLayoutTest, ScrollViewMovesItsContentAndCutsItToTheViewport) {
    GameObject& canvas = MakeCanvas("Menu");
    ScrollView& view = Make<ScrollView>("List", canvas, {0.5f, 0.5f}, {200, 100});
    GameObject& content = MakeRect("Content", view.Object(), {0, 1}, {200, 0});
    // With the pivot at the top, the content grows downwards from the viewport's top edge as its
    // height is fitted to the rows.
    content.GetComponent<RectTransform>()->pivot = {0, 1};
    auto& group = content.AddComponent<VerticalLayoutGroup>();
    group.fitContent = true;
    // The rows have no width of their own; the group stretches them, which is what lets the
    // pointer hit Row0 below.
    for (int i = 0; i < 10; ++i) MakeRect("Row" + std::to_string(i), content, {0, 0}, {0, 30});
    view.content = content.GetComponent<RectTransform>();
    // The viewport spans y 310..410; 300 units of rows overflow it by 200.
    EXPECT_NEAR(ui->ScreenRectOf(content)->YMax(), 410.0f, 1e-3f);
    EXPECT_NEAR(ui->ScreenRectOf(content)->height, 300.0f, 1e-3f);
    // Position 0 shows the end of the list: the content's bottom meets the viewport's bottom at
    // 310, which puts its top at 610.
    view.SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(ui->ScreenRectOf(content)->y, 310.0f, 1e-3f);
    // Rows laid out outside the viewport are neither hit nor drawn.
    GameObject* row0 = context.Find("Row0");
    // An image gives the row something to draw and to hit; without it the checks outside the
    // viewport would prove nothing.
    row0->AddComponent<UiImage>();
    const Vector2 row0Spot{640, 595};  // row 0 sits at y 580..610 now, above the viewport
    EXPECT_NE(ui->ObjectAt(row0Spot), row0);
    UiDrawList list;
    ui->BuildDrawList(list);
    for (const UiDrawCommand& c : list.Commands())
        EXPECT_FALSE(c.kind == UiDrawCommand::Kind::Rect && c.rect.y == 580.0f);
    // Back at the top, row 0 lies at y 380..410, inside the viewport.
    view.SetVerticalNormalizedPosition(1.0f);
    EXPECT_EQ(ui->ObjectAt({640, 400}), row0);
    // Dragging up scrolls down the list; the position stays within 0..1.
    Tap({640, 330});
    ui->PointerDown(1, {640, 330});
    // The drag covers 100 of the 200 overflowing units, so the position goes from 1 to 0.5. It
    // ends above the viewport's top at 410, yet the whole distance counts because the press began
    // inside.
    ui->PointerMove(1, {640, 430});
    ui->PointerUp(1, {640, 430});
    EXPECT_NEAR(view.VerticalNormalizedPosition(), 0.5f, 1e-4f);
    ui->Scroll({640, 350}, {0, 100});
    EXPECT_FLOAT_EQ(view.VerticalNormalizedPosition(), 1.0f);
    // NaN must be ignored, since once stored it would spread into the content's rects.
    view.SetNormalizedPosition({NAN, NAN});
    EXPECT_FLOAT_EQ(view.VerticalNormalizedPosition(), 1.0f);
}

}  // namespace
}  // namespace tess
