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

// A second shot one step before the gun's interval is refused; one a step after it is taken.
TEST(FireRate, ASecondShotWaitsForTheGunsInterval) {
    const double step = Clock::kDefaultFixedDeltaTime;
    for (const GunRate& rate : kGunRates) {
        SCOPED_TRACE(rate.name);
        CombatFixture combat;
        Player& shooter = combat.Start();
        combat.WithoutCameraRig();
        combat.game.Physics().SyncTransforms();
        Item* gun = combat.GiveAndSelect(shooter, rate.name);
        ASSERT_NE(gun, nullptr);
        gun->Bullets = std::max(gun->Bullets, 3);
        const int full = gun->Bullets;
        // Without animation a long barrel hangs into the ground, which blocks the shot:
        // each shot leaves along the character's facing.
        const auto shoot = [&] {
            gun->Shooter()->MuzzlePoint()->SetRotation(shooter.GetTransform().Rotation());
            gun->Action(true);
        };
        EngineContext& context = combat.game.Context();
        const int before = static_cast<int>(rate.interval / step - 0.5);
        shoot();
        ASSERT_EQ(gun->Bullets, full - 1);
        context.RunFrames(before);
        shoot();
        EXPECT_EQ(gun->Bullets, full - 1) << "taken after " << before * step << " s";
        context.RunFrames(2);
        shoot();
        EXPECT_EQ(gun->Bullets, full - 2) << "refused after " << (before + 2) * step << " s";
    }
}

}  // namespace
}  // namespace tess
