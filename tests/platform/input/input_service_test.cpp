/*
 * Feeds synthetic keyboard, mouse, controller and touch events into the input service and checks
 * what game code reads back. Inject calls and Push queue events; the next frame applies them at
 * its start, and the queries then describe that frame. Two kinds of state are told apart
 * throughout: levels, such as held keys and the pointer position, persist, while edges, deltas,
 * text and wheel motion last a single frame. Malformed events and out-of-range queries must read
 * as neutral values.
 */
#include "platform/input/input_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/engine_context.h"

namespace tess {
namespace {

// A context with only the input service; Frame() runs one headless frame so that what was
// injected before it is applied at its start.
class InputTest : public ::testing::Test {
protected:
    // Works because context is declared before input and is therefore built first. The context
    // owns the service, which is reached here by reference.
    InputTest() : input(context.AddService(std::make_unique<InputService>(context))) {}
    void Frame() { context.RunFrames(1); }

    EngineContext context;
    InputService& input;
};

struct KeyFrame {
    std::vector<std::pair<KeyCode, bool>> events;  // applied at the start of this frame
    // What the queries for W must report once the frame has run. down and up are the edges, held
    // is the level left after the last event.
    bool held, down, up;
};

struct KeyCase {
    std::string name;
    std::vector<KeyFrame> frames;
};

// InputTest is a plain fixture, so the parameter comes in through WithParamInterface instead of
// TestWithParam, which would bring a second Test base.
class KeyStateTest : public InputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyStateTest, DownAndUpHoldForExactlyTheFrameTheyHappen) {
    int index = 0;
    for (const KeyFrame& f : GetParam().frames) {
        // The whole list is queued before the frame runs, which lets a row put several changes of
        // one key into one frame.
        for (const auto& [key, down] : f.events) input.InjectKey(key, down);
        Frame();
        SCOPED_TRACE("frame " + std::to_string(index++));
        EXPECT_EQ(input.GetKey(KeyCode::W), f.held);
        EXPECT_EQ(input.GetKeyDown(KeyCode::W), f.down);
        EXPECT_EQ(input.GetKeyUp(KeyCode::W), f.up);
        // Asking again in the same frame gives the same answer.
        EXPECT_EQ(input.GetKeyDown(KeyCode::W), f.down);
    }
}

constexpr KeyCode W = KeyCode::W;

// Edges are collected across the frame's events and not derived by comparing the level at the two
// frame ends. In TapWithinOneFrame the level is up before and after, yet both down and up must be
// reported. An edge also needs a real change, so a repeated down or a stray up reports nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyStateTest,
    ::testing::Values(
        KeyCase{"PressHoldRelease",
                {{{{W, true}}, true, true, false},
                 {{}, true, false, false},
                 {{{W, false}}, false, false, true},
                 {{}, false, false, false}}},
        // Auto-repeat arrives as more downs: only the first is a press.
        KeyCase{"RepeatIsNotANewPress",
                {{{{W, true}}, true, true, false}, {{{W, true}, {W, true}}, true, false, false}}},
        // Down and up between two frames: the press is not lost.
        KeyCase{"TapWithinOneFrame",
                {{{{W, true}, {W, false}}, false, true, true}, {{}, false, false, false}}},
        KeyCase{"UpWithoutDownIsIgnored", {{{{W, false}}, false, false, false}}},
        KeyCase{"OtherKeysLeaveItAlone", {{{{KeyCode::S, true}}, false, false, false}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(InputTest, FocusLossReleasesHeldKeysAndButtons) {
    input.InjectKey(KeyCode::LeftShift, true);
    input.InjectMouseButton(kMouseLeft, true);
    Frame();
    InputEvent lost;
    lost.kind = InputEvent::Kind::FocusLost;
    // Releases that happen while another window has the focus do not arrive here, so without this
    // event a held key would stay stuck.
    input.Push(lost);
    Frame();
    EXPECT_FALSE(input.GetKey(KeyCode::LeftShift));
    // The forced release is reported as an ordinary up edge, so code waiting for the release still
    // sees it.
    EXPECT_TRUE(input.GetKeyUp(KeyCode::LeftShift));
    EXPECT_FALSE(input.GetMouseButton(kMouseLeft));
    EXPECT_TRUE(input.GetMouseButtonUp(kMouseLeft));
}

TEST_F(InputTest, OutOfRangeKeysAndButtonsReadAsUp) {
    // Count is one past the last valid key and -3 lies before the first, so both ends of the range
    // are tried. Used as an index, either would fall outside the key table.
    input.InjectKey(KeyCode::Count, true);
    input.InjectKey(static_cast<KeyCode>(-3), true);
    input.InjectMouseButton(kMouseButtonCount, true);
    input.InjectMouseButton(-1, true);
    Frame();
    EXPECT_FALSE(input.AnyKey());
    EXPECT_FALSE(input.GetKey(KeyCode::Count));
    EXPECT_FALSE(input.GetMouseButton(kMouseButtonCount));
}

TEST_F(InputTest, MouseMotionAddsUpWithinAFrameAndIsGoneTheNext) {
    input.InjectMouseMove({100, 50}, {3, -1});
    input.InjectMouseMove({110, 40}, {10, -10});
    Frame();
    // Deltas add up, 3 + 10 and -1 - 10, while the position is simply the latest one reported.
    EXPECT_EQ(input.MouseDelta(), (Vector2{13, -11}));
    EXPECT_EQ(input.MousePosition(), (Vector2{110, 40}));
    // The mouse axes are the pixel delta times 0.1, so 13 pixels read as 1.3.
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 1.3f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -1.1f);
    Frame();
    EXPECT_EQ(input.MouseDelta(), (Vector2{}));
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(input.MousePosition(), (Vector2{110, 40}));
}

TEST_F(InputTest, KeyAxesEaseInAndOutWhileRawOnesJump) {
    input.InjectKey(KeyCode::D, true);
    Frame();  // 0.02 s at 3 units per second
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.06f, 1e-5f);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
    // Thirty more steps of 0.06 would add 1.8, so the exact 1 also shows that the axis stops at
    // its limit.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
    // Pressing the other way snaps through zero at once.
    input.InjectKey(KeyCode::D, false);
    input.InjectKey(KeyCode::LeftArrow, true);
    Frame();
    // Without the snap the axis would ease down from 1 to 0.94 here and keep pushing the old way
    // for several frames.
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.06f, 1e-5f);
    input.InjectKey(KeyCode::LeftArrow, false);
    for (int i = 0; i < 5; ++i) Frame();
    // The return ends at exactly 0 and does not swing past it to the other side.
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("No such axis"), 0.0f);
}

