/*
 * Checks how binding text is parsed and how InputAction turns device state into presses, values
 * and handler calls. Tests inject key or controller state into the InputService, and Frame then
 * runs one engine frame before updating the action, so an injection must come before the Frame
 * call that should see it. Presses are edges between updates: the same handler fires again only
 * after the action has been released. The last group changes the handler list from inside a
 * running handler.
 */
#include "platform/input/input_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine_context.h"
#include "platform/input/input_service.h"

namespace tess {
namespace {

struct ParseCase {
    std::string text;
    bool ok;
    // Compared only when ok is true; the rejected rows carry Single merely to fill the field.
    InputBinding::Kind kind;
};

class BindingParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(BindingParseTest, ReadsWhatDesignersWriteAndRefusesTheRest) {
    const ParseCase& c = GetParam();
    InputBinding binding;
    // The text is streamed into the failure message because the rows have no names of their own.
    EXPECT_EQ(ParseInputBinding(c.text, binding), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(binding.kind, c.kind) << c.text;
    }
}

using BK = InputBinding::Kind;

// Accepted rows include blanks around the text and inside a key name. Refused rows cover a missing
// or unknown device, unknown names, a composite with too few parts, a missing closing bracket and
// a composite with one bad part.
INSTANTIATE_TEST_SUITE_P(
    Table, BindingParseTest,
    ::testing::Values(
        ParseCase{"key:space", true, BK::Single}, ParseCase{" key:left shift ", true, BK::Single},
        ParseCase{"mouse:right", true, BK::Single}, ParseCase{"mouse:delta", true, BK::Single},
        ParseCase{"pad:south", true, BK::Single}, ParseCase{"pad:righttrigger", true, BK::Single},
        ParseCase{"pad:leftstick", true, BK::Single},
        ParseCase{"1d(key:s,key:w)", true, BK::Axis1D},
        ParseCase{"2d(key:w,key:s,key:a,key:d)", true, BK::Axis2D},
        ParseCase{"", false, BK::Single}, ParseCase{"space", false, BK::Single},
        ParseCase{"key:spacebar", false, BK::Single}, ParseCase{"mouse:fourth", false, BK::Single},
        ParseCase{"pad:triangle", false, BK::Single}, ParseCase{"joystick:1", false, BK::Single},
        ParseCase{"1d(key:s)", false, BK::Single},
        ParseCase{"2d(key:w,key:s,key:a)", false, BK::Single},
        ParseCase{"2d(key:w,key:s,key:a,key:d", false, BK::Single},
        ParseCase{"1d(key:s,key:nope)", false, BK::Single}));

class InputActionTest : public ::testing::Test {
protected:
    // The context keeps the service and the fixture only a reference to it, so context has to be
    // declared, and thus built, before input.
    InputActionTest() : input(context.AddService(std::make_unique<InputService>(context))) {}
    // The order matters: the engine frame comes first, then the action reads the service's state.
    void Frame(InputAction& action) {
        context.RunFrames(1);
        action.Update(input);
    }

