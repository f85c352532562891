/*
 * Checks how items are laid out in slots, what a pickup turns into (a slot, a higher count or
 * reserve rounds) and how magazines fill from the reserve. Cases build a fresh CombatFixture,
 * start a local player with the normal or the fixed inventory, then act through the player, the
 * hub's inventory component or injected mouse input. Results are read back from the slot list,
 * ActiveItem, the item's Bullets and the shared reserves in _Ammo. Preferences have to be stored
 * before Start, because the slots and reserves are already filled when it returns.
 */
#include "weapons/inventory.h"

#include <gtest/gtest.h>

#include <string>

#include "game/weapons/combat_fixture.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "platform/core/game_object.h"
#include "platform/input/input_service.h"
#include "platform/ui/ui_service.h"
#include "weapons/item.h"
#include "weapons/item_btn.h"
#include "weapons/normal_inventory.h"
#include "weapons/throwable.h"

namespace tess {
namespace {

NormalInventory& Normal(GameManager& hub) {
    // Neither pointer is checked, so the hub must exist and hold a normal inventory before this is
    // called.
    return *hub.TheNormalInventory->GetComponent<NormalInventory>();
}

std::string Slots(const Player& player) {
    std::string names;
    // The comma after every slot keeps empty ones visible: four slots holding only Fists give
    // "Fists,,,,".
    for (std::size_t i = 0; i < player.TheItems.size(); ++i) names += player.SlotItemName(i) + ",";
    return names;
}

TEST(NormalInventoryLayout, StartsWithFreeAndBoughtItemsAndTheStoredAmmunition) {
    CombatFixture combat;
    // Bought: the second catalogue entry (Ak47); stored reserves for AR and rockets.
    combat.game.GetPrefs().SetInt("ItemBought1", 1);
    // The different values show which key feeds which reserve: 90 ends up in ARAmmo and 4 in
    // RocketAmmo.
    combat.game.GetPrefs().SetInt("Ammo0", 90);
    combat.game.GetPrefs().SetInt("Ammo1", 0);
    combat.game.GetPrefs().SetInt("Ammo2", 4);
    Player& local = combat.Start("Test");
    EXPECT_EQ(Slots(local), "Fists,Handgun,Ak47,Bat,Pizza,");
    EXPECT_EQ(local._Ammo.ARAmmo, 90);
    EXPECT_EQ(local._Ammo.RocketAmmo, 4);
    EXPECT_EQ(local._Ammo.ShotGunAmmo, 0);
    // A new gun starts with a full magazine.
    EXPECT_EQ(local.SlotItem(local.GetItemInt("Ak47"))->Bullets, 30);
    // One button per slot, each knowing its slot.
    NormalInventory& inventory = Normal(*combat.game.Hub());
    // The sizes must match before going on, since the loop and the pizza check index TheBtns
    // directly.
    ASSERT_EQ(inventory.TheBtns.size(), local.TheItems.size());
    for (std::size_t i = 0; i < inventory.TheBtns.size(); ++i)
        EXPECT_EQ(inventory.TheBtns[i]->Which, static_cast<int>(i));
    // The pizza button shows in a mode with the pizza job.
    EXPECT_TRUE(inventory.TheBtns[4]->Object().ActiveSelf());
}

TEST(NormalInventoryLayout, ASecondCopyOfAGunGivesAMagazineInstead) {
    CombatFixture combat;
    Player& local = combat.Start("Test");
    const std::size_t slots = local.TheItems.size();
    // The player already carries the free Handgun. With the reserve at zero, the 12 found below
    // can only be the magazine from the second copy.
    local._Ammo.ARAmmo = 0;
    local.AddToItems("Handgun", nullptr, false, 0);
    EXPECT_EQ(local.TheItems.size(), slots);
    EXPECT_EQ(local._Ammo.ARAmmo, 12);  // one Handgun magazine
    // In battle royale every pickup gets its own slot.
    Normal(*combat.game.Hub()).BattleRoyaleMode = true;
    local.AddToItems("Handgun", nullptr, false, 0);
    EXPECT_EQ(local.TheItems.size(), slots + 1);
}

TEST(NormalInventoryLayout, AThrowableAlreadyCarriedAddsItsCount) {
    CombatFixture combat;
    Player& local = combat.Start("Test");
    Item* grenades = combat.GiveAndSelect(local, "Grenade");
    ASSERT_NE(grenades, nullptr);
    EXPECT_EQ(grenades->Bullets, 3);
    const std::size_t slots = local.TheItems.size();
    // The second pickup raises the count on the Item already held, 3 + 3 = 6, so the pointer taken
    // earlier still shows the result.
    local.AddToItems("Grenade", nullptr, false, 0);
    EXPECT_EQ(local.TheItems.size(), slots);
    EXPECT_EQ(grenades->Bullets, 6);
}

TEST(NormalInventoryLayout, DeathMatchStartGivesTheFirstTwoItemsAndAmmunitionOf2000) {
    CombatFixture combat;
    Player& local = combat.Start("Test");
    NormalInventory& inventory = Normal(*combat.game.Hub());
    // Back to an empty inventory, then the DeathMatch start.
    while (local.TheItems.size() > 1)
        local.RemoveItem(static_cast<int>(local.TheItems.size()) - 1, false, false, 0, false);
    // The loop above removes from the end, so the remaining indexes do not shift, and it stops at
    // slot 0. With reserves and buttons cleared as well, what is found afterwards comes from
    // ManualStart.
    local._Ammo = {};
    inventory.TheBtns.clear();
    inventory.ManualStart(static_cast<int>(TheGameMode::DeathMatch));
    // This case stores no purchase of its own, yet the Ak47 is expected in slot 2.
    EXPECT_EQ(Slots(local), "Fists,Handgun,Ak47,");
    EXPECT_EQ(local._Ammo.ARAmmo, 2000);
    EXPECT_EQ(local._Ammo.ShotGunAmmo, 2000);
    EXPECT_EQ(local._Ammo.RocketAmmo, 2000);
    // Slot 1, the Handgun, ends up selected rather than the Fists.
    EXPECT_EQ(local.ActiveItem, 1);
}

TEST(FixedInventoryLayout, FourSlotsFilledInOrderAndTheFullInventoryDropsTheHeldItem) {
    CombatFixture combat;
    Player& local = combat.Start("Test", true);
    // The fixed list has its full length from the start; unused slots are present with an empty
    // name.
    ASSERT_EQ(local.TheItems.size(), 4u);
    EXPECT_EQ(Slots(local), "Fists,,,,");
    for (const char* name : {"Handgun", "Ak47", "Bat"}) local.AddToItems(name, nullptr, false, 0);
    EXPECT_EQ(Slots(local), "Fists,Handgun,Ak47,Bat,");
    // Each add presses its slot's button, which selects it.
    EXPECT_EQ(local.ActiveItem, 3);
    // All four slots are taken and the Bat in slot 3 is held. The add empties that slot and the
    // selection falls back to slot 0; the other slots keep their places.
    local.AddToItems("Scar", nullptr, false, 0);
    combat.game.RunSeconds(0.1);
    EXPECT_EQ(Slots(local), "Fists,Handgun,Ak47,,");
    EXPECT_EQ(local.ActiveItem, 0);
    // Ammunition never makes room.
    local.SelectItem(1);
    local.AddToItems("ARAmmo", nullptr, true, 10);
    EXPECT_EQ(Slots(local), "Fists,Handgun,Ak47,,");
    EXPECT_EQ(local.ActiveItem, 1);
}

TEST(FixedInventoryLayout, KeysZeroToThreePressTheSlots) {
    CombatFixture combat;
    Player& local = combat.Start("Test", true);
    local.AddToItems("Handgun", nullptr, false, 0);
    local.AddToItems("Ak47", nullptr, false, 0);
    Inventory& inventory = *combat.game.Hub()->TheInventory->GetComponent<Inventory>();
    // The adds left slot 2 selected, so this press has to move the highlight as well as the
    // selection: button 1 turns active and button 2 goes back to idle.
    inventory.PressBtn(1);
    EXPECT_EQ(local.ActiveItem, 1);
    EXPECT_EQ(local.TheActiveItem->TheName, "Handgun");
    EXPECT_EQ(inventory.TheBtns[1]->BgColor, ItemBtn::kActiveColor);
    EXPECT_EQ(inventory.TheBtns[2]->BgColor, ItemBtn::kIdleColor);
    // An empty slot's button selects nothing.
    inventory.PressBtn(3);
    EXPECT_EQ(local.ActiveItem, 1);
}

// A left click where the window shows `object`, as the mouse sends it.
bool ClickOn(CombatFixture& combat, const GameObject& object) {
    const UiService* ui = UiOf(combat.game.Context());
    InputService* input = InputOf(combat.game.Context());
    // A missing UI service gives nullopt here, so the check below handles it together with a
    // missing input service and an empty rectangle.
    const std::optional<UiRect> rect = ui ? ui->ScreenRectOf(object) : std::nullopt;
    if (!input || !rect || rect->Empty()) {
        // ADD_FAILURE is used because the ASSERT macros return without a value and cannot stand in
        // a function returning bool.
        ADD_FAILURE() << "ui " << (ui != nullptr) << " input " << (input != nullptr) << " rect "
                      << rect.has_value() << " active " << object.ActiveInHierarchy();
        return false;
    }
    input->InjectMouseMove(rect->Center(), {});
    // Press and release go in separate frames so that the game sees the button held for one. The
    // two frames after the release let the click take effect before the caller looks.
    input->InjectMouseButton(kMouseLeft, true);
    combat.game.Context().RunFrames(1);
    input->InjectMouseButton(kMouseLeft, false);
    combat.game.Context().RunFrames(2);
    return true;
}

TEST(InventoryButtons, AClickOnASlotButtonSelectsIt) {
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed slots" : "normal inventory");
        CombatFixture combat;
        Player& local = combat.Start("Test", fixed);
        GameManager& hub = *combat.game.Hub();
        if (fixed) {
            // The fixed inventory starts with Fists alone, while the normal one already carries
            // the Handgun this case clicks on.
            ASSERT_NE(combat.GiveAndSelect(local, "Handgun"), nullptr);
        }
        ASSERT_NE(combat.GiveAndSelect(local, "Ak47"), nullptr);
        const int target = local.GetItemInt("Handgun");
        // The cursor starts locked for looking around; G frees it for the buttons.
        hub.ToggleCursor();
        // Giving an item also selects it. Going back to slot 0 makes sure that only the click can
        // select the target.
        local.SelectItem(0);
        combat.game.Context().RunFrames(2);
        ItemBtn* button = nullptr;
        if (fixed) {
            button = hub.TheInventory->GetComponent<Inventory>()->TheBtns[target].Get();
        } else {
            NormalInventory& normal = Normal(hub);
            // The showcase opens the list of slot buttons.
            ASSERT_TRUE(ClickOn(combat, normal.ShowcaseActiveItem->Object()));
            // The slot button lies in this list, so the list has to be open before the button can
            // be clicked.
            ASSERT_TRUE(normal.TheHolder->ActiveInHierarchy());
            button = normal.TheBtns[static_cast<std::size_t>(target)].Get();
        }
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(ClickOn(combat, button->Object())) << "the button has no area on screen";
        EXPECT_EQ(local.ActiveItem, target);
        EXPECT_EQ(local.TheActiveItem->TheName, "Handgun");
        if (!fixed) {
            EXPECT_FALSE(Normal(hub).TheHolder->ActiveInHierarchy()) << "the list closes";
        }
    }
}

TEST(ItemMagazine, FirstFillAndReload) {
    CombatFixture combat;
    Player& local = combat.Start("Test");
    // Five rounds are fewer than a magazine, so a full gun beside an untouched reserve shows that
    // the first fill is free.
    local._Ammo.ARAmmo = 5;
    Item* ak = combat.GiveAndSelect(local, "Ak47");
    ASSERT_NE(ak, nullptr);
    // A new gun starts full and leaves the reserve alone.
    EXPECT_EQ(ak->Bullets, 30);
    EXPECT_EQ(local._Ammo.ARAmmo, 5);
    // Empty: the reload check starts a reload only with rounds in reserve.
    local._Ammo.ARAmmo = 0;
    // WhichReload stays at 0 while no reload runs. It becomes 2 when one starts and returns to
    // exactly 0 when it is over, which the wait below relies on.
    ak->Bullets = 0;
    ak->CheckReload();
    EXPECT_FLOAT_EQ(local.WhichReload, 0.0f);
    local._Ammo.ARAmmo = 65;
    ak->CheckReload();
    EXPECT_FLOAT_EQ(local.WhichReload, 2.0f);
    ASSERT_TRUE(combat.game.RunUntil([&] { return local.WhichReload == 0.0f; }, 3.0));
    // The reload moves 30 of the 65 rounds into the magazine and leaves 35. The text then counts
    // whole magazines in reserve: 35 rounds hold one of 30, hence "30/1".
    EXPECT_EQ(ak->Bullets, 30);
    EXPECT_EQ(local._Ammo.ARAmmo, 35);
    EXPECT_EQ(ItemAmmoText(*ak, local), "30/1");
    // A picked-up, used gun keeps what was left in it.
    ak->StartSetUp(7, true);
    EXPECT_EQ(ak->Bullets, 7);
}

// One death to play through: arReserve is put in the reserve before the character dies and must be
// found unchanged afterwards.
struct DeathReserveCase {
    const char* name;
    const char* held;  // selected when the character dies
    int arReserve;
};

// A death in single player hands the free items out again; that must not cost rounds.
TEST(ItemMagazine, ADeathInSinglePlayerLeavesTheReserveAsItWas) {
    const DeathReserveCase cases[] = {
        {"fists held", "Fists", 90},
        {"AR held", "Ak47", 90},
        {"empty reserve", "Handgun", 0},
    };
    for (const DeathReserveCase& c : cases) {
        CombatFixture combat;
        Player& local = combat.Start("Test");
        // Fists are carried from the start and need no giving.
        if (std::string(c.held) != "Fists") {
            ASSERT_NE(combat.GiveAndSelect(local, c.held), nullptr) << c.name;
        }
        // Set after the item is given, because adding a gun that is already carried puts a
        // magazine into the reserve.
        local._Ammo.ARAmmo = c.arReserve;
        local.RpcDamage(500.0f, true, 0, "Exploded", Vector3{});
        // The checks below mean something only if the damage really killed the character.
        ASSERT_FLOAT_EQ(local.HealthAmount, 0.0f) << c.name;
        EXPECT_EQ(local._Ammo.ARAmmo, c.arReserve) << c.name;
        // The free handgun came back with its own full magazine.
        const Item* handgun = local.SlotItem(local.GetItemInt("Handgun"));
        // The handgun is looked up after the death, as the items have been handed out again by
        // then.
        ASSERT_NE(handgun, nullptr) << c.name;
        EXPECT_EQ(handgun->Bullets, handgun->MagSize) << c.name;
    }
}

TEST(ItemMagazine, AnNpcThatRunsDryIsRefilled) {
    CombatFixture combat;
    combat.Start("Test");
    Player& npc = combat.Spawn({5, 1, 0});
    Item* ak = combat.GiveAndSelect(npc, "Ak47");
    ASSERT_NE(ak, nullptr);
    // With every reserve empty, the local player's check would start nothing. For an NPC the same
    // call first refills all three reserves, then starts the reload.
    npc._Ammo = {};
    ak->Bullets = 0;
    ak->CheckReload();
    EXPECT_EQ(npc._Ammo.ARAmmo, 30);
    EXPECT_EQ(npc._Ammo.RocketAmmo, 5);
    EXPECT_EQ(npc._Ammo.ShotGunAmmo, 1);
    EXPECT_FLOAT_EQ(npc.WhichReload, 2.0f);
}

TEST(RemoteCopySlots, AFixedSlotListRebuildsIntoTheSameSlots) {
    CombatFixture combat;
    combat.Start("Test", true);
    Player& copy = combat.Spawn({5, 1, 0});
    // A member's character, driven by its slot list as a remote copy is.
    copy.IsMine = false;
    copy.ActiveType = Player::Type::Player;
    // The list has the form Slots() produces. The empty second entry must stay a gap, so the Ak47
    // belongs in slot 2 and may not move up to slot 1.
    copy.ActiveItemName = "Fists,,Ak47,,";
    copy.ClientItemMan();
    EXPECT_EQ(Slots(copy), "Fists,,Ak47,,");
    // Applying an unchanged list again must neither add nor move anything.
    copy.ClientItemMan();
    EXPECT_EQ(Slots(copy), "Fists,,Ak47,,");
    // Now one slot gains an item and another loses its own; the result is compared after two
    // passes.
    copy.ActiveItemName = "Fists,Bat,,,";
    copy.ClientItemMan();
    copy.ClientItemMan();
    EXPECT_EQ(Slots(copy), "Fists,Bat,,,");
}

}  // namespace
}  // namespace tess
