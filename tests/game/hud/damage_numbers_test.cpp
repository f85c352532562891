/*
 * Shows one pooled hit number in the world and checks that a HUD label carries the same digits at
 * the matching place on the screen. DamageNumbers keeps the labels, while the HitShow holds the
 * text and the world position. The test projects that position through the main camera and
 * compares it with the label's rectangle. It then waits for the number to end and expects its
 * label to go too.
 */
#include "camera_input_hud/damage_numbers.h"

#include <gtest/gtest.h>

#include "camera_input_hud/the_cam.h"
#include "game/weapons/combat_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_placement.h"
#include "platform/ui/ui_service.h"
#include "player/player.h"
#include "weapons/hit_show.h"
#include "weapons/pool.h"

namespace tess {
namespace {

TEST(DamageNumbers, TheDigitsStandOnTheNumberInTheWorldAndGoWithIt) {
    CombatFixture combat;
    Player& shooter = combat.Start("Test");
    GameFixture& game = combat.game;
    const Transform& eye = game.Context().FindObjectOfType<TheCam>()->MainCam->GetTransform();
    Vector3 ahead = eye.Forward();
    ahead.y = 0.0f;
    // A number from the pool, shown over a point 8 m ahead, as a hit there shows it.
    HitShow& shown = *combat.ThePool().HitShowObjs.front();
    shown.GetTransform().SetPosition(shooter.GetTransform().Position() + ahead.Normalized() * 8.0f +
                                     Vector3{0, 1, 0});
    shown.Object().SetActive(true);
    shown.SetText("10");
    game.RunSeconds(0.1);

    const DamageNumbers& numbers = *game.Context().FindObjectOfType<DamageNumbers>();
    const GameObject* label = nullptr;
    // Labels may hold null or inactive entries, so the search takes an entry that is active now.
    for (const Ref<GameObject>& entry : numbers.Labels) {
        if (entry && entry->ActiveSelf()) label = entry.Get();
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<Text>()->GetText(), "10");
    const HitShow* number = game.Context().FindObjectOfType<HitShow>();
    ASSERT_NE(number, nullptr);
    const UiService& ui = *UiOf(game.Context());
    // Projected after the frames have run and from the Holder, not from the point set above, so
    // movement of the number since then is included.
    const UiScreenPoint expected = WorldToUiPoint(
        ui, *game.Context().FindObjectOfType<TheCam>()->MainCam, number->Holder->Position());
    ASSERT_TRUE(expected.inFront);
    const std::optional<UiRect> rect = ui.ScreenRectOf(*label);
    ASSERT_TRUE(rect.has_value());
    EXPECT_LT((rect->Center() - expected.position).Magnitude(), 2.0f);

    game.RunSeconds(1.5);  // the number hides itself, and its digits with it
    // A null entry counts as hidden, so labels may be either destroyed or kept for reuse.
    for (const Ref<GameObject>& entry : numbers.Labels) EXPECT_FALSE(entry && entry->ActiveSelf());
}

}  // namespace
}  // namespace tess
