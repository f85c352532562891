/*
 * Routes item button calls to whichever inventory the hub's IsNormalInventory flag selects, and
 * finds the next filled slot for cycling through items.
 */
#include "weapons/inventory_buttons.h"

#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "player/player.h"
#include "weapons/inventory.h"
#include "weapons/item_btn.h"
#include "weapons/normal_inventory.h"

namespace tess {

namespace {

template <class T>
T* InventoryOn(const Ref<GameObject>& holder) {
    GameObject* object = holder.Get();
    return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace

void PressInventoryButton(GameManager& hub, int Which) {
    if (hub.IsNormalInventory) {
        if (NormalInventory* normal = InventoryOn<NormalInventory>(hub.TheNormalInventory)) {
            normal->PressBtn(Which);
            return;
        }
    } else if (Inventory* fixed = InventoryOn<Inventory>(hub.TheInventory)) {
        fixed->PressBtn(Which);
        return;
    }
    // Reached when the selected inventory is missing. The other inventory is not tried; the
    // character switches slots directly.
    if (Player* local = hub.LocalCharacter()) local->SelectItem(Which);
}

// Unlike a press, this has no fallback: without a matching button nothing happens.
void ActivateInventoryButton(GameManager& hub, int Which) {
    if (!hub.UseInventory) return;
    ItemBtn* button = nullptr;
    if (hub.IsNormalInventory) {
        if (const NormalInventory* normal = InventoryOn<NormalInventory>(hub.TheNormalInventory))
            button = normal->Button(Which);
    } else if (const Inventory* fixed = InventoryOn<Inventory>(hub.TheInventory)) {
        button = fixed->Button(Which);
    }
    if (button) button->Activated();
}

void PressNextItem(GameManager& hub, const Player& player) {
    const int slots = static_cast<int>(player.TheItems.size());
    // From slot 2 of 4 the order is 3, 0, 1, 2, so the current slot is tried last. With no slots
    // the loop never runs, which also avoids a modulo by zero.
    for (int step = 1; step <= slots; ++step) {
        const int slot = (player.ActiveItem + step) % slots;
        if (player.SlotItem(slot)) {
            hub.PressBtn(slot);
            return;
        }
    }
}

}  // namespace tess
