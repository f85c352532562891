#include "weapons/collectible.h"

#include <gtest/gtest.h>

#include <string>

#include "game/weapons/combat_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/network/network_view.h"
#include "weapons/item.h"

namespace tess {
namespace {

class CollectibleTest : public ::testing::Test {
protected:
    void SetUp() override { local = &combat.Start("Test"); }
    // A pickup dropped by the master client, as a dead pedestrian's drop would be.
    Collectible& Drop(const std::string& name, int remaining, bool autoDestruct,
                      Vector3 at = {20, 0, 20}) {
        const std::size_t before = hub().TheCollectibles.size();
        local->CreateCollectible(name, at, true, remaining, autoDestruct);
        combat.game.RunSeconds(0.05);
        EXPECT_EQ(hub().TheCollectibles.size(), before + 1);
        return *hub().TheCollectibles.back()->GetComponent<Collectible>();
    }
    GameManager& hub() { return *combat.game.Hub(); }
    int Live() {
        int count = 0;
        for (const auto& g : hub().TheCollectibles) count += g && !g->DestroyPending();
        return count;
    }

    CombatFixture combat;
    Player* local = nullptr;
};

TEST_F(CollectibleTest, APickupPaysOnceAndIsRemovedOnce) {
    Collectible& pickup = Drop("Scar", 9, false);
    EXPECT_EQ(pickup.ItemName, "Scar");
    EXPECT_EQ(pickup.RemainingCount, 9);
    // Not before one second.
    pickup.Collected(*local);
    EXPECT_EQ(local->GetItemInt("Scar"), 0);
    combat.game.RunSeconds(1.1);
    pickup.Collected(*local);
    pickup.Collected(*local);
    const int slot = local->GetItemInt("Scar");
    ASSERT_GT(slot, 0);
    EXPECT_EQ(local->SlotItem(slot)->Bullets, 9);  // a used weapon keeps its rounds
    EXPECT_EQ(local->ActiveItem, slot);            // and is taken into the hands
    EXPECT_TRUE(pickup.Taken());
    EXPECT_FALSE(pickup.Holder->ActiveSelf());
    // A second character's touch after the take gives nothing.
    int scars = 0;
    for (std::size_t i = 0; i < local->TheItems.size(); ++i)
        scars += local->SlotItemName(i) == "Scar";
    EXPECT_EQ(scars, 1);
    combat.game.RunSeconds(5.5);
    EXPECT_EQ(Live(), 0);
}

TEST_F(CollectibleTest, AutoDestructionDoesNotRaceATake) {
    Collectible& pickup = Drop("Shotgun", 4, true);
    combat.game.RunSeconds(8.0);
    pickup.Collected(*local);
    ASSERT_GT(local->GetItemInt("Shotgun"), 0);
    // The 10 s timer runs out during the 5 s removal of the take: one removal, no error.
    combat.game.RunSeconds(3.0);
    combat.game.RunSeconds(3.0);
    EXPECT_EQ(Live(), 0);
}

TEST_F(CollectibleTest, AnUntakenAutoDestructPickupGoesAfterTenSeconds) {
    Drop("Knife", 0, true);
    combat.game.RunSeconds(9.5);
    EXPECT_EQ(Live(), 1);
    combat.game.RunSeconds(1.0);
    EXPECT_EQ(Live(), 0);
}

TEST_F(CollectibleTest, AmmunitionPickupsFillTheirReserveFromTheTemplate) {
    Collectible& pickup = Drop("ShotgunAmmo", 0, false);
    local->_Ammo.ShotGunAmmo = 1;
    combat.game.RunSeconds(1.1);
    pickup.Collected(*local);
    EXPECT_EQ(local->_Ammo.ShotGunAmmo, 13);
    EXPECT_TRUE(pickup.Taken());
}

TEST_F(CollectibleTest, CountsFromTheNetworkAreNeverNegative) {
    Collectible& pickup = Drop("Ak47", 3, false);
    NetworkView& view = *pickup.GetComponent<NetworkView>();
    const RpcInfo fromMaster{combat.game.Session().MasterActor(), 0.0};
    view.InvokeRpc("ManualUpdate", {std::string("Ak47"), true, -40, false}, fromMaster);
    EXPECT_EQ(pickup.RemainingCount, 0);
    // A drop asked for with a negative count is made with none left.
    const std::size_t before = hub().TheCollectibles.size();
    local->GetComponent<NetworkView>()->InvokeRpc(
        "MasterCreateCollectible", {std::string("Ak47"), Vector3{30, 0, 30}, true, -5, false},
        fromMaster);
    combat.game.RunSeconds(0.05);
    ASSERT_EQ(hub().TheCollectibles.size(), before + 1);
    EXPECT_EQ(hub().TheCollectibles.back()->GetComponent<Collectible>()->RemainingCount, 0);
}

TEST_F(CollectibleTest, OnlyTheMasterDescribesOrGrantsAPickup) {
    Collectible& pickup = Drop("Ak47", 3, false);
    NetworkView& view = *pickup.GetComponent<NetworkView>();
    const RpcInfo stranger{77, 0.0};
    view.InvokeRpc("ManualUpdate", {std::string("Scar"), false, 30, false}, stranger);
    EXPECT_EQ(pickup.ItemName, "Ak47");
    view.InvokeRpc("CollectGranted", {local->NetworkId()}, stranger);
    EXPECT_FALSE(pickup.Taken());
    // An ask for a character the asker does not own is refused.
    view.InvokeRpc("RequestCollect", {local->NetworkId()}, stranger);
    EXPECT_FALSE(pickup.Taken());
}

}  // namespace
}  // namespace tess
