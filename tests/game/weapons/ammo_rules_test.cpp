/*
 * Checks the ammunition rules on plain numbers, without a match: finding a reserve by name,
 * filling a magazine from it, the button text and the refill for NPCs.
 */
#include "weapons/ammo_rules.h"

#include <gtest/gtest.h>

#include "player/player_parts.h"

namespace tess {
namespace {

TEST(AmmoRules, ReserveByAmmoName) {
    Ammo ammo{1, 2, 3};
    // The result points into the Ammo passed in, so a caller can change the count in place. Names
    // must match exactly: "ShotgunAmmo" finds the ShotGunAmmo field, but the field's own spelling
    // finds nothing.
    EXPECT_EQ(ReserveOf(ammo, "RocketAmmo"), &ammo.RocketAmmo);
    EXPECT_EQ(ReserveOf(ammo, "ARAmmo"), &ammo.ARAmmo);
    EXPECT_EQ(ReserveOf(ammo, "ShotgunAmmo"), &ammo.ShotGunAmmo);
    EXPECT_EQ(ReserveOf(ammo, "ShotGunAmmo"), nullptr);
    EXPECT_EQ(ReserveOf(ammo, ""), nullptr);
}

TEST(AmmoRules, MagazineFillsFromTheReserveOnlyWhenEmpty) {
    struct Case {
        int bullets, reserve, magSize;
        int bulletsAfter, reserveAfter;
    };
    const Case cases[] = {
        {0, 5, 30, 5, 0},     // less than a magazine left: all of it
        {0, 65, 30, 30, 35},  // a full magazine
        {0, 30, 30, 30, 0},  {0, 0, 30, 0, 0},
        {3, 65, 30, 3, 65},  // a magazine with a round in it is left alone
        {0, 10, 0, 0, 10},   // no magazine size
        {0, -4, 30, 0, -4},  // a negative reserve gives nothing
    };
    for (const Case& c : cases) {
        int bullets = c.bullets;
        int reserve = c.reserve;
        FillMagazine(bullets, reserve, c.magSize);
        EXPECT_EQ(bullets, c.bulletsAfter) << c.bullets << " " << c.reserve << " " << c.magSize;
        EXPECT_EQ(reserve, c.reserveAfter) << c.bullets << " " << c.reserve << " " << c.magSize;
    }
}

TEST(AmmoRules, ButtonTextCountsWholeMagazines) {
    // The second number is the reserve in whole magazines: 65 / 30 gives 2 and the 5 left over are
    // not shown. A magazine size of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(GunAmmoText(12, 65, 30), "12/2");
    EXPECT_EQ(GunAmmoText(0, 29, 30), "0/0");
    EXPECT_EQ(GunAmmoText(6, 12, 6), "6/2");
    EXPECT_EQ(GunAmmoText(1, 40, 0), "1/0");
}

TEST(AmmoRules, NpcRefill) {
    Ammo ammo;
    RefillNpcAmmo(ammo);
    EXPECT_EQ(ammo.ARAmmo, 30);
    EXPECT_EQ(ammo.RocketAmmo, 5);
    EXPECT_EQ(ammo.ShotGunAmmo, 1);
}

}  // namespace
}  // namespace tess
