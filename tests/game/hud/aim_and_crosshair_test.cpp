/*
 * Checks target picking, the aim marker, the cross hair and the camera shake inside a running
 * match. Each test gets a fresh match from the combat fixture, places characters relative to the
 * camera's view, and gives the local character an item where the case needs one. It then runs a
 * few frames so that the components can react to the changed state before they are checked.
 * Distances are laid out on the ground plane, so the camera's pitch does not alter them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "camera_input_hud/aim_assist.h"
#include "camera_input_hud/camera_shake.h"
#include "camera_input_hud/cross_hair.h"
#include "camera_input_hud/the_cam.h"
#include "game/game_fixture.h"
#include "game/weapons/combat_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "player/player.h"
#include "weapons/item.h"

namespace tess {
namespace {

class AimAndCrossHair : public ::testing::Test {
protected:
    // Start hands back the local character by reference. The pointer is null until this has run
    // and belongs to the match, not to the test.
    void SetUp() override { local = &combat.Start("Test"); }
    GameFixture& Game() { return combat.game; }
    TheCam& Rig() { return *Game().Context().FindObjectOfType<TheCam>(); }
    Camera& MainCamera() { return *Rig().MainCam; }
    // A point `metres` ahead of the local character along the camera's view, on the ground.
    Vector3 Ahead(float metres) {
        // The height is dropped before normalizing. A camera looking down would otherwise shorten
        // the horizontal distance and sink the point below the ground.
        Vector3 forward = MainCamera().GetTransform().Forward();
        forward.y = 0.0f;
        return local->GetTransform().Position() + forward.Normalized() * metres;
    }
    CombatFixture combat;
    Player* local = nullptr;
};

TEST_F(AimAndCrossHair, TheNearestLivingCharacterInViewWithin30MetresIsPickedEvenBehindAWall) {
    struct Case {
        const char* name;
        float metres;
        bool behindCamera;
        bool picked;
    };
    const Case cases[] = {
        {"29 m ahead", 29.0f, false, true},
        {"31 m ahead", 31.0f, false, false},
        {"29 m behind the camera", 29.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mirrors the point through the local character. With the character at x = 10 and the
        // point ahead at x = 39, the mirrored one is at x = -19, just as far away but out of view.
        const Vector3 at = c.behindCamera ? local->GetTransform().Position() -
                                                (Ahead(c.metres) - local->GetTransform().Position())
                                          : Ahead(c.metres);
        Player& enemy = combat.Spawn(at, 0.0f, Player::Type::Npc_Cop);
        // The wall stands half way, 14.5 m out in the first case, between the character and the
        // enemy. That enemy must be picked all the same.
        AddBox(Game().Context(), "Wall", Ahead(c.metres * 0.5f) + Vector3{0, 1, 0}, {8, 3, 0.5f});
        Player* picked = GetEnemyClosest(Game().Context(), *local, MainCamera(), 30.0f);
        EXPECT_EQ(picked == &enemy, c.picked);
        // This also clears the way for the next case: the enemy stays in the world, and if it were
        // alive the one at 29 m would be picked in the 31 m case.
        enemy.HealthAmount = 0.0f;  // the dead are never picked
        EXPECT_EQ(GetEnemyClosest(Game().Context(), *local, MainCamera(), 30.0f), nullptr);
    }
}

TEST_F(AimAndCrossHair, TheMarkerShowsOnlyWhileAGunIsHeld) {
    Game().Hub()->_AimAssistMan->SetActive(true);
    AimAssistMan& aim = *Game().Context().FindObjectOfType<AimAssistMan>();
    // The target is in view from the start, so only the held item can decide whether the marker
    // shows.
    combat.Spawn(Ahead(10), 0.0f, Player::Type::Npc_Cop);
    Game().RunSeconds(0.1);
    EXPECT_FALSE(aim.CanTarget()) << "fists";
    ASSERT_NE(combat.GiveAndSelect(*local, "Ak47"), nullptr);
    Game().RunSeconds(0.1);
    EXPECT_TRUE(aim.CanTarget());
    ASSERT_NE(aim.AimTarget.Get(), nullptr);
    ASSERT_NE(combat.GiveAndSelect(*local, "RocketLauncher"), nullptr);
    Game().RunSeconds(0.1);
    EXPECT_FALSE(aim.CanTarget()) << "a launcher is not a gun";
}

TEST_F(AimAndCrossHair, WithAimHeldTheCameraLocksOntoTheMarkedCharacter) {
    GameManager& hub = *Game().Hub();
    ASSERT_TRUE(hub.ActiveMode->AimAssistOn);
    hub._AimAssistMan->SetActive(true);
    ASSERT_NE(combat.GiveAndSelect(*local, "Ak47"), nullptr);
    Vector3 right = MainCamera().GetTransform().Right();
    right.y = 0.0f;
    // Standing 4 m aside at 12 m ahead puts the enemy about 18 degrees off the local character's
    // line, since atan(4 / 12) is 18.4. That leaves the camera a clear angle to close.
    Player& enemy = combat.Spawn(Ahead(12) + right.Normalized() * 4.0f, 0.0f, Player::Type::Npc_Cop);
    const AimAssistMan& aim = *Game().Context().FindObjectOfType<AimAssistMan>();
    const auto angleToTarget = [&] {
        const Transform& rig = Rig().GetTransform();
        const Vector3 to = (aim.AimTarget->Position() - rig.Position()).Normalized();
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN, hence the clamp. The factor 57.2958 turns radians into degrees.
        return std::acos(std::clamp(Vector3::Dot(rig.Forward(), to), -1.0f, 1.0f)) * 57.2958f;
    };
    Game().RunSeconds(0.1);
    ASSERT_TRUE(aim.CanTarget());
    // TargetObj is the character's own transform, whereas the angle is measured to AimTarget, the
    // point that the marker stands on.
    ASSERT_EQ(aim.TargetObj.Get(), &enemy.GetTransform());
    const float before = angleToTarget();
    EXPECT_GT(before, 5.0f);
    hub.AimPressed = true;
    Rig().LookTimestamp = Game().Context().Time().Time() + 5.0;
    Game().RunSeconds(0.1);
    EXPECT_LT(angleToTarget(), 2.0f);
}

TEST_F(AimAndCrossHair, TheCrossHairStyleFollowsTheHeldItem) {
    CrossHair& crossHair = *Game().Context().FindObjectOfType<CrossHair>();
    // Gives the index of the first active style object, or -1 when none is active. Null entries
    // are passed over.
    const auto shown = [&] {
        for (std::size_t i = 0; i < crossHair.TheObjs.size(); ++i) {
            if (crossHair.TheObjs[i] && crossHair.TheObjs[i]->ActiveSelf()) return static_cast<int>(i);
        }
        return -1;
    };
    Game().RunSeconds(0.05);
    EXPECT_EQ(shown(), 1) << "empty hands are a melee item";
    struct Case {
        const char* item;
        int style;
    };
    // The launcher comes between two guns, so style 2 has to be chosen again after another style
    // was shown.
    for (const Case c : {Case{"Ak47", 2}, Case{"RocketLauncher", 3}, Case{"Handgun", 2}}) {
        SCOPED_TRACE(c.item);
        ASSERT_NE(combat.GiveAndSelect(*local, c.item), nullptr);
        Game().RunSeconds(0.05);
        EXPECT_EQ(shown(), c.style);
    }
    // The handgun is still held here, so the phone has to win over the item's own style.
    local->OnPhone = true;
    Game().RunSeconds(0.05);
    EXPECT_EQ(shown(), 0);
}

TEST_F(AimAndCrossHair, APinnedCrossHairReturnsToTheCentreWithinASecond) {
    CrossHair& crossHair = *Game().Context().FindObjectOfType<CrossHair>();
    RectTransform& rect = *crossHair.Object().GetComponent<RectTransform>();
    crossHair.PhysicalPos(Ahead(10) + Vector3{3, 2, 0});
    Game().RunSeconds(0.1);
    EXPECT_GT(rect.anchoredPosition.Magnitude(), 1.0f);
    Game().RunSeconds(1.0);
    EXPECT_EQ(rect.anchoredPosition, Vector2{});
}

TEST_F(AimAndCrossHair, ASecondShakeReplacesTheFirstAndTheMountComesBackToRest) {
    CameraShake& shake = *Game().Context().FindObjectOfType<CameraShake>(true);
    // Read before the first shake, because during a shake the local position includes the offset.
    const Vector3 rest = shake.camTransform->LocalPosition();
    shake.ShakeCam(0.7f, 1.0f);
    Game().RunSeconds(0.1);
    EXPECT_GT(Vector3::Distance(shake.camTransform->LocalPosition(), rest), 0.0f);
    // The first shake still has about 0.9 s to run. If the durations added up or the longer one
    // won, the mount would still be moving after the 0.2 s below.
    shake.ShakeCam(0.2f, 0.1f);
    EXPECT_FLOAT_EQ(shake.shakeAmount, 0.2f);
    EXPECT_FLOAT_EQ(shake.shakeDuration, 0.1f);
    Game().RunSeconds(0.2);
    EXPECT_EQ(shake.camTransform->LocalPosition(), rest);
    EXPECT_FALSE(shake.Enabled());
}

TEST_F(AimAndCrossHair, TheLocalPlayersShotShakesTheView) {
    CameraShake& shake = *Game().Context().FindObjectOfType<CameraShake>(true);
    Item* gun = combat.GiveAndSelect(*local, "Ak47");
    ASSERT_NE(gun, nullptr);
    // Calls the item's shake directly, so the check needs neither a target nor a fired round.
    gun->CamShake();
    EXPECT_TRUE(shake.Enabled());
    EXPECT_FLOAT_EQ(shake.shakeAmount, gun->_EffectMan.ShakeAmount);
}

}  // namespace
}  // namespace tess
