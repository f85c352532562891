/*
 * Checks what a shot does to bodies, surfaces, vehicles and the pooled effects. Some tests pass a
 * hit straight to ResolveShot through Resolve, which leaves out the gun; others go through
 * Item::Action and so meet the fire rate, the magazine and the aim as well. Either way the result
 * is read from the shooter's hit fields and from the pool, where an active object counts as shown.
 * Numbers and marks vanish with game time, so whether a test advances the clock between two shots
 * decides what it still finds.
 */
#include <gtest/gtest.h>

#include <string>

#include "camera_input_hud/the_cam.h"
#include "game/game_fixture.h"
#include "game/weapons/combat_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "player/bones.h"
#include "player/model.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/bullet_hit.h"
#include "weapons/bullet_show.h"
#include "weapons/gun.h"
#include "weapons/hit_show.h"
#include "weapons/item.h"
#include "weapons/pool.h"
#include "weapons/raycast_shoot.h"

namespace tess {
namespace {

using Surface = BulletHit::Type;

// The shown damage number and mark, if any, after a shot.
HitShow* ShownNumber(Pool& pool) {
    // An entry can be null once its object has been destroyed, so it is tested before Object() is
    // called. The first active number wins, so a test that wants the newest one must let the
    // earlier ones disappear first.
    for (const auto& entry : pool.HitShowObjs) {
        if (entry && entry->Object().ActiveSelf()) return entry.Get();
    }
    return nullptr;
}

int ShownMarks(Pool& pool) {
    int count = 0;
    // The && is evaluated before the +=, so each entry adds 1 when it exists and is active, and 0
    // otherwise.
    for (const auto& entry : pool.BulletHitObjs) count += entry && entry->Object().ActiveSelf();
    return count;
}

// Holds a started match with three tagged or plain targets off to the left, at x -20, -30 and -40,
// away from the line along z where victims are spawned.
class ShootingTest : public ::testing::Test {
protected:
    void SetUp() override {
        shooter = &combat.Start("Test", false, {0, 1, 0}, [](EngineContext& context, World&) {
            AddBox(context, "MetalWall", {-20, 2, 10}, {4, 4, 1}, {}, "Metal");
            AddBox(context, "PlainWall", {-30, 2, 10}, {4, 4, 1});
            AddBox(context, "Pond", {-40, 0.05f, 10}, {4, 0.1f, 4}, {}, "Water");
        });
        combat.WithoutCameraRig();
        // Rays here may be cast before another physics step has run, so the colliders are brought
        // to the present transforms first.
        game().Physics().SyncTransforms();
    }
    GameFixture& game() { return combat.game; }
    // The first hit of a ray, which the test then resolves as a shot of the local character.
    RaycastHit Cast(const Vector3& from, const Vector3& dir) {
        RaycastHit hit;
        EXPECT_TRUE(game().Physics().Raycast(from, dir, hit, 100.0f));
        return hit;
    }
    ShotOutcome Resolve(const RaycastHit& hit, float damage) {
        Player& p = *shooter;
        // The shooter's three hit fields are handed over to be written: the tests read HitType
        // from the shooter after this call.
        return ResolveShot(*game().Hub(), hit, {p.HitPos, p.HitNormal, p.HitType}, "Shot", true,
                           damage, p.NetworkId(), p.GetTransform().Position());
    }