    EngineContext context;
    InputService& input;
};

TEST_F(InputActionTest, AButtonFiresItsHandlersOncePerPress) {
    // The unreadable third binding is reported by InvalidBindings and does not stop the other two
    // from working.
    InputAction jump("Jump", InputActionType::Button, {"key:space", "pad:south", "key:nonsense"});
    int performed = 0;
    jump.OnPerformed([&] { ++performed; });
    jump.Enable();
    EXPECT_EQ(jump.InvalidBindings(), std::vector<std::string>{"key:nonsense"});

    input.InjectKey(KeyCode::Space, true);
    Frame(jump);
    EXPECT_TRUE(jump.IsPressed());
    EXPECT_TRUE(jump.WasPressedThisFrame());
    EXPECT_EQ(performed, 1);
    // A second binding held together with the first is not a new press.
    input.InjectControllerAdded(1);
    // Space is still down, so the action as a whole was already pressed.
    input.InjectControllerButton(1, ControllerButton::South, true);
    Frame(jump);
    EXPECT_FALSE(jump.WasPressedThisFrame());
    EXPECT_EQ(performed, 1);
    // Updating twice in one frame changes nothing.
    jump.Update(input);
    EXPECT_EQ(performed, 1);
    // Both bindings are let go, since the action stays pressed as long as one of them is held.
    input.InjectKey(KeyCode::Space, false);
    input.InjectControllerButton(1, ControllerButton::South, false);
    Frame(jump);
    EXPECT_FALSE(jump.IsPressed());
    EXPECT_TRUE(jump.WasReleasedThisFrame());
    input.InjectKey(KeyCode::Space, true);
    Frame(jump);
    EXPECT_EQ(performed, 2);
}

TEST_F(InputActionTest, ATriggerBoundToAButtonPressesFromThePressPoint) {
    InputAction fire("Fire", InputActionType::Button, {"pad:righttrigger"});
    fire.Enable();
    input.InjectControllerAdded(1);
    // 0.4 stays below the press point and 0.9 lies above it, so the test does not depend on the
    // exact threshold.
    input.InjectControllerAxis(1, ControllerAxis::RightTrigger, 0.4f);
    Frame(fire);
    EXPECT_FALSE(fire.IsPressed());
    input.InjectControllerAxis(1, ControllerAxis::RightTrigger, 0.9f);
    Frame(fire);
    EXPECT_TRUE(fire.IsPressed());
    // A button reads as full 1.0 once pressed, not as the trigger's 0.9.
    EXPECT_FLOAT_EQ(fire.ReadValue(), 1.0f);
}

TEST_F(InputActionTest, AKeyCompositeIsNoLongerThanAStraightPush) {
    InputAction move("Move", InputActionType::Vector2,
                     {"2d(key:w,key:s,key:a,key:d)", "pad:leftstick"});
    move.Enable();
    input.InjectKey(KeyCode::W, true);
    Frame(move);
    EXPECT_EQ(move.ReadVector2(), (Vector2{0, 1}));
    input.InjectKey(KeyCode::D, true);
    Frame(move);
    // Up and right together would be (1, 1) with length 1.414; scaled to length 1, each part is
    // 0.7071.
    EXPECT_NEAR(move.ReadVector2().x, 0.7071f, 1e-4f);
    EXPECT_NEAR(move.ReadVector2().y, 0.7071f, 1e-4f);
    // Opposite keys cancel.
    input.InjectKey(KeyCode::A, true);
    Frame(move);
    // W, A and D are all down: left and right add up to 0, and up remains at its full length.
    EXPECT_EQ(move.ReadVector2(), (Vector2{0, 1}));
    // The stick wins when it is pushed further than the keys.
    input.InjectKey(KeyCode::W, false);
    input.InjectKey(KeyCode::A, false);
    input.InjectKey(KeyCode::D, false);
    input.InjectControllerAdded(1);
    input.InjectControllerAxis(1, ControllerAxis::LeftX, -1.0f);
    Frame(move);
    EXPECT_NEAR(move.ReadVector2().x, -1.0f, 1e-5f);
}

TEST_F(InputActionTest, AOneDimensionalValueReadsPositiveMinusNegative) {
    InputAction throttle("Throttle", InputActionType::Value, {"1d(key:s,key:w)"});
    throttle.Enable();
    input.InjectKey(KeyCode::S, true);
    Frame(throttle);
    // The first part of a 1d binding is the negative side, so S alone gives 0 - 1 = -1.
    EXPECT_FLOAT_EQ(throttle.ReadValue(), -1.0f);
    // A negative value counts as pressed too, so the press test cannot be a plain comparison with
    // a positive threshold.
    EXPECT_TRUE(throttle.IsPressed());
}

TEST_F(InputActionTest, ADisabledActionReadsNothingAndFiresNothing) {
    InputAction jump("Jump", InputActionType::Button, {"key:space"});
    int performed = 0;
    jump.OnPerformed([&] { ++performed; });
    input.InjectKey(KeyCode::Space, true);
    // The key is down and the action is updated, but it was never enabled and so reports nothing.
    Frame(jump);
    EXPECT_FALSE(jump.IsPressed());
    jump.Enable();
    Frame(jump);
    EXPECT_TRUE(jump.IsPressed());
    // Pressed while disabled: enabling again while held is a press.
    EXPECT_EQ(performed, 1);
    // The key is still held, so the release seen below comes from disabling alone.
    jump.Disable();
    Frame(jump);
    EXPECT_FALSE(jump.IsPressed());
    EXPECT_EQ(performed, 1);
}

// What the first of two handlers does to the list while it is being run.
struct HandlerEditCase {
    const char* name;
    bool clears;  // else it adds a handler
    // Handler calls expected on the first press, in order; secondPress holds only those of the
    // press after it.
    std::vector<std::string> firstPress;
    std::vector<std::string> secondPress;
};

// Combines the input fixture with a parameter, so the cases can use Frame and the injected
// service.
class HandlerEditTest : public InputActionTest,
                        public ::testing::WithParamInterface<HandlerEditCase> {};

TEST_P(HandlerEditTest, AHandlerMayEditTheListWhileItRuns) {
    const HandlerEditCase& c = GetParam();
    InputAction jump("Jump", InputActionType::Button, {"key:space"});
    std::vector<std::string> calls;
    // The label lives in the handler, so running a handler that was freed shows.
    jump.OnPerformed([&calls, &jump, clears = c.clears, label = std::string(32, 'a')] {
        if (clears) {
            // Removes the handler that is running right now, and "second" before its turn, so the
            // first press logs only "aaaaa".
            jump.ClearHandlers();
        } else {
            // Eight additions during one call make it likely that a list in contiguous storage
            // would have to move while one of its handlers is running.
            for (int i = 0; i < 8; ++i) jump.OnPerformed([&calls] { calls.push_back("added"); });
        }
        // Reads the captured label after the edit, so the running handler's captures must still be
        // alive at this point.
        calls.push_back(label.substr(0, 5));
    });
    jump.OnPerformed([&calls] { calls.push_back("second"); });
    jump.Enable();
    input.InjectKey(KeyCode::Space, true);
    Frame(jump);
    EXPECT_EQ(calls, c.firstPress);
    calls.clear();
    input.InjectKey(KeyCode::Space, false);
    // Needed between the presses, because a key that stays down does not count as a new press.
    Frame(jump);
    input.InjectKey(KeyCode::Space, true);
    Frame(jump);
    // In the "Adds" case the first handler adds eight more here, yet only the eight from the first
    // press run: handlers added during a press wait for the next one. In the "Clears" case nothing
    // is left to call.
    EXPECT_EQ(calls, c.secondPress);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandlerEditTest,
                         ::testing::Values(HandlerEditCase{"Clears", true, {"aaaaa"}, {}},
                                           HandlerEditCase{
                                               "Adds",
                                               false,
                                               {"aaaaa", "second"},
                                               {"aaaaa", "second", "added", "added", "added",
                                                "added", "added", "added", "added", "added"}}),
                         [](const ::testing::TestParamInfo<HandlerEditCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tess
