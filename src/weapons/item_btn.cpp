/*
 * Keeps one slot button in step with the local character's item in that slot. Each frame Update
 * looks the item up afresh through the hub, builds the ammunition text and passes the item to
 * Draw, which writes the widgets. A click enters through OnUiCall and either toggles the slot list
 * or runs Pressed, which ends in the player's SelectItem. The click path changes only stored
 * values such as the icon and colour; they reach the screen at the next Draw.
 */
#include "weapons/item_btn.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "player/player.h"
#include "weapons/ammo_rules.h"
#include "weapons/inventory.h"
#include "weapons/item.h"
#include "weapons/normal_inventory.h"
#include "weapons/throwable.h"

namespace tess {

std::string ItemAmmoText(const Item& item, const Player& holder) {
    if (item.IsHands) return {};
    // An item whose ammunition name has a reserve is shown as a gun and never reaches the name
    // test below. A pizza stack with Amount 2 and MagSize 8 reads "2/8".
    if (const int* reserve = ReserveOf(holder._Ammo, item.AmmoName))
        return GunAmmoText(item.Bullets, *reserve, item.MagSize);
    // The pizza stack counts boxes against its size.
    if (item.TheName == "Pizza")
        return std::to_string(item.Amount) + "/" + std::to_string(item.MagSize);
    return {};
}

void ItemBtn::VisitFields(FieldVisitor& v) {
    v.Field("Which", Which);
    v.Field("BgImg", BgImg);
    v.Field("IconImg", IconImg);
    v.Field("NameLabel", NameLabel);
    v.Field("AmmoLabel", AmmoLabel);
}

bool ItemBtn::OnUiCall(std::string_view method, std::string_view, const UiValue&) {
    if (method != "Pressed") return false;
    // A click on the normal inventory's showcase opens the list of slot buttons; a click on
    // a slot button selects it (and closes the list again).
    NormalInventory* normal = TheNormalInventory.Get();
    // Without the reference set, the inventory is looked up among the parents, so the showcase
    // test still works.
    if (!normal) normal = GetComponentInParent<NormalInventory>();
    if (normal && normal->ShowcaseActiveItem.Get() == this) {
        if (GameObject* list = normal->TheHolder.Get()) list->SetActive(!list->ActiveSelf());
        return true;
    }
    Pressed();
    return true;
}

Player* ItemBtn::LocalPlayer() const {
    const GameManager* hub = GameManager::Instance(Context());
    return hub ? hub->LocalCharacter() : nullptr;
}

Item* ItemBtn::SlotItem() const {
    const Player* local = LocalPlayer();
    return local ? local->SlotItem(Which) : nullptr;
}

void ItemBtn::ShowIcon(const Item* item) {
    IconShown = item != nullptr;
    Icon = item ? item->TheIcon : std::string();
}

void ItemBtn::Pressed() {
    Item* item = SlotItem();
    // An empty slot only clears its button; the current selection stays as it was.
    if (!item) {
        ResetBtn();
        return;
    }
    ShowIcon(item);
    if (Inventory* fixed = TheInventory.Get()) {
        fixed->ResetAll();
    } else if (NormalInventory* normal = TheNormalInventory.Get()) {
        normal->RefreshShowcase(Which, item);
        normal->ResetAll();
    }
    if (Player* local = LocalPlayer()) local->SelectItem(Which);
}

void ItemBtn::ResetBtn() {
    BgColor = kIdleColor;
    Item* item = SlotItem();
    ShowIcon(item);
    // A gun with an empty magazine has no Throwable beside it and is left alone; a used-up
    // throwable is only flagged here, not removed.
    if (item && item->Bullets == 0) {
        if (Throwable* throwable = item->GetComponent<Throwable>()) throwable->ShouldDestroy = true;
    }
}

void ItemBtn::Activated() {
    BgColor = kActiveColor;
}

void ItemBtn::Update() {
    const Player* local = LocalPlayer();
    // Returning before Draw leaves the widgets at their last values while the character is
    // ragdolled.
    if (!local || local->IsRagdolled) return;
    const Item* item = SlotItem();
    AmmoText = item ? ItemAmmoText(*item, *local) : std::string();
    Draw(item);
}

void ItemBtn::Draw(const Item* item) {
    if (UiImage* bg = BgImg.Get()) bg->color = BgColor;
    if (UiImage* icon = IconImg.Get()) {
        icon->sprite = IconShown ? Icon : std::string();
        // An item with no icon name hides the image object too, just as an empty slot does.
        icon->Object().SetActive(IconShown && !Icon.empty());
    }
    if (Text* name = NameLabel.Get()) name->SetText(item ? item->TheName : "");
    if (Text* ammo = AmmoLabel.Get()) ammo->SetText(AmmoText);
}

}  // namespace tess
