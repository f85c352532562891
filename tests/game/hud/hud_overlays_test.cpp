/*
 * Checks the hurt tint, the wasted screen and the name tags over players in a single-player match
 * that has set up. The tests change what the overlays depend on, such as health, the hub's player
 * list or a position, then run frames and look at the widgets. Name tags need the mode's flag, an
 * active overlay and a refresh before they appear, and Show does these in order. Added players
 * have their Player component disabled, so they stay where they are put.
 */
#include "camera_input_hud/hud_overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera_input_hud/player_name_overlay.h"
#include "camera_input_hud/the_cam.h"
#include "game/game_fixture.h"
#include "game/hud/hud_match_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_service.h"
#include "player/player.h"

namespace tess {
namespace {

using HudOverlays = HudMatch;

TEST_F(HudOverlays, TheHurtTintFadesAndGoesThreeSecondsAfterTheLastHit) {
    GameObject& overlay = *Hub().HurtUi.Get();
    const HurtUi& hurt = *overlay.GetComponent<HurtUi>();
    Hub().ShowHurtUi();
    game.RunSeconds(0.02);
    ASSERT_TRUE(overlay.ActiveSelf());
    const UiImage& image = *overlay.GetComponent<UiImage>();
    const float start = image.color.a;
    game.RunSeconds(0.5);
    EXPECT_LT(image.color.a, start) << "the tint fades";
    // Half a second in, the tint must lie strictly between its start and final alpha, which tells
    // a gradual fade from a jump.
    EXPECT_GT(image.color.a, hurt.FinalColor.a);
    game.RunSeconds(1.5);
    Hub().ShowHurtUi();  // a second hit two seconds in starts the fade and the 3 s again
    game.RunSeconds(0.02);
    EXPECT_NEAR(image.color.a, hurt.StartColor.a, 0.02f);
    // With the 0.02 s above, the second hit is now 2.82 s old and the tint must still show. The
    // 0.3 s further on make it 3.12 s. Counted from the first hit, it would have gone about 1 s
    // after the second.
    game.RunSeconds(2.8);
    EXPECT_TRUE(overlay.ActiveSelf());
    game.RunSeconds(0.3);
    EXPECT_FALSE(overlay.ActiveSelf());
}

TEST_F(HudOverlays, WastedStaysWhileTheLocalCharacterIsDeadAndFollowed) {
    GameObject& wasted = *Hub().WastedUi.Get();
    Player& local = *game.LocalPlayer();
    // Health is set to zero before the screen is shown, since the screen goes away again when the
    // character is alive, as the second half checks.
    local.HealthAmount = 0.0f;
    Hub().ShowWastedUi();
    game.RunSeconds(0.1);
    EXPECT_TRUE(wasted.ActiveSelf());
    local.HealthAmount = 100.0f;
    game.RunSeconds(0.1);
    EXPECT_FALSE(wasted.ActiveSelf());
}

class NameTags : public HudOverlays {
protected:
    Player& AddPlayer(const std::string& name, Vector3 at, Player::Type type = Player::Type::Player) {
        GameObject& object = game.Context().CreateObject(name);
        object.SetTag("Player");
        object.GetTransform().SetPosition(at);
        Player& player = object.AddComponent<Player>();
        player.SetEnabled(false);  // stands where the test puts it
        player.TheName = name;
        player.ActiveType = type;
        std::vector<Ref<GameObject>>& players = Hub().ThePlayers;
        // The player may already have been entered in the hub's list when its component was added.
        // The check keeps one entry per object either way, so that a player does not get two tags.
        if (std::none_of(players.begin(), players.end(),
                         [&](const Ref<GameObject>& p) { return p.Get() == &object; }))
            players.emplace_back(&object);
        return player;
    }
    PlayerNameOverlay& Overlay() { return *game.Context().FindObjectOfType<PlayerNameOverlay>(true); }
    void Show() {
        Hub().ActiveMode->ShowPlayerNames = true;
        Overlay().Object().SetActive(true);
        // Builds the tags from the hub's current list, so players have to be added before Show is
        // called.
        Overlay().Refresh();
        game.RunSeconds(0.05);
    }
    // The tag of `player`, or null.
    PlayerNameUI* TagOf(const Player& player) {
        for (const Ref<PlayerNameUI>& tag : Overlay().TheUis) {
            if (tag && tag->Target.Get() == &player) return tag.Get();
        }
        return nullptr;
    }
    // The distance runs from the camera along its view, not from the local character. The point is
    // lowered by 1 m because it marks the feet, while the tag stands over the head.
    Vector3 InFront(float metres, float sideways = 0.0f) {
        const Transform& camera = game.Context().FindObjectOfType<TheCam>()->MainCam->GetTransform();
        return camera.Position() + camera.Forward() * metres + camera.Right() * sideways -
               Vector3::Up();
    }
};

TEST_F(NameTags, OtherPlayersWearTheirNameAsPlainTextButTownAgentsAndTheCameraTargetDoNot) {
    // The name contains markup on purpose: the tag has to show the brackets as typed and not turn
    // the name bold.
    Player& ann = AddPlayer("<b>Ann</b>", InFront(10));
    Player& cop = AddPlayer("Cop", InFront(12), Player::Type::Npc_Cop);
    Show();
    PlayerNameUI* tag = TagOf(ann);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->NameText->DisplayedText(), "<b>Ann</b>");
    ann.TheName = "Ann Lee";  // the member's details came later
    game.RunSeconds(0.05);
    EXPECT_EQ(tag->NameText->DisplayedText(), "Ann Lee");
    EXPECT_EQ(TagOf(cop), nullptr);
    EXPECT_EQ(TagOf(*game.LocalPlayer()), nullptr);
    // In view the tag stands on the point over the player's head, without a direction mark.
    const UiService& ui = *UiOf(game.Context());
    const std::optional<UiRect> rect = ui.ScreenRectOf(tag->Object());
    ASSERT_TRUE(rect.has_value());
    EXPECT_NEAR(rect->Center().x, ui.ScreenSize().x / 2, 40.0f);
    EXPECT_FALSE(tag->DirHolder->ActiveSelf());
}

TEST_F(NameTags, APlayerOffScreenIsPinnedToTheEdgeWithItsDirection) {
    // At 5 m ahead and 40 m to the side the player is about 83 degrees off the view axis, since
    // atan(40 / 5) is 82.9, and so beyond the right edge of the screen.
    Player& bob = AddPlayer("Bob", InFront(5, 40));  // far to the right
    Show();
    PlayerNameUI* tag = TagOf(bob);
    ASSERT_NE(tag, nullptr);
    const UiService& ui = *UiOf(game.Context());
    const std::optional<UiRect> rect = ui.ScreenRectOf(tag->Object());
    ASSERT_TRUE(rect.has_value());
    EXPECT_NEAR(rect->Center().x, tag->MaxBounds.x - 120.0f, 1.0f);
    EXPECT_TRUE(tag->DirHolder->ActiveSelf());
    EXPECT_TRUE(tag->Dirs[PlayerNameUI::Right]->ActiveSelf());
    EXPECT_FALSE(tag->Dirs[PlayerNameUI::Left]->ActiveSelf());
    // Back in view, the mark goes 0.1 s after the last clamp.
    bob.GetTransform().SetPosition(InFront(10));
    // Twice the 0.1 s delay, so the check does not hang on the exact frame in which the mark goes.
    game.RunSeconds(0.2);

    EXPECT_FALSE(tag->DirHolder->ActiveSelf());
}

TEST_F(NameTags, APlayerThatLeavesTakesItsTagAndTheOthersAreRebuilt) {
    Player& ann = AddPlayer("Ann", InFront(10));
    Player& bob = AddPlayer("Bob", InFront(10, 2));
    Show();
    // Two tags for three characters, as the local one is the camera's target and gets none.
    ASSERT_EQ(Overlay().TheUis.size(), 2u);
    // The entry leaves the hub's list and the object is destroyed before the next frame, so the
    // overlay finds both changes at once.
    std::erase_if(Hub().ThePlayers, [&](const Ref<GameObject>& o) { return o.Get() == &ann.Object(); });
    game.Context().Destroy(ann.Object());
    game.RunSeconds(0.1);
    ASSERT_EQ(Overlay().TheUis.size(), 1u);
    EXPECT_NE(TagOf(bob), nullptr);
}

}  // namespace
}  // namespace tess
