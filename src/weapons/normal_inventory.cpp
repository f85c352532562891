/*
 * Hands the local character its starting items and keeps the row of slot buttons. A button's place
 * in TheBtns is meant to equal its slot number: the punch button takes 0, and the member Which
 * holds the number for the next one. ManualStart has to run first, since it adds the punch button
 * and sets that counter. Pressing goes from PressBtn to the button, which calls back into
 * RefreshShowcase and ResetAll before the character selects the slot.
 */
#include "weapons/normal_inventory.h"

#include "match/game_manager.h"
#include "match/game_services.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "player/player.h"
#include "weapons/item.h"
#include "weapons/item_btn.h"
#include "weapons/item_lib.h"

namespace tess {

namespace {

constexpr int kDeathMatchStartItems = 2;
constexpr int kDeathMatchAmmo = 2000;

}  // namespace

void NormalInventory::VisitFields(FieldVisitor& v) {
    v.Field("ItemBtnPref", ItemBtnPref);
    v.Field("ContentHolder", ContentHolder);
    v.Field("PunchBtn", PunchBtn);
    v.Field("TheHolder", TheHolder);
    v.Field("ShowcaseActiveItem", ShowcaseActiveItem);
    v.Field("BattleRoyaleMode", BattleRoyaleMode);
}

GameManager* NormalInventory::Hub() {
    if (!TheMan) TheMan = GameManager::Instance(Context());
    return TheMan.Get();
}

Player* NormalInventory::LocalPlayer() {
    GameManager* hub = Hub();
    return hub ? hub->LocalCharacter() : nullptr;
}

void NormalInventory::ManualStart(int Mode) {
    if (ItemBtn* punch = PunchBtn.Get()) {
        punch->Which = 0;
        punch->TheNormalInventory = this;
        // Added before any item, so that empty hands take index 0 and the first item's button
        // index 1.
        TheBtns.emplace_back(punch);
    }
    Which = 1;
    Player* local = LocalPlayer();
    GameManager* hub = Hub();
    const ItemLib* lib = hub ? hub->TheItemLib.Get() : nullptr;
    // Without a local character or catalogue only the punch slot is set up.
    if (!local || !lib) return;
    // Deathmatch ignores purchases: the first two catalogue entries and 2000 of each ammunition
    // are given, then slot 1 is pressed.
    if (Mode == static_cast<int>(TheGameMode::DeathMatch)) {
        for (std::size_t i = 0; i < lib->TheItems.size() && i < kDeathMatchStartItems; ++i) {
            if (const Item* entry = lib->TheItems[i].Get())
                local->AddToItems(entry->TheName, nullptr, false, 0);
        }
        for (const Ref<Item>& ammo : lib->AmmoItems) {
            if (const Item* entry = ammo.Get())
                local->AddToItems(entry->TheName, nullptr, true, kDeathMatchAmmo);
        }
        PressBtn(1);
        return;
    }
    GiveOwnedItems(*local);
    GiveStoredAmmo(*local);
}

void NormalInventory::GiveOwnedItems(Player& local) {
    const GameManager* hub = Hub();
    const ItemLib* lib = hub ? hub->TheItemLib.Get() : nullptr;
    const Prefs* prefs = PrefsOf(Context());
    if (!lib) return;
    for (std::size_t i = 0; i < lib->TheItems.size(); ++i) {
        const Item* entry = lib->TheItems[i].Get();
        if (!entry) continue;
        // The catalogue index is part of the stored key, so entry 3 reads "ItemBought3".
        // Reordering ItemResources would hand a purchase to another item. Without stored
        // preferences only items with a price of 0 are given.
        const bool bought = prefs && prefs->GetInt("ItemBought" + std::to_string(i), 0) == 1;
        if (bought || entry->Price == 0) local.AddToItems(entry->TheName, nullptr, false, 0);
    }
}

void NormalInventory::GiveStoredAmmo(Player& local) {
    const GameManager* hub = Hub();
    const ItemLib* lib = hub ? hub->TheItemLib.Get() : nullptr;
    const Prefs* prefs = PrefsOf(Context());
    if (!lib || !prefs) return;
    for (std::size_t i = 0; i < lib->AmmoItems.size(); ++i) {
        // Counts are matched by index as well, "Ammo0" for the first entry, so the order of
        // AmmoResources must stay stable.
        const Item* entry = lib->AmmoItems[i].Get();
        if (!entry) continue;
        // A stored count below zero would drain the reserve.
        const int stored = std::max(prefs->GetInt("Ammo" + std::to_string(i), 0), 0);
        local.AddToItems(entry->TheName, nullptr, true, stored);
    }
}

bool NormalInventory::CanAdd(const std::string& TheName) const {
    // Battle royale allows two items of one name; in other modes a name already in a slot is
    // refused.
    if (BattleRoyaleMode) return true;
    for (const Ref<ItemBtn>& entry : TheBtns) {
        const ItemBtn* button = entry.Get();
        const Item* item = button ? button->SlotItem() : nullptr;
        if (item && item->TheName == TheName) return false;
    }
    return true;
}

ItemBtn* NormalInventory::CreateButton() {
    Transform* parent = ContentHolder.Get();
    // Falls back twice: to this object as the parent, and below to a bare ItemBtn object when the
    // template is unset or cannot be made.
    if (!parent) parent = &GetTransform();
    GameObject* object = nullptr;
    if (!ItemBtnPref.empty()) {
        object =
            Instantiate(Context(), ItemBtnPref, parent->Position(), parent->Rotation(), parent);
    }
    if (!object) {
        object = &Context().CreateObject("ItemBtn", parent);
        object->AddComponent<ItemBtn>();
    }
    object->GetTransform().SetLocalScale(Vector3::One());
    // Null when the template carries no ItemBtn; AddBtn then stops before using up a slot number.
    return object->GetComponent<ItemBtn>();
}

void NormalInventory::AddBtn(Item& item) {
    ItemBtn* button = CreateButton();
    if (!button) return;
    button->Which = Which;
    button->TheNormalInventory = this;
    button->Icon = item.TheIcon;
    button->IconShown = true;
    TheBtns.emplace_back(button);
    ++Which;
    const GameManager* hub = Hub();
    const GameMode* mode = hub ? hub->ActiveMode.Get() : nullptr;
    // The button is hidden, not left out: it keeps its slot number, so the buttons after it still
    // match their items.
    if (item.TheName == "Pizza" && !(mode && mode->UsePizzaSupplyGame))
        button->Object().SetActive(false);
}

ItemBtn* NormalInventory::Button(int index) const {
    // The sign is tested before the cast below, where a negative index would turn into a huge one.
    if (index < 0 || index >= static_cast<int>(TheBtns.size())) return nullptr;
    return TheBtns[static_cast<std::size_t>(index)].Get();
}

void NormalInventory::PressBtn(int index) {
    ItemBtn* button = Button(index);
    if (!button) return;
    // All buttons are reset before the press, so the previous one loses its active colour. An
    // index without a button changes nothing.
    for (const Ref<ItemBtn>& entry : TheBtns) {
        if (ItemBtn* other = entry.Get()) other->ResetBtn();
    }
    button->Pressed();
}

void NormalInventory::ResetAll() {
    for (const Ref<ItemBtn>& entry : TheBtns) {
        if (ItemBtn* button = entry.Get()) button->ResetBtn();
    }
    // Closes the list too, so picking an item also puts the list away.
    if (GameObject* list = TheHolder.Get()) list->SetActive(false);
}

void NormalInventory::ResetInventory() {
    // Starts at 1 to keep the punch button.
    for (std::size_t i = 1; i < TheBtns.size(); ++i) {
        if (ItemBtn* button = TheBtns[i].Get()) Context().Destroy(button->Object());
    }
    // The test matters for an empty list, which resize(1) would grow by an empty entry.
    if (TheBtns.size() > 1) TheBtns.resize(1);
    // Set back before the items are given again, so new buttons count from 1. Stored ammunition is
    // not given a second time.
    Which = 1;
    if (Player* local = LocalPlayer()) GiveOwnedItems(*local);
}

void NormalInventory::RefreshShowcase(int index, const Item* item) {
    ItemBtn* showcase = ShowcaseActiveItem.Get();
    if (!showcase) return;
    // With the slot number copied, the showcase's own Update shows that slot's ammunition text;
    // the icon has to be set here.
    showcase->Which = index;
    showcase->Icon = item ? item->TheIcon : std::string();
    showcase->IconShown = item != nullptr;
}

}  // namespace tess