TEST_F(InputTest, TheStickOrTheKeysWhicheverIsPushedFurtherDrivesAnAxis) {
    input.InjectControllerAdded(7);
    input.InjectControllerAxis(7, ControllerAxis::LeftY, -0.8f);
    input.InjectKey(KeyCode::W, true);
    Frame();
    // The keys have eased to 0.06 so far; the stick is further out.
    EXPECT_LT(input.GetAxis("Vertical"), -0.7f);
    // Raw key values do not ease, so W already counts as 1 and beats the stick. In this frame the
    // raw and the smoothed axis therefore point in opposite directions.
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 1.0f);
}

// ---- Controllers ---------------------------------------------------------------------------

TEST_F(InputTest, ControllersComeAndGoAndKeepTheirOwnState) {
    EXPECT_FALSE(input.AnyControllerConnected());
    input.InjectControllerAdded(3, "Pad A");
    // Adding a device that is already present changes nothing: it is counted once and keeps its
    // first name.
    input.InjectControllerAdded(3, "Pad A again");
    input.InjectControllerAdded(9, "Pad B");
    input.InjectControllerButton(9, ControllerButton::South, true);
    Frame();
    ASSERT_EQ(input.ControllerCount(), 2);
    EXPECT_EQ(input.Controllers()[0].name, "Pad A");
    EXPECT_TRUE(input.GetControllerButtonDown(ControllerButton::South));
    // The second argument is a position in the list of connected pads, not a device id: pad 3 sits
    // at 0 and pad 9 at 1. Without it, a button held on either pad counts.
    EXPECT_FALSE(input.GetControllerButton(ControllerButton::South, 0));
    EXPECT_TRUE(input.GetControllerButton(ControllerButton::South, 1));
    Frame();
    EXPECT_TRUE(input.GetControllerButton(ControllerButton::South));
    EXPECT_FALSE(input.GetControllerButtonDown(ControllerButton::South));

    // The pad holding the button goes away: nothing is held any more.
    input.InjectControllerRemoved(9);
    Frame();
    EXPECT_EQ(input.ControllerCount(), 1);
    EXPECT_FALSE(input.GetControllerButton(ControllerButton::South));
    // One pad is left, so position 1 no longer exists and reads as not held.
    EXPECT_FALSE(input.GetControllerButton(ControllerButton::South, 1));
    input.InjectControllerRemoved(3);
    Frame();
    EXPECT_FALSE(input.AnyControllerConnected());
}

