#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/weapons/combat_fixture.h"
#include "match/game_manager.h"
#include "platform/core/clock.h"
#include "platform/core/engine_context.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_world.h"
#include "weapons/gun.h"
#include "weapons/item.h"
#include "weapons/item_lib.h"
#include "weapons/rpg.h"

namespace tess {
namespace {

// The shipped guns and the seconds each waits between two shots.
struct GunRate {
    const char* name;
    double interval;
};
constexpr GunRate kGunRates[] = {
    {"Ak47", 0.1}, {"Scar", 0.12}, {"Handgun", 0.3}, {"Shotgun", 0.9}, {"RocketLauncher", 2.0},
};

bool IsGun(const Item& item) {
    return item.GetComponent<Gun>() != nullptr || item.GetComponent<RPG>() != nullptr;
}

TEST(FireRate, EveryCatalogueGunHasItsRate) {
    CombatFixture combat;
    combat.Start();
    std::set<std::string> guns;
    for (const Ref<Item>& item : combat.game.Hub()->TheItemLib->TheItems) {
        if (item && IsGun(*item)) guns.insert(item->TheName);
    }
    std::set<std::string> listed;
    for (const GunRate& rate : kGunRates) listed.insert(rate.name);
    EXPECT_EQ(guns, listed);
}

// A character holding one gun of the catalogue, its trigger pulled once per call.
struct ArmedShooter {
    bool Arm(const char* name) {
        shooter = &combat.Start();
        combat.WithoutCameraRig();
        combat.game.Physics().SyncTransforms();
        gun = combat.GiveAndSelect(*shooter, name);
        return gun != nullptr;
    }
    // Without animation a long barrel hangs into the ground, which blocks the shot: each
    // shot leaves along the character's facing.
    void Pull() {
        gun->Shooter()->MuzzlePoint()->SetRotation(shooter->GetTransform().Rotation());
        gun->Action(true);
    }
    EngineContext& Context() { return combat.game.Context(); }

    CombatFixture combat;
    Player* shooter = nullptr;
    Item* gun = nullptr;
};

// A second shot one step before the gun's interval is refused; one a step after it is taken.
TEST(FireRate, ASecondShotWaitsForTheGunsInterval) {
    const double step = Clock::kDefaultFixedDeltaTime;
    for (const GunRate& rate : kGunRates) {
        SCOPED_TRACE(rate.name);
        ArmedShooter armed;
        ASSERT_TRUE(armed.Arm(rate.name));
        Item* gun = armed.gun;
        gun->Bullets = std::max(gun->Bullets, 3);
        const int full = gun->Bullets;
        const int before = static_cast<int>(rate.interval / step - 0.5);
        armed.Pull();
        ASSERT_EQ(gun->Bullets, full - 1);
        armed.Context().RunFrames(before);
        armed.Pull();
        EXPECT_EQ(gun->Bullets, full - 1) << "taken after " << before * step << " s";
        armed.Context().RunFrames(2);
        armed.Pull();
        EXPECT_EQ(gun->Bullets, full - 2) << "refused after " << (before + 2) * step << " s";
    }
}

// The trigger held for a second, one pull a frame: the gun fires on the first frame and then
// every interval, on the step that reaches it (a step counted a hair short made every
// interval one frame long: the Ak47 fired 9 rounds a second instead of 10).
TEST(FireRate, HoldingTheTriggerForASecondFiresAtTheGunsRate) {
    const double step = Clock::kDefaultFixedDeltaTime;
    constexpr int kFrames = 50;
    for (const GunRate& rate : kGunRates) {
        SCOPED_TRACE(rate.name);
        ArmedShooter armed;
        ASSERT_TRUE(armed.Arm(rate.name));
        armed.gun->Bullets = 100;
        for (int frame = 0; frame < kFrames; ++frame) {
            armed.Pull();
            armed.Context().RunFrames(1);
        }
        const int expected = 1 + static_cast<int>((kFrames - 1) * step / rate.interval + 1e-6);
        EXPECT_EQ(100 - armed.gun->Bullets, expected);
    }
}

}  // namespace
}  // namespace tess
