/*
 * Walks a menu of four buttons with an injected controller and checks which one is selected and
 * clicked. A ControllerBtns on the panel supplies the targets, ControllerIput keeps the selection
 * in ActiveTarget, and injected stick and button states act on it as frames run. Walkable has to
 * come first, because there are no targets until the panel has collected them. A stick value stays
 * in force until the next Stick call, so a push lasts across frames.
 */
#include "camera_input_hud/controller_menu.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/input/controller.h"
#include "platform/input/input_service.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_test_support.h"

namespace tess {
namespace {

// A menu of three buttons in a row and one below the middle, walked with a controller.
class ControllerMenu : public UiFixture {
protected:
    ControllerMenu() {
        // The context owns the service and the test keeps a plain pointer to it. The controller is
        // added before the first frame runs.
        input = &context.AddService(std::make_unique<InputService>(context));
        input->InjectControllerAdded(1);
        GameObject& canvas = MakeCanvas("Canvas");
        panel = &canvas;
        left = &Make<Button>("Left", canvas, {0.5f, 0.5f}, {100, 40}, {-200, 0});
        middle = &Make<Button>("Middle", canvas, {0.5f, 0.5f}, {100, 40}, {0, 0});
        right = &Make<Button>("Right", canvas, {0.5f, 0.5f}, {100, 40}, {200, 0});
        below = &Make<Button>("Below", canvas, {0.5f, 0.5f}, {100, 40}, {0, -120});
        middle->onClick.AddListener([this](const UiValue&) { ++middleClicks; });
        GameObject& menuObject = context.CreateObject("ControllerMenu");
        menu = &menuObject.AddComponent<ControllerIput>();
        GameObject& frame = MakeRect("Highlight", canvas, {0.5f, 0.5f}, {10, 10});
        frame.AddComponent<UiImage>();
        menu->SelectHighlight.emplace_back(&frame);
    }
    ControllerBtns& Walkable() {
        ControllerBtns& btns = panel->AddComponent<ControllerBtns>();
        Seconds(0.6);  // a panel collects its targets half a second after it is shown
        return btns;
    }
    // Rounds to whole frames of 0.02 s, so 0.6 s is 30 frames.
    void Seconds(double s) { context.RunFrames(static_cast<int>(s / 0.02 + 0.5)); }
    void Stick(float x, float y) {
        input->InjectControllerAxis(1, ControllerAxis::LeftX, x);
        input->InjectControllerAxis(1, ControllerAxis::LeftY, y);
    }
    // Press and release each get a frame of their own, so the menu sees both edges and the next
    // call counts as a new press.
    void Confirm() {
        input->InjectControllerButton(1, ControllerButton::South, true);
        context.RunFrames(1);
        input->InjectControllerButton(1, ControllerButton::South, false);
        context.RunFrames(1);
    }
    const GameObject* Selected() const { return menu->ActiveTarget.Get(); }

    InputService* input = nullptr;
    GameObject* panel = nullptr;
    Button *left = nullptr, *middle = nullptr, *right = nullptr, *below = nullptr;
    ControllerIput* menu = nullptr;
    int middleClicks = 0;
};

TEST_F(ControllerMenu, TheFirstSelectionIsTheDefaultButtonElseTheChosenOptionElseTheFirst) {
    struct Case {
        const char* name;
        bool defaultOnRight;
        bool middleChosen;
        const char* expected;
    };
    ControllerBtns& btns = Walkable();
    // The order matters: a default button component, once added, stays for the rest of the test.
    // In the last case the middle button is still the chosen one, which shows that the default
    // wins over it.
    for (const Case& c : {Case{"first", false, false, "Left"}, Case{"chosen", false, true, "Middle"},
                          Case{"default", true, true, "Right"}}) {
        SCOPED_TRACE(c.name);
        if (c.defaultOnRight) right->Object().AddComponent<ControllerDefaultBtn>();
        // The chosen option is the one that cannot be pressed, as in a row of tabs where the
        // current tab is disabled.
        middle->interactable = !c.middleChosen;
        btns.Refresh();
        ASSERT_NE(Selected(), nullptr);
        EXPECT_EQ(Selected()->Name(), c.expected);
    }
}

TEST_F(ControllerMenu, AStickPastHalfWayMovesTheSelectionOncePerRepeatAndAConfirmClicksIt) {
    Walkable();
    ASSERT_EQ(Selected(), &left->Object());
    // Raw stick values past the dead zone that read as 0.4 and 0.6.
    const auto reads = [](float value) { return kStickDeadZone + value * (1.0f - kStickDeadZone); };
    // For a dead zone d the raw value is d + 0.4 * (1 - d), which reads as 0.4 once the dead zone
    // is taken off.
    Stick(reads(0.4f), 0.0f);
    Seconds(0.1);
    EXPECT_EQ(Selected(), &left->Object()) << "0.4 rounds to no direction";
    Stick(0.0f, 0.0f);
    Seconds(0.35);  // the push still took its 0.3 s
    Stick(reads(0.6f), 0.0f);
    context.RunFrames(1);
    EXPECT_EQ(Selected(), &middle->Object());
    Seconds(0.2);
    EXPECT_EQ(Selected(), &middle->Object()) << "the next step waits 0.3 s";
    // The push has now lasted one frame plus 0.32 s, about 0.34 s. That is past one wait of 0.3 s
    // but short of two, so exactly one more step is due.
    Seconds(0.12);
    EXPECT_EQ(Selected(), &right->Object());
    Stick(-0.1f, -0.9f);  // down: the button below is the only one lower
    Seconds(0.35);
    EXPECT_EQ(Selected(), &below->Object());
    Stick(0.0f, 0.0f);

    // Sets the selection without the stick. The 0.4 s that follow outlast the 0.3 s wait between
    // steps.
    menu->ChangeActive(&middle->Object(), {});
    Seconds(0.4);
    Confirm();
    EXPECT_EQ(middleClicks, 1);
    // Navigation and presses freeze for a second after a confirm.
    Stick(1.0f, 0.0f);
    Seconds(0.5);
    EXPECT_EQ(Selected(), &middle->Object());
    // This press falls inside the freeze and must neither click nor start the freeze anew. The
    // first confirm is about 1.2 s old at the last check but this one only about 0.6 s, so a
    // restarted freeze would still hold the selection on the middle button.
    Confirm();
    EXPECT_EQ(middleClicks, 1);
    Seconds(0.6);
    EXPECT_EQ(Selected(), &right->Object());
}

TEST_F(ControllerMenu, WithoutAControllerOrTargetsNothingMovesAndTheFrameHides) {
    Walkable();
    ASSERT_NE(Selected(), nullptr);
    EXPECT_TRUE(menu->HighlightOn);
    input->InjectControllerRemoved(1);
    context.RunFrames(1);
    EXPECT_FALSE(menu->HighlightOn);
    EXPECT_FALSE(menu->SelectHighlight.front()->ActiveSelf());
    // A panel without targets keeps the current selection.
    GameObject& empty = MakeCanvas("Empty");
    ControllerBtns& none = empty.AddComponent<ControllerBtns>();
    Seconds(0.6);
    // Hands the empty panel over directly, so the result does not depend on whether the panel has
    // already done so by itself.
    menu->UpdateController(none);
    EXPECT_EQ(Selected(), &left->Object());
}

}  // namespace
}  // namespace tess