TEST_F(InputTest, EventsForUnknownPadsOrElementsAreDropped) {
    input.InjectControllerAdded(1);
    input.InjectControllerAxis(2, ControllerAxis::LeftX, 1.0f);
    input.InjectControllerButton(2, ControllerButton::South, true);
    // Push takes a raw event, which allows an index outside the enum: here one past the last axis,
    // and below -1 for a button. The pad itself is known, so it is the element that has to be
    // refused.
    InputEvent badAxis;
    badAxis.kind = InputEvent::Kind::ControllerAxis;
    badAxis.device = 1;
    badAxis.button = kControllerAxisCount;
    badAxis.value = 1.0f;
    input.Push(badAxis);
    InputEvent badButton;
    badButton.kind = InputEvent::Kind::ControllerButtonDown;
    badButton.device = 1;
    badButton.button = -1;
    input.Push(badButton);
    Frame();
    EXPECT_EQ(input.ControllerCount(), 1);
    EXPECT_FLOAT_EQ(input.GetControllerAxis(ControllerAxis::LeftX), 0.0f);
    EXPECT_FALSE(input.GetControllerButton(ControllerButton::South));
    // Queries are checked as well as events: a pad position or button that does not exist gives
    // the neutral value.
    EXPECT_FLOAT_EQ(input.GetControllerAxis(ControllerAxis::LeftX, 5), 0.0f);
    EXPECT_FALSE(input.GetControllerButton(ControllerButton::Count));
}

struct StickCase {
    std::string name;
    float x, y;
    float expectX, expectY;
};

class StickTest : public InputTest, public ::testing::WithParamInterface<StickCase> {};

// The dead zone is applied to the length of the stick vector, not to each axis alone. Beyond it
// the length is rescaled as (length - zone) / (1 - zone), so the output starts from 0 at the edge
// of the zone and still reaches 1 at full deflection.
TEST_P(StickTest, RadialDeadZoneRescalesTheRest) {
    const StickCase& c = GetParam();
    input.InjectControllerAdded(1);
    input.InjectControllerAxis(1, ControllerAxis::RightX, c.x);
    input.InjectControllerAxis(1, ControllerAxis::RightY, c.y);
    Frame();
    const Vector2 stick = input.GetControllerStick(false);
    EXPECT_NEAR(stick.x, c.expectX, 1e-4f);
    EXPECT_NEAR(stick.y, c.expectY, 1e-4f);
    // Reading a single axis goes by the same rule and must agree with the stick vector.
    EXPECT_NEAR(input.GetControllerAxis(ControllerAxis::RightX), c.expectX, 1e-4f);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The diagonal 0.1, 0.1 has a length of about 0.141 and still falls inside the zone. The NaN row
// matters because comparisons with NaN are false, so a plain "below the dead zone" test would let
// it through to game code.
INSTANTIATE_TEST_SUITE_P(Table, StickTest,
                         ::testing::Values(StickCase{"Centred", 0, 0, 0, 0},
                                           StickCase{"InsideDeadZone", 0.1f, 0.1f, 0, 0},
                                           StickCase{"FullRight", 1, 0, 1, 0},
                                           StickCase{
                                               "HalfUp", 0, 0.5f, 0,
                                               (0.5f - kStickDeadZone) / (1 - kStickDeadZone)},
                                           StickCase{"BeyondRangeIsClamped", 3, 0, 1, 0},
                                           StickCase{"NotANumberReadsCentred", kNaN, 0, 0, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(InputTest, TriggersHaveTheirOwnDeadZone) {
    input.InjectControllerAdded(1);
    input.InjectControllerAxis(1, ControllerAxis::RightTrigger, 0.03f);
    input.InjectControllerAxis(1, ControllerAxis::LeftTrigger, 1.0f);
    Frame();
    // A slight resting pull reads as exactly 0, while a full pull still reaches 1.
    EXPECT_FLOAT_EQ(input.GetControllerAxis(ControllerAxis::RightTrigger), 0.0f);
    EXPECT_FLOAT_EQ(input.GetControllerAxis(ControllerAxis::LeftTrigger), 1.0f);
}

// ---- Touches -------------------------------------------------------------------------------

TEST_F(InputTest, AFingerGoesThroughItsPhasesAndThenLeaves) {
    input.InjectTouch(42, TouchPhase::Began, {100, 200});
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    // Game code sees a small id handed out by the service and not the platform's 42.
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    Frame();
    // A finger that is down but sends no event turns Stationary by itself; Began does not linger.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    input.InjectTouch(42, TouchPhase::Moved, {104, 203});
    input.InjectTouch(42, TouchPhase::Moved, {110, 210});
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // The delta covers the whole frame, from (100, 200) to (110, 210), and not just the last move
    // of (6, 7). The start position stays where the finger first landed.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vector2{10, 10}));
    EXPECT_EQ(input.GetTouch(0).startPosition, (Vector2{100, 200}));
    Frame();
    EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vector2{}));
    input.InjectTouch(42, TouchPhase::Ended, {110, 210});
    Frame();
    // An ended finger stays listed for one frame so that its Ended phase can be read, and is
    // dropped in the next.
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, AQuickTapIsSeenAsBeganThenEnded) {
    input.InjectTouch(5, TouchPhase::Began, {10, 10});
    input.InjectTouch(5, TouchPhase::Ended, {10, 10});
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    // Both events arrive before one frame, but a touch has a single phase at a time. The end is
    // held back until the following frame, otherwise code waiting for Began would miss the tap.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, FingerIdsAreSmallAndReusedAfterAFingerLeaves) {
    input.InjectTouch(1000, TouchPhase::Began, {1, 1});
    input.InjectTouch(2000, TouchPhase::Began, {2, 2});
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    input.InjectTouch(1000, TouchPhase::Ended, {1, 1});
    // Two frames are needed: the first reports Ended, the second removes the finger and frees its
    // id.
    Frame();
    Frame();
    input.InjectTouch(3000, TouchPhase::Began, {3, 3});
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    // Position in the list and finger id are separate things. Finger 2000 has moved up to position
    // 0 with id 1, so the new finger comes second while reusing the free id 0. Code that follows a
    // finger has to go by the id.
    EXPECT_EQ(input.GetTouch(1).fingerId, 0);
    // Moves and ends of a finger that is not down are ignored.
    input.InjectTouch(4000, TouchPhase::Moved, {9, 9});
    input.InjectTouch(4000, TouchPhase::Ended, {9, 9});
    Frame();
    EXPECT_EQ(input.TouchCount(), 2);
}

TEST_F(InputTest, TheLeftButtonActsAsAFingerWhenAsked) {
    input.InjectMouseMove({50, 60}, {});
    input.InjectMouseButton(kMouseLeft, true);
    Frame();
    // Emulation is off until asked for, so the same click makes no touch here.
    EXPECT_EQ(input.TouchCount(), 0);
    // The button is released first so that the next down is a fresh press, which is what starts
    // the emulated finger.
    input.InjectMouseButton(kMouseLeft, false);
    Frame();

    input.SetMouseEmulatesTouch(true);
    input.InjectMouseButton(kMouseLeft, true);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    // No move came with this press; the touch takes the pointer position remembered from earlier.
    EXPECT_EQ(input.GetTouch(0).position, (Vector2{50, 60}));
    input.InjectMouseMove({70, 65}, {20, 5});
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vector2{20, 5}));
    input.InjectMouseButton(kMouseLeft, false);
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
}