    CombatFixture combat;
    Player* shooter = nullptr;
};

// Feeds 10 damage into one body part at a time. The head doubles it to 20, while the spine leaves
// it at 10; the colour follows the head shot first, then whether a shield took the damage.
TEST_F(ShootingTest, BodyPartsMultiplyAndColourTheNumber) {
    Player& victim = combat.Spawn({0, 1, 8}, 180.0f);
    struct Case {
        const char* part;
        float shield;
        float damage;
        HitShow::HitShowType kind;
        Color colour;
    };
    const Case cases[] = {
        {"Head", 100, 20, HitShow::HitShowType::HeadShot, HitShow::kHeadShotColor},
        {"Spine", 100, 10, HitShow::HitShowType::Shield, HitShow::kShieldColor},
        {"Spine", 0, 10, HitShow::HitShowType::Simple, HitShow::kSimpleColor},
    };
    for (const Case& c : cases) {
        // Both amounts are set afresh in each round, so the health checked after the loop comes
        // from the last case alone: with shield 0, its 10 damage takes 100 down to 90.
        victim.HealthAmount = 100;
        victim.ShieldAmount = c.shield;
        Bones* bone = nullptr;
        // The vector returned by the lambda is kept alive by the range-for until the loop ends, so
        // the pointers can be read from it directly.
        for (Bones* b : [&] {
                 std::vector<Bones*> all;
                 victim.ActiveModel->Object().GetComponentsInChildren(all);
                 return all;
             }()) {
            if (b->Object().Name() == c.part) bone = b;
        }
        ASSERT_NE(bone, nullptr);
        // The hit is built by hand on the bone's own object, so the result does not depend on a
        // ray finding that part.
        RaycastHit hit;
        hit.object = &bone->Object();
        hit.point = bone->GetTransform().Position();
        hit.normal = Vector3::Back();
        const ShotOutcome outcome = Resolve(hit, 10.0f);
        EXPECT_EQ(outcome.victim, &victim) << c.part;
        EXPECT_FLOAT_EQ(outcome.dealt, c.damage) << c.part;
        EXPECT_EQ(outcome.kind, c.kind) << c.part;
        EXPECT_EQ(shooter->HitType, static_cast<int>(Surface::Blood));
        HitShow* number = ShownNumber(combat.ThePool());
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->Text, c.damage == 20 ? "20" : "10");
        EXPECT_EQ(number->TextColor, c.colour);
        // Without this wait the number from this case would still be active, and ShownNumber could
        // return it in the next round.
        game().RunSeconds(1.5);  // the number hides itself
        EXPECT_EQ(ShownNumber(combat.ThePool()), nullptr);
    }
    // 20 + 10 on the shield, then 10 on health.
    EXPECT_FLOAT_EQ(victim.HealthAmount, 90.0f);
}

// Covers a ray that meets the character's outer collider, where the hit object names no body part
// and the part has to be worked out from the hit point.
TEST_F(ShootingTest, ACapsuleHitCountsTheNearestBodyPart) {
    Player& victim = combat.Spawn({0, 1, 8}, 180.0f);
    victim.ShieldAmount = 0;
    // Chest height: the spine, not the head, although the neck joint is nearer.
    const Vector3 chest = victim.GetTransform().Position() + Vector3{0, 0.35f, 0};
    // The ray starts 3 units in front of the victim, at about z 5, and runs along +z into its
    // chest.
    const RaycastHit hit = Cast(chest + Vector3{0, 0, -3}, Vector3::Forward());
    ASSERT_EQ(hit.object, &victim.Object());
    const ShotOutcome outcome = Resolve(hit, 10.0f);
    // 10 means the spine was chosen; the head would have doubled the damage to 20.
    EXPECT_FLOAT_EQ(outcome.dealt, 10.0f);
    EXPECT_FLOAT_EQ(victim.HealthAmount, 90.0f);
}

// Each ray meets one kind of surface. The wall without a tag counts as Dirt, and the pond's top,
// at y 0.1, is met by the downward ray before the ground beneath it.
TEST_F(ShootingTest, SurfacesByTagShowAMarkAndNoNumber) {
    struct Case {
        Vector3 from, dir;
        Surface surface;
    };
    const Case cases[] = {
        {{-20, 2, 0}, Vector3::Forward(), Surface::Metal},
        {{-30, 2, 0}, Vector3::Forward(), Surface::Dirt},
        {{-40, 3, 10}, Vector3::Down(), Surface::Water},
        {{60, 3, 0}, Vector3::Down(), Surface::Concrete},  // the ground is tagged Concrete
    };
    for (const Case& c : cases) {
        const ShotOutcome outcome = Resolve(Cast(c.from, c.dir), 10.0f);
        EXPECT_EQ(outcome.surface, static_cast<int>(c.surface));
        EXPECT_FLOAT_EQ(outcome.dealt, 0.0f);
        EXPECT_EQ(shooter->HitType, static_cast<int>(c.surface));
        EXPECT_EQ(ShownNumber(combat.ThePool()), nullptr);
    }
    // No game time passes inside the loop, so the marks of all four shots are still up together;
    // 3.2 seconds later they have gone.
    EXPECT_EQ(ShownMarks(combat.ThePool()), 4);
    game().RunSeconds(3.2);
    EXPECT_EQ(ShownMarks(combat.ThePool()), 0);
}

TEST_F(ShootingTest, AVehicleTakesTheGunsDamageAndShowsMetal) {
    GameObject* car =
        game().Session().Instantiate("Vehicles/Cars/Compact", {10, 1, 30}, Quaternion::Identity());
    ASSERT_NE(car, nullptr);
    game().RunSeconds(0.5);
    // Health is read only after the car has had half a second to settle, so anything the drop does
    // to it stays out of the comparison.
    VehicleManager& vehicle = *car->GetComponent<VehicleManager>();
    const float before = vehicle.Health;
    const RaycastHit hit =
        Cast(car->GetTransform().Position() + Vector3{0, 0.5f, -6}, Vector3::Forward());
    ASSERT_NE(hit.object, nullptr);
    // The ray may meet a child object of the car, so the manager is looked up through the parents.
    ASSERT_NE(hit.object->GetComponentInParent<VehicleManager>(), nullptr);
    const ShotOutcome outcome = Resolve(hit, 12.0f);
    EXPECT_EQ(outcome.surface, static_cast<int>(Surface::Metal));
    EXPECT_FLOAT_EQ(outcome.dealt, 12.0f);
    EXPECT_FLOAT_EQ(vehicle.Health, before - 12.0f);
    // A vehicle reports Metal like the tagged wall, but unlike the wall it takes damage and
    // therefore shows a number.
    EXPECT_NE(ShownNumber(combat.ThePool()), nullptr);
}

// Checks that a physical impact on a body part reaches the health of the character it belongs to.
// The loss is the speed divided by 5, so 15 m/s costs 3 and leaves 97, with 0.6 of slack for the
// simulated contact.
TEST_F(ShootingTest, AHardKnockOnABodyPartHurtsItsCharacterAsAFall) {
    Player& victim = combat.Spawn({0, 1, 8}, 180.0f);
    victim.ShieldAmount = 0;
    Bones* head = nullptr;
    std::vector<Bones*> parts;
    victim.ActiveModel->Object().GetComponentsInChildren(parts);
    for (Bones* b : parts) {
        if (b->Object().Name() == "Head") head = b;
    }
    ASSERT_NE(head, nullptr);
    // A ragdolled body's part has a collider; a crate flies into it at 15 m/s.
    head->Object().AddComponent<SphereCollider>().SetRadius(0.12f);
    GameObject& crate = game().Context().CreateObject("Crate");
    // The crate's lower face passes 0.01 above the centre of the head (0.11 minus half of 0.2), so
    // it strikes the sphere almost squarely. With gravity off it keeps that height over the gap of
    // roughly 0.78 units.
    crate.GetTransform().SetPosition(head->GetTransform().Position() + Vector3{0, 0.11f, -1.0f});
    crate.AddComponent<BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
    Rigidbody& body = crate.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({0, 0, 15});
    ASSERT_TRUE(game().RunUntil([&] { return victim.HealthAmount < 100.0f; }, 1.0));
    EXPECT_NEAR(victim.HealthAmount, 100.0f - 15.0f / 5.0f, 0.6f);
}

int ShownTracers(Pool& pool) {
    int count = 0;
    for (const auto& entry : pool.BulletPathObjs) count += entry && entry->Object().ActiveSelf();
    return count;
}

// A copy does not work out its own hit: it plays back the HitType, HitPos and HitNormal it was
// given. With None it draws the tracer alone; with Metal it leaves a mark too.
TEST_F(ShootingTest, ACopyReplaysATracerAlwaysAndAMarkOnlyForAStreamedImpact) {
    Player& copy = combat.Spawn({6, 1, 0});
    Item* gun = combat.GiveAndSelect(copy, "Handgun");
    ASSERT_NE(gun, nullptr);
    // Ownership is dropped only after the gun has been handed out and selected, so those steps
    // still run as for a character of ours.
    copy.IsMine = false;  // a remote copy: its hit comes from the stream
    Pool& pool = combat.ThePool();
    const int bullets = gun->Bullets;
    copy.HitType = static_cast<int>(Surface::None);
    copy.HitPos = {6, 40, 100};
    gun->Action(false);
    EXPECT_EQ(ShownTracers(pool), 1);
    EXPECT_EQ(ShownMarks(pool), 0);
    EXPECT_EQ(gun->Bullets, bullets);                // a copy's magazine is its owner's business
    // Clearing the time of the last shot lets the second Action through at once; otherwise the
    // fire rate would swallow it, since no game time has passed.
    gun->GetComponent<Gun>()->ShootTimestamp = 0.0;  // the next streamed shot
    copy.HitType = static_cast<int>(Surface::Metal);
    copy.HitPos = {6, 1, 12};
    copy.HitNormal = Vector3::Back();
    gun->Action(false);
    EXPECT_EQ(ShownMarks(pool), 1);
}

// The second Action comes in the same instant and costs no round. After 0.35 seconds the handgun's
// interval is over and the next one fires, so three calls use two rounds.
TEST_F(ShootingTest, TwoShotsWithinTheFireRateFireOnce) {
    Item* gun = combat.GiveAndSelect(*shooter, "Handgun");
    ASSERT_NE(gun, nullptr);
    const int before = gun->Bullets;
    gun->Action(true);
    gun->Action(true);
    EXPECT_EQ(gun->Bullets, before - 1);
    game().RunSeconds(0.35);
    gun->Action(true);
    EXPECT_EQ(gun->Bullets, before - 2);
}

// The hit fields persist between shots, so a miss has to overwrite them; otherwise the earlier
// Blood would remain for the copies to replay.
TEST_F(ShootingTest, AMissAfterAHitStreamsAMiss) {
    Player& victim = combat.Spawn({0, 1, 8}, 180.0f);
    Item* gun = combat.GiveAndSelect(*shooter, "Handgun");
    ASSERT_NE(gun, nullptr);
    gun->Action(true);
    EXPECT_EQ(shooter->HitType, static_cast<int>(Surface::Blood));
    // 200 is full shield plus full health, so the sum drops whichever of the two took the damage.
    EXPECT_LT(victim.ShieldAmount + victim.HealthAmount, 200.0f);
    // Nothing in front any more: the copies must not draw the last impact again.
    game().Context().DestroyImmediate(victim.Object());
    game().Physics().SyncTransforms();
    game().RunSeconds(0.4);
    gun->Action(true);
    EXPECT_EQ(shooter->HitType, static_cast<int>(Surface::None));
    // A miss still writes a far end point, which gives the tracer a direction and a length.
    EXPECT_GT(shooter->HitPos.z, 50.0f);
}

TEST_F(ShootingTest, TheShootersOwnCharacterIsNeverItsTarget) {
    Player& p = *shooter;
    TheCam* rig = game().Context().FindObjectOfType<TheCam>();
    ASSERT_TRUE(rig && rig->MainCam);
    // SetUp took the rig away from the hub, and this test aims through the camera, so it is put
    // back here.
    game().Hub()->Cam = rig;
    Item* gun = combat.GiveAndSelect(p, "Handgun");
    ASSERT_NE(gun, nullptr);
    // The camera looks through the character's own body, as a third-person camera can.
    Transform& eye = rig->MainCam->GetTransform();
    const Vector3 body = p.GetTransform().Position();
    // Placed after GiveAndSelect, which advances game time, so no frame can move the camera
    // between this line and the shot.
    eye.SetPositionAndRotation(body + Vector3{0, 0, -3}, Quaternion::Identity());
    gun->Action(true);
    EXPECT_FLOAT_EQ(p.HealthAmount, 100.0f);
    EXPECT_FLOAT_EQ(p.ShieldAmount, 100.0f);
    EXPECT_EQ(p.HitType, static_cast<int>(Surface::None));
}

// A refused shot must leave no trace: the magazine stays as it was and ShootTimestamp stays 0, so
// the fire rate does not begin to count.
TEST_F(ShootingTest, ABlockedMuzzleDoesNotFireAndMayTryAgainNextFrame) {
    Item* gun = combat.GiveAndSelect(*shooter, "Handgun");
    ASSERT_NE(gun, nullptr);
    Gun* handgun = gun->GetComponent<Gun>();
    Transform* muzzle = handgun->Muzzle.Get();
    GameObject& wall = AddBox(game().Context(), "InTheWay",
                              muzzle->Position() + muzzle->Forward() * 0.1f, {3, 3, 0.05f});
    // Turned to face the muzzle squarely; its near side is then 0.075 units ahead (0.1 minus half
    // of 0.05). The sync that follows makes physics use this rotation.
    wall.GetTransform().SetRotation(muzzle->Rotation());
    game().Physics().SyncTransforms();
    const int before = gun->Bullets;
    EXPECT_FALSE(gun->ShouldShoot());
    EXPECT_EQ(gun->Bullets, before);
    EXPECT_DOUBLE_EQ(handgun->ShootTimestamp, 0.0);
}

// Each of the four pools holds 20 objects. Nothing is released inside the loop, as no game time
// passes, so the next take from each returns null instead of growing the pool.
TEST(ShotPool, TheTwentyFirstTakeFindsNothingAndADestroyedMarkIsReplaced) {
    CombatFixture combat;
    combat.Start("Test");
    Pool& pool = combat.ThePool();
    for (int i = 0; i < 20; ++i) {
        EXPECT_NE(pool.GetBulletHit(), nullptr) << i;
        EXPECT_NE(pool.GetHitShow(), nullptr) << i;
        EXPECT_NE(pool.GetBloodShow(), nullptr) << i;
        EXPECT_NE(pool.GetBulletPath({0, 1, 0}, Quaternion::Identity(), {0, 1, 10}), nullptr) << i;
    }
    EXPECT_EQ(pool.GetBulletHit(), nullptr);
    EXPECT_EQ(pool.GetHitShow(), nullptr);
    EXPECT_EQ(pool.GetBloodShow(), nullptr);
    EXPECT_EQ(pool.GetBulletPath({0, 1, 0}, Quaternion::Identity(), {0, 1, 10}), nullptr);
    // A mark that stuck to something destroyed with it leaves a slot that is refilled.
    BulletHit* stuck = pool.BulletHitObjs[3].Get();
    combat.game.Context().DestroyImmediate(stuck->Object());
    BulletHit* fresh = pool.GetBulletHit();
    ASSERT_NE(fresh, nullptr);
    // The new mark takes the emptied slot 3, so the list stays at 20 entries.
    EXPECT_EQ(pool.BulletHitObjs[3].Get(), fresh);
    EXPECT_EQ(pool.BulletHitObjs.size(), 20u);
    // A mark stuck to something hidden cannot hide itself; once its life is over it is free.
    GameObject& hidden = combat.game.Context().CreateObject("Hidden");
    BulletHit* stuckUnderHidden = pool.BulletHitObjs[5].Get();
    stuckUnderHidden->GetTransform().SetParent(&hidden.GetTransform());
    hidden.SetActive(false);
    combat.game.RunSeconds(3.5);
    // The other marks have hidden themselves by now. Switching them on again leaves slot 5 as the
    // one entry that can be handed out.
    for (int i = 0; i < 20; ++i) {
        if (i != 5) pool.BulletHitObjs[static_cast<std::size_t>(i)]->Object().SetActive(true);
    }
    EXPECT_EQ(pool.GetBulletHit(), stuckUnderHidden);
}

}  // namespace
}  // namespace tess
