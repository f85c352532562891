/*
 * Runs the input service and the UI service together through whole frames and checks which widgets
 * react to mouse, touch, key and text events. The fixture puts a button in the middle of the
 * canvas and a text field above it. A test injects events or hands them to the late event source,
 * runs a frame or two, and then looks at widget state and at what its listeners recorded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/input/input_service.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/pointer_trigger.h"
#include "ui_test_support.h"

namespace tess {
namespace {

// Delivers queued device events in its EarlyUpdate, after every other service, as the
// window does with SDL's events.
class LateEventSource final : public EngineService {
public:
    explicit LateEventSource(InputService& input) : input_(input) {}
    void EarlyUpdate() override {
        // Pushing moves the events out, so the list has to be cleared or the next frame would push
        // the emptied ones again.
        for (InputEvent& e : pending) input_.Push(std::move(e));
        pending.clear();
        input_.ApplyQueued();
    }
    std::vector<InputEvent> pending;

private:
    InputService& input_;
};

class UiInputTest : public UiFixture {
protected:
    UiInputTest() {
        input = &context.AddService(std::make_unique<InputService>(context));
        // Added last, after the UI and input services, to get the late turn that its class comment
        // describes.
        window = &context.AddService(std::make_unique<LateEventSource>(*input));
        GameObject& canvas = MakeCanvas("Canvas");
        // Covers x 540..740 and y 320..400: {640, 360} is its middle and {10, 10} misses it.
        button = &Make<Button>("Play", canvas, {0.5f, 0.5f}, {200, 80});
        button->onClick.AddListener([this](const UiValue&) { ++clicks; });
        // Centred 150 above the button, at {640, 510}, so a click on the middle of one doesn't
        // land on the other.
        field = &Make<InputField>("Name", canvas, {0.5f, 0.5f}, {300, 40}, {0, 150});
    }
    // Press and release both go in before the frame runs, so the click must survive having no
    // frame between them.
    void Click(Vector2 at) {
        input->InjectMouseMove(at, {});
        input->InjectMouseButton(kMouseLeft, true);
        input->InjectMouseButton(kMouseLeft, false);
        context.RunFrames(1);
    }
    InputService* input = nullptr;
    LateEventSource* window = nullptr;
    Button* button = nullptr;
    InputField* field = nullptr;
    int clicks = 0;
};

TEST_F(UiInputTest, MouseClicksReachWidgetsUnlessTheCursorIsLocked) {
    Click({640, 360});
    EXPECT_EQ(clicks, 1);
    Click({10, 10});
    EXPECT_EQ(clicks, 1);
    // A locked cursor sits in the middle for looking around: it presses nothing.
    input->SetCursorLockState(CursorLockMode::Locked);
    Click({640, 360});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui->IsPointerOverUi());  // but aiming over the button still counts as over UI
}

TEST_F(UiInputTest, EventsDeliveredLateInTheFrameStillReachTheWidgets) {
    InputEvent move;
    move.kind = InputEvent::Kind::MouseMove;
    move.position = {640, 360};
    InputEvent down;
    down.kind = InputEvent::Kind::MouseButtonDown;
    down.button = kMouseLeft;
    InputEvent up = down;
    up.kind = InputEvent::Kind::MouseButtonUp;
    window->pending = {move, down};
    context.RunFrames(1);
    EXPECT_TRUE(button->IsPressed());
    // The release is held back a frame so that the pressed state could be seen; the click counts
    // only now.
    window->pending = {up};
    context.RunFrames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, TouchesPressHeldButtonsWithSeveralFingers) {
    // Pinned by its lower right corner to the canvas corner and moved by {-50, 50}: it covers x
    // 1130..1230 and y 50..150, around the touch at {1180, 100}.
    PointerTrigger& shoot =
        Make<PointerTrigger>("Shoot", *context.Find("Canvas"), {1, 0}, {100, 100}, {-50, 50});
    input->InjectTouch(1, TouchPhase::Began, {1180, 100});
    input->InjectTouch(2, TouchPhase::Began, {640, 360});
    context.RunFrames(1);
    EXPECT_TRUE(shoot.IsHeld());
    EXPECT_TRUE(button->IsPressed());
    input->InjectTouch(2, TouchPhase::Ended, {640, 360});
    context.RunFrames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(shoot.IsHeld());
    // A cancelled touch must let go of the trigger just as a lifted one would.
    input->InjectTouch(1, TouchPhase::Canceled, {1180, 100});
    context.RunFrames(2);
    EXPECT_FALSE(shoot.IsHeld());
}

TEST_F(UiInputTest, TypingGoesToTheFocusedFieldAndReturnSubmits) {
    std::vector<std::string> submitted;
    field->onSubmit.AddListener(
        [&](const UiValue& v) { submitted.push_back(std::get<std::string>(v)); });
    input->InjectText("ignored");  // no field has the keys yet
    context.RunFrames(1);
    Click({640, 510});
    ASSERT_TRUE(field->IsFocused());
    input->InjectText("Robim");
    context.RunFrames(1);
    input->InjectKey(KeyCode::Backspace, true);
    input->InjectKey(KeyCode::Backspace, false);
    context.RunFrames(1);
    input->InjectText("n");
    context.RunFrames(1);
    EXPECT_EQ(field->GetText(), "Robin");
    input->InjectKey(KeyCode::Return, true);
    context.RunFrames(1);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(submitted, (std::vector<std::string>{"Robin"}));
}

TEST_F(UiInputTest, GameKeysAreSilentWhileAFieldHasTheKeyboard) {
    // A reader in the game's place: its Update sees what the game would.
    struct Seen {
        bool w = false, wDown = false, any = false;
        float vertical = 0.0f;
    } seen;
    GameObject& reader = context.CreateObject("Reader");
    class Reader final : public Behaviour {
    public:
        InputService* input = nullptr;
        Seen* seen = nullptr;
        void Update() override {
            *seen = {input->GetKey(KeyCode::W), input->GetKeyDown(KeyCode::W),
                     input->AnyKeyDown(), input->GetAxisRaw("Vertical")};
        }
    };
    Reader& r = reader.AddComponent<Reader>();
    r.input = input;
    // The reader uses both pointers in its Update, so they are set before the next frame, and the
    // struct outlives the frames run here.
    r.seen = &seen;

    Click({640, 510});
    ASSERT_TRUE(field->IsFocused());
    // W is never released in this test, which is what lets the last checks see it as still held.
    input->InjectKey(KeyCode::W, true);
    input->InjectText("w");
    context.RunFrames(1);
    EXPECT_FALSE(seen.w);
    EXPECT_FALSE(seen.wDown);
    EXPECT_FALSE(seen.any);
    EXPECT_EQ(seen.vertical, 0.0f);
    EXPECT_EQ(field->GetText(), "w");

    input->InjectKey(KeyCode::Return, true);
    input->InjectKey(KeyCode::Return, false);
    context.RunFrames(1);
    ASSERT_FALSE(field->IsFocused());
    // Focus went in the frame before; a second one gives the reader an Update with the keyboard
    // back in the game's hands.
    context.RunFrames(1);
    EXPECT_TRUE(seen.w) << "the key still held reaches the game once the field lets go";
    EXPECT_EQ(seen.vertical, 1.0f);
}

}  // namespace
}  // namespace tess
