/*
 * Feeds device events into a running match and checks what the hub, the player, the cursor and the
 * menu hold afterwards. Each test calls StartMatch first, because hub, player and input are null
 * until then. Injected events take effect at the start of the next frame, and a key, button or
 * axis keeps its state until another event changes it, so the order of inject, frame and check
 * matters. Some tests write to the hub or player directly, either to set a starting point or to
 * show that the input reader leaves the value alone. Two parameterised tables cover scheme
 * switching and walking speed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_input_hud/play_controler_input.h"
#include "game/controls/controls_fixture.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/item_btn.h"
#include "weapons/normal_inventory.h"

namespace tess {
namespace {

using Scheme = GameManager::InputType;

TEST_F(ControlsTest, ADesktopStartsWithKeyboardAndMouseAndLooksAroundAtOnce) {
    StartMatch();
    EXPECT_EQ(hub->_InputType, Scheme::KBM);
    EXPECT_EQ(input->CursorLockState(), CursorLockMode::Locked);
    EXPECT_FALSE(input->CursorVisible());
    EXPECT_FLOAT_EQ(hub->_Sensitivity.XSens, 1.0f);
    EXPECT_FLOAT_EQ(hub->_Sensitivity.YSens, 1.0f);
    input->InjectMouseDelta({10, 5});
    Frame();
    // At sensitivity 1 the look value is a tenth of the mouse delta: 10 gives 1.0 and 5 gives 0.5.
    // The other mouse tests here count on the same scale.
    EXPECT_FLOAT_EQ(hub->MouseX, 1.0f);
    EXPECT_FLOAT_EQ(hub->MouseV, 0.5f);
}

// One row of the switching table. Rows where from equals to check that the keys are ignored.
struct SwitchCase {
    std::string name;
    std::vector<KeyCode> keys;  // down in the same frame
    Scheme from, to;
};

class SchemeSwitchTest : public ControlsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SchemeSwitchTest, FunctionKeysPickTheScheme) {
    const SwitchCase& c = GetParam();
    StartMatch();
    GameObject& holder = game.Context().CreateObject("MobileControlHolder");
    hub->MobileControlHolder = &holder;
    // The starting scheme is set directly and given a frame of its own, so a change seen later
    // comes from the keys.
    hub->ChangeInput(c.from);
    Frame();
    // The keys go down ahead of one shared frame, so rows with two keys show which scheme wins: F2
    // over F3, and F3 over F1.
    for (KeyCode key : c.keys) input->InjectKey(key, true);
    Frame();
    EXPECT_EQ(hub->_InputType, c.to);
    // The touch controls are shown in the touch scheme alone, so the row that leaves touch also
    // checks that they are hidden again.
    EXPECT_EQ(holder.ActiveSelf(), c.to == Scheme::Touch);
}

// The lambda turns each row's name into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SchemeSwitchTest,
    ::testing::Values(
        SwitchCase{"F2IsController", {KeyCode::F2}, Scheme::KBM, Scheme::Controller},
        SwitchCase{"F3IsTouch", {KeyCode::F3}, Scheme::KBM, Scheme::Touch},
        SwitchCase{"F1IsKeyboardAndMouse", {KeyCode::F1}, Scheme::Controller, Scheme::KBM},
        SwitchCase{"F1LeavesTouch", {KeyCode::F1}, Scheme::Touch, Scheme::KBM},
        SwitchCase{"ControllerBeatsTouch", {KeyCode::F3, KeyCode::F2}, Scheme::KBM,
                   Scheme::Controller},
        SwitchCase{"TouchBeatsKeyboard", {KeyCode::F1, KeyCode::F3}, Scheme::KBM, Scheme::Touch},
        // The top-row digits are the fixed inventory's slot keys.
        SwitchCase{"DigitsLeaveTheScheme", {KeyCode::Alpha0, KeyCode::Alpha1, KeyCode::Alpha2},
                   Scheme::Controller, Scheme::Controller},
        SwitchCase{"KeypadDigitsDoNothing", {KeyCode::Keypad1}, Scheme::KBM, Scheme::KBM},
        SwitchCase{"OtherKeysDoNothing", {KeyCode::W}, Scheme::Controller, Scheme::Controller}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControlsTest, TouchOnADesktopFreesTheCursorAndKeepsItsControlsShown) {
    StartMatch();
    GameObject& holder = game.Context().CreateObject("MobileControlHolder");
    holder.SetActive(false);
    hub->MobileControlHolder = &holder;
    Tap(KeyCode::F3);
    EXPECT_EQ(hub->_InputType, Scheme::Touch);
    EXPECT_NE(input->CursorLockState(), CursorLockMode::Locked);
    EXPECT_TRUE(input->CursorVisible());
    // Hidden again without a scheme change. One frame must bring it back, which shows that the
    // holder is kept active during touch and not just switched on by F3.
    holder.SetActive(false);
    Frame();
    EXPECT_TRUE(holder.ActiveSelf());
    // The keyboard reader does nothing in touch: the touch controls' values stand.
    hub->V = 0.3f;
    input->InjectKey(KeyCode::W, true);
    Frame(3);
    EXPECT_FLOAT_EQ(hub->V, 0.3f);
}

// One row of the walking table. The input is full forward and full left, so v is the expected size
// on both axes: V is +v and X is -v.
struct WalkCase {
    std::string name;
    Scheme scheme;
    bool shift;
    bool stick;  // forward on the controller's left stick instead of W
    float v;
};

class WalkClampTest : public ControlsTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkClampTest, LeftShiftWalksOnlyWithKeyboardAndMouse) {
    const WalkCase& c = GetParam();
    StartMatch();
    hub->ChangeInput(c.scheme);
    if (c.shift) input->InjectKey(KeyCode::LeftShift, true);
    if (c.stick) {
        // The same direction as W and A together, which lets keyboard and stick rows share their
        // expected values.
        input->InjectControllerAdded(1);
        input->InjectControllerAxis(1, ControllerAxis::LeftY, 1.0f);
        input->InjectControllerAxis(1, ControllerAxis::LeftX, -1.0f);
    } else {
        input->InjectKey(KeyCode::W, true);
        input->InjectKey(KeyCode::A, true);
    }
    Frame(2);
    EXPECT_NEAR(hub->V, c.v, 1e-4f);
    EXPECT_NEAR(hub->X, -c.v, 1e-4f);
}

// One over the square root of two, the share of each axis when a full diagonal has length 1.
// Walking limits each axis to 0.5 and does not halve the vector: 0.7071 becomes 0.5, where halving
// would give 0.354.
constexpr float kDiagonal = 0.70710677f;

// The scheme decides about Shift, not the device: the stick is slowed in the keyboard scheme, and
// W and A run at full speed in the controller scheme.
INSTANTIATE_TEST_SUITE_P(
    Table, WalkClampTest,
    ::testing::Values(
        WalkCase{"KeyboardRuns", Scheme::KBM, false, false, kDiagonal},
        WalkCase{"KeyboardWalksWithShift", Scheme::KBM, true, false, 0.5f},
        WalkCase{"ControllerIgnoresShift", Scheme::Controller, true, false, kDiagonal},
        WalkCase{"StickWalksWithShiftInKeyboardScheme", Scheme::KBM, true, true, 0.5f},
        WalkCase{"StickRunsInControllerScheme", Scheme::Controller, true, true, kDiagonal}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControlsTest, FullForwardWithShiftIsHalfSpeedOnlyWithKeyboardAndMouse) {
    StartMatch();
    input->InjectKey(KeyCode::LeftShift, true);
    input->InjectKey(KeyCode::W, true);
    Frame();
    EXPECT_FLOAT_EQ(hub->V, 0.5f);
    // Shift and W stay down during this tap, so the scheme is all that changes between 0.5 and
    // 1.0.
    Tap(KeyCode::F2);
    EXPECT_FLOAT_EQ(hub->V, 1.0f);
}

TEST_F(ControlsTest, GUnlocksAndRelocksTheCursorAndTheMouseLookFollows) {
    StartMatch();
    input->InjectMouseDelta({20, 0});
    Frame();
    EXPECT_FLOAT_EQ(hub->MouseX, 2.0f);

    input->InjectKey(KeyCode::G, true);
    input->InjectMouseDelta({20, 10});
    Frame();
    EXPECT_EQ(input->CursorLockState(), CursorLockMode::Confined);
    EXPECT_TRUE(input->CursorVisible());
    input->InjectKey(KeyCode::G, false);
    // With the cursor free this delta must give 0, where a locked cursor would give 2.0 and 1.0.
    // The look values of the frame in which G goes down are not checked.
    input->InjectMouseDelta({20, 10});
    Frame();
    EXPECT_FLOAT_EQ(hub->MouseX, 0.0f);
    EXPECT_FLOAT_EQ(hub->MouseV, 0.0f);

    Tap(KeyCode::G);
    EXPECT_EQ(input->CursorLockState(), CursorLockMode::Locked);
    EXPECT_FALSE(input->CursorVisible());
    // Gives exactly -3.0, so movement made while the cursor was free is dropped and not added once
    // it locks again.
    input->InjectMouseDelta({-30, 0});
    Frame();
    EXPECT_FLOAT_EQ(hub->MouseX, -3.0f);
}

TEST_F(ControlsTest, AConnectedControllerLooksWithItsStickWhateverTheCursor) {
    StartMatch();
    input->InjectControllerAdded(1);
    input->InjectControllerAxis(1, ControllerAxis::RightX, 1.0f);
    // The mouse alone would give 5.0 on both axes. The expected 1.0 and 0.0 show that the stick
    // replaces the mouse and is not added to it.
    input->InjectMouseDelta({50, 50});
    Frame();
    EXPECT_FLOAT_EQ(hub->MouseX, 1.0f);
    EXPECT_FLOAT_EQ(hub->MouseV, 0.0f);
    Tap(KeyCode::G);
    // The stick is still held over, and unlocking the cursor must not stop it as it stops the
    // mouse.
    EXPECT_FLOAT_EQ(hub->MouseX, 1.0f);
}

TEST_F(ControlsTest, OverAButtonAimAndFireKeepTheirLastState) {
    StartMatch();
    EngineContext& context = game.Context();
    GameObject& canvas = context.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& button = context.CreateObject("Button", &canvas.GetTransform());
    button.AddComponent<RectTransform>().PinTo({0.5f, 0.5f}, {200, 100});
    button.AddComponent<Button>();
    // Has to fall inside the 200 by 100 button pinned to the canvas centre, so another view size
    // in the fixture would need other coordinates.
    const Vector2 onButton{640, 360};
    const Vector2 offButton{100, 100};
    Tap(KeyCode::G);  // a free cursor to point with

    input->InjectMouseMove(offButton, {});
    input->InjectMouseButton(kMouseRight, true);
    Frame();
    EXPECT_TRUE(hub->AimPressed);
    EXPECT_TRUE(hub->ThrottleDownPressed);

    input->InjectMouseMove(onButton, {});
    // Both buttons change while the pointer is over the UI, and neither change may come through:
    // aim stays on although right is up, and fire stays off although left is down.
    input->InjectMouseButton(kMouseRight, false);
    input->InjectMouseButton(kMouseLeft, true);
    Frame(2);
    EXPECT_TRUE(hub->IsPointerOverUIObject());
    EXPECT_TRUE(hub->AimPressed);
    EXPECT_TRUE(hub->ThrottleDownPressed);
    EXPECT_FALSE(hub->ShootPressed);
    EXPECT_FALSE(hub->ThrottleUpPressed);

    // Moving off the button is enough. No new press is sent, so the states must be read from the
    // buttons as they are held now.
    input->InjectMouseMove(offButton, {});
    Frame();
    EXPECT_FALSE(hub->IsPointerOverUIObject());
    EXPECT_FALSE(hub->AimPressed);
    EXPECT_TRUE(hub->ShootPressed);
    EXPECT_TRUE(hub->ThrottleUpPressed);
}

TEST_F(ControlsTest, WithoutDeviceInputTheHubKeepsValuesSetDirectly) {
    StartMatch();
    hub->V = 1.0f;
    hub->X = -0.25f;
    // With no device events the reader must not write zeros over V and X. Tests that steer the
    // character through the hub would otherwise lose their values after one frame.
    Frame(5);
    EXPECT_FLOAT_EQ(hub->V, 1.0f);
    EXPECT_FLOAT_EQ(hub->X, -0.25f);
}

TEST_F(ControlsTest, JumpAndCrouchPressesReachTheCharacter) {
    StartMatch();
    const float ground = player->GetTransform().Position().y;
    Tap(KeyCode::Space);
    Frame(10);
    EXPECT_GT(player->GetTransform().Position().y, ground + 0.3f);
    // Lets the character land, for up to 3 seconds, so that the crouch key is not pressed in
    // mid-air.
    game.RunUntil([&] { return player->IsGrounded; }, 3.0);
    Tap(KeyCode::X);
    EXPECT_TRUE(player->IsCrouch);
}

TEST_F(ControlsTest, EscapeOpensAndClosesTheSettings) {
    StartMatch();
    GameObject* menu = game.Context().Find("FrontEndMenu");
    ASSERT_NE(menu, nullptr);
    Transform* holder = menu->GetTransform().Find("SettingsRoot/Holder");
    ASSERT_NE(holder, nullptr);
    // Compared with the state at the start, so the test holds whether the panel begins open or
    // closed.
    const bool before = holder->Object().ActiveSelf();
    Tap(KeyCode::Escape);
    EXPECT_NE(holder->Object().ActiveSelf(), before);
    Tap(KeyCode::Escape);
    EXPECT_EQ(holder->Object().ActiveSelf(), before);
}

TEST_F(ControlsTest, CyclingItemsWrapsAroundBothEnds) {
    StartMatch();
    Tap(KeyCode::Q);  // the developer key that hands out a rifle
    const int count = static_cast<int>(player->TheItems.size());
    ASSERT_GE(count, 2);
    PlayControlerInput* reader = hub->ControlerInput.Get();
    ASSERT_NE(reader, nullptr);
    // With three items the selection goes 2, right to 0, left to 2, left to 1. The reader's
    // methods are called directly, so this covers the wrapping without any key binding.
    player->SelectItem(count - 1);
    reader->CycleItemsRight();
    EXPECT_EQ(player->ActiveItem, 0);
    reader->CycleItemsLeft();
    EXPECT_EQ(player->ActiveItem, count - 1);
    reader->CycleItemsLeft();
    EXPECT_EQ(player->ActiveItem, count - 2);
}

// The keys and the wheel a desktop player uses to change the held item, through the device
// events the window sends.
TEST_F(ControlsTest, CycleKeysAndTheWheelChangeTheHeldItem) {
    struct Case {
        const char* name;
        KeyCode key;       // tapped, unless None
        float wheelSteps;  // one wheel event of this many steps (positive is up)
        int step;          // +1 next item, -1 previous
    };
    const Case cases[] = {
        {"] next", KeyCode::RightBracket, 0.0f, 1},
        {". next", KeyCode::Period, 0.0f, 1},
        {"[ previous", KeyCode::LeftBracket, 0.0f, -1},
        {", previous", KeyCode::Comma, 0.0f, -1},
        {"wheel down next", KeyCode::None, -1.0f, 1},
        {"wheel up previous", KeyCode::None, 1.0f, -1},
    };
    StartMatch();
    const int count = static_cast<int>(player->TheItems.size());
    // Each case starts from slot 1 and moves to 0 or 2, so three items are needed for both
    // neighbours to exist without wrapping.
    ASSERT_GE(count, 3);
    for (const Case& c : cases) {
        player->SelectItem(1);
        Frame();
        if (c.key != KeyCode::None) {
            Tap(c.key);
        } else {
            input->InjectMouseWheel({0.0f, c.wheelSteps});
            // Tap also runs two frames, so key and wheel cases are checked after the same time.
            Frame(2);
        }
        EXPECT_EQ(player->ActiveItem, 1 + c.step) << c.name;
        // The index could move while the character still holds the old item, so the held object is
        // checked as well.
        EXPECT_EQ(player->TheActiveItem.Get(), player->SlotItem(1 + c.step)) << c.name;
        // Only the selected slot's button is marked.
        const NormalInventory* inventory = hub->TheNormalInventory->GetComponent<NormalInventory>();
        ASSERT_NE(inventory, nullptr);
        for (std::size_t i = 0; i < inventory->TheBtns.size(); ++i) {
            const bool selected = static_cast<int>(i) == 1 + c.step;
            EXPECT_EQ(inventory->TheBtns[i]->BgColor == ItemBtn::kActiveColor, selected)
                << c.name << ", button " << i;
        }
    }
    // A frame without a wheel step leaves the selection alone.
    player->SelectItem(0);
    Frame(3);
    EXPECT_EQ(player->ActiveItem, 0);
    // Wheel up means previous, so from slot 0 it wraps round to the last item.
    input->InjectMouseWheel({0.0f, 1.0f});
    Frame(2);
    EXPECT_EQ(player->ActiveItem, count - 1);
}

// In the fixed inventory the free slots are passed over.
TEST_F(ControlsTest, CyclingPassesOverEmptySlots) {
    StartMatch();
    player->TheItems.resize(4);  // the fixed layout's four slots, two of them free
    // Copied before slot 1 is cleared, which leaves items in slots 0 and 2 and gaps at 1 and 3.
    // Going right from 0 skips 1 and gives 2, then skips 3 and wraps to 0. Going left from 0 skips
    // 3 and gives 2.
    player->TheItems[2] = player->TheItems[1];
    player->TheItems[1] = {};
    player->TheItems[3] = {};
    player->SelectItem(0);
    Frame();
    Tap(KeyCode::RightBracket);
    EXPECT_EQ(player->ActiveItem, 2);
    Tap(KeyCode::RightBracket);
    EXPECT_EQ(player->ActiveItem, 0);
    Tap(KeyCode::LeftBracket);
    EXPECT_EQ(player->ActiveItem, 2);
}

TEST_F(ControlsTest, PageDownHurtsAndPageUpHealsTheCharacterOnFoot) {
    StartMatch();
    Tap(KeyCode::PageDown);
    Tap(KeyCode::PageDown);
    // The two hits come out of the shield and leave health at 100. A single PageUp then brings the
    // shield from 80 back to 100, making up for both.
    EXPECT_FLOAT_EQ(player->ShieldAmount, 80.0f);
    EXPECT_FLOAT_EQ(player->HealthAmount, 100.0f);
    Tap(KeyCode::PageUp);
    EXPECT_FLOAT_EQ(player->ShieldAmount, 100.0f);
    EXPECT_FLOAT_EQ(player->HealthAmount, 100.0f);
}

TEST_F(ControlsTest, TheKeyboardReachesTheDeveloperKeysBesideAScript) {
    StartMatch();
    input->InjectKey(KeyCode::E, true);
    Frame();
    // Upper and lower case ask about the same key.
    EXPECT_TRUE(hub->GetKeyDown('E'));
    EXPECT_TRUE(hub->GetKeyDown('e'));
    EXPECT_FALSE(hub->GetKeyDown('Q'));
    // E is still held in this frame, so the false below shows that the call reports the press
    // itself and not a key being down.
    Frame();
    EXPECT_FALSE(hub->GetKeyDown('E'));
}

TEST_F(ControlsTest, DrivingReadsTheSecondaryAimButTheThrottlePairFollowsTheMainOne) {
    StartMatch();
    GameObject* spawned =
        hub->SpawnVehicle_Name("Saloon", VehicleType::Car, {0, 0.5f, 8}, {}, nullptr, 0, false);
    ASSERT_NE(spawned, nullptr);
    Frame(10);
    player->EnterVehicle(spawned->GetComponent<VehicleManager>(), true);
    Frame(5);
    // The bindings checked below are those of a driver, so the test stops here if the player did
    // not get the driving seat.
    ASSERT_TRUE(player->OnDrivingSeat());
    input->InjectControllerAdded(1);
    input->InjectControllerAxis(1, ControllerAxis::LeftTrigger, 1.0f);
    Frame();
    EXPECT_FALSE(hub->AimPressed);
    EXPECT_TRUE(hub->ThrottleDownPressed);
    // Let go before the shoulder button goes down, or the trigger would keep ThrottleDownPressed
    // true and hide which control sets what.
    input->InjectControllerAxis(1, ControllerAxis::LeftTrigger, 0.0f);
    input->InjectControllerButton(1, ControllerButton::LeftShoulder, true);
    Frame();
    EXPECT_TRUE(hub->AimPressed);
    EXPECT_FALSE(hub->ThrottleDownPressed);
    // In a car the throttle action drives V, and the hand brake its button.
    input->InjectKey(KeyCode::W, true);
    // On foot the same key makes the character jump. In the driving seat it has to reach the hand
    // brake.
    input->InjectKey(KeyCode::Space, true);
    Frame();
    EXPECT_FLOAT_EQ(hub->V, 1.0f);
    EXPECT_TRUE(hub->HandBrake);
}

}  // namespace
}  // namespace tess
