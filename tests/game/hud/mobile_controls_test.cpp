/*
 * Drives the touch scheme in a match and checks what arrives in the hub's input fields and at the
 * player. Touches are injected into the InputService at the centres of named widgets, pass through
 * the UI, and end as values such as V, X and ShootPressed. Some tests call the button methods of
 * MobileControls directly, where only the named action matters.
 */
#include "camera_input_hud/mobile_controls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "game/weapons/combat_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/input/input_service.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/ui_service.h"
#include "player/player.h"

namespace tess {
namespace {

// The touch scheme in a match, driven with touches through the input layer.
class TouchControls : public ::testing::Test {
protected:
    void SetUp() override {
        local = &combat.Start("Test");
        hub().ChangeInput(GameManager::InputType::Touch);
        input = game().Context().Service<InputService>();
        // The scheme is switched on a running match, and these frames let the switch take effect
        // before the controls are looked up.
        game().RunSeconds(0.1);
        controls = game().Context().FindObjectOfType<MobileControls>();
        ASSERT_NE(controls, nullptr);
    }
    GameFixture& game() { return combat.game; }
    GameManager& hub() { return *game().Hub(); }
    // A missing widget is reported, but the test goes on with (0, 0): gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    Vector2 CentreOf(std::string_view name) {
        const GameObject* widget = FindWidget(game().Context(), name);
        EXPECT_NE(widget, nullptr) << name;
        const std::optional<UiRect> rect =
            widget ? UiOf(game().Context())->ScreenRectOf(*widget) : std::nullopt;
        return rect ? rect->Center() : Vector2{};
    }
    // The widgets take the touch after the frame's updates: the controls read it a frame on.
    void Touch(int finger, TouchPhase phase, Vector2 at) {
        input->InjectTouch(finger, phase, at);
        game().Context().RunFrames(2);
    }

    CombatFixture combat;
    Player* local = nullptr;
    InputService* input = nullptr;
    MobileControls* controls = nullptr;
};

TEST_F(TouchControls, TheWalkingStickWritesTheMoveInputAndLetsGoAtRest) {
    const Vector2 at = CentreOf("MoveJoystick");
    Touch(3, TouchPhase::Began, at);
    // An offset of 35 reads as 0.5, and 70 in the firing test as 1.0, so the value grows with the
    // distance from the touch's start.
    Touch(3, TouchPhase::Moved, at + Vector2{0, 35});
    EXPECT_NEAR(hub().V, 0.5f, 0.05f);
    EXPECT_NEAR(hub().X, 0.0f, 0.05f);
    Touch(3, TouchPhase::Ended, at + Vector2{0, 35});
    game().Context().RunFrames(1);
    EXPECT_EQ(hub().V, 0.0f);
}

TEST_F(TouchControls, FireIsHeldWhileAFingerStaysOnItAndOnlyWithAnAimableItem) {
    EXPECT_EQ(FindWidget(game().Context(), "NonVehicleWeaponHud/Shoot"), nullptr) << "fists";
    ASSERT_NE(combat.GiveAndSelect(*local, "Ak47"), nullptr);
    game().RunSeconds(0.05);
    // Looked up only now, since the button does not exist while the player has bare fists.
    const Vector2 fire = CentreOf("NonVehicleWeaponHud/Shoot");
    Touch(5, TouchPhase::Began, fire);
    EXPECT_TRUE(hub().ShootPressed);
    // A second finger walks meanwhile.
    const Vector2 stick = CentreOf("MoveJoystick");
    // Touches are told apart by finger number, so walking with finger 6 must not release the
    // button held by finger 5.
    Touch(6, TouchPhase::Began, stick);
    Touch(6, TouchPhase::Moved, stick + Vector2{70, 0});
    EXPECT_NEAR(hub().X, 1.0f, 0.05f);
    EXPECT_TRUE(hub().ShootPressed);
    Touch(5, TouchPhase::Ended, fire);
    EXPECT_FALSE(hub().ShootPressed);
}

TEST_F(TouchControls, TheHandBrakeHoldsHalfASecondAfterItIsReleased) {
    controls->ButtonDown("HandBrake");
    game().RunSeconds(0.1);
    EXPECT_TRUE(hub().HandBrake);
    controls->ButtonUp("HandBrake");
    // Now 0.4 s after the release, still inside the half second; the next run makes it 0.6 s, past
    // it.
    game().RunSeconds(0.4);
    EXPECT_TRUE(hub().HandBrake);
    game().RunSeconds(0.2);
    EXPECT_FALSE(hub().HandBrake);
}

TEST_F(TouchControls, NamedTapsReachThePlayerAndUnknownNamesDoNothing) {
    EXPECT_FALSE(local->IsCrouch);
    ASSERT_TRUE(TapWidget(game().Context(), "NonVehicleHud/Crouch"));
    game().RunSeconds(0.05);
    EXPECT_TRUE(local->IsCrouch);
    controls->ButtonPressed("NoSuchButton");
    controls->ButtonDown("NoSuchButton");
    EXPECT_TRUE(local->IsCrouch);
    EXPECT_FALSE(hub().ShootPressed);
}

}  // namespace
}  // namespace tess