// ---- The rest ------------------------------------------------------------------------------

TEST_F(InputTest, TextAndWheelLastOneFrame) {
    input.InjectText("ab");
    input.InjectText("c");
    input.InjectMouseWheel({0, 2});
    Frame();
    // Pieces of text arriving before one frame are joined in order of arrival.
    EXPECT_EQ(input.InputString(), "abc");
    EXPECT_EQ(input.MouseScrollDelta(), (Vector2{0, 2}));
    Frame();
    EXPECT_EQ(input.InputString(), "");
    EXPECT_EQ(input.MouseScrollDelta(), (Vector2{}));
}

TEST_F(InputTest, DeviceInputIsReportedOnlyOnceAnEventArrived) {
    Frame();
    EXPECT_FALSE(input.HasDeviceInput());
    input.InjectMouseDelta({1, 0});
    Frame();
    EXPECT_TRUE(input.HasDeviceInput());
    Frame();
    // The flag latches: the mouse is idle in this frame, yet having seen one event is enough to
    // keep it set.
    EXPECT_TRUE(input.HasDeviceInput());
}

TEST_F(InputTest, AWindowPollingFirstStillLandsInThisFrame) {
    Frame();
    // The window applies its events before this service's own frame start.
    input.InjectKey(KeyCode::G, true);
    // The steps of a frame are carried out by hand to control their order. Time moves on first, so
    // the applied events belong to the new frame. EarlyUpdate, the service's own frame start, then
    // follows and must not clear the edges already collected for this frame, or the press would be
    // lost.
    context.Time().BeginFrame(0.02f);
    input.ApplyQueued();
    input.EarlyUpdate();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::G));
}

}  // namespace
}  // namespace tess
