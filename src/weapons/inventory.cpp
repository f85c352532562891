/*
 * Passes key and button presses to the slot buttons, after giving each one its index and a link
 * back here.
 */
#include "weapons/inventory.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "weapons/item_btn.h"

namespace tess {

void Inventory::Awake() {
    for (std::size_t i = 0; i < TheBtns.size(); ++i) {
        if (ItemBtn* button = TheBtns[i].Get()) {
            button->Which = static_cast<int>(i);
            button->TheInventory = this;
        }
    }
}

void Inventory::Update() {
    const GameManager* hub = GameManager::Instance(Context());
    if (!hub) return;
    static constexpr char kKeys[] = {'0', '1', '2', '3'};
    for (int slot = 0; slot < 4; ++slot) {
        if (hub->GetKeyDown(kKeys[slot])) PressBtn(slot);
    }
}

// Returns null for an index out of range as well as for an unset entry, so callers need one test.
ItemBtn* Inventory::Button(int Which) const {
    if (Which < 0 || Which >= static_cast<int>(TheBtns.size())) return nullptr;
    return TheBtns[static_cast<std::size_t>(Which)].Get();
}

void Inventory::PressBtn(int Which) {
    ItemBtn* button = Button(Which);
    if (!button) return;
    // Clears every button before the press, so the pressed one alone ends up marked; the reverse
    // order would undo it.
    ResetAll();
    button->Pressed();
}

void Inventory::ResetAll() {
    for (const Ref<ItemBtn>& entry : TheBtns) {
        if (ItemBtn* button = entry.Get()) button->ResetBtn();
    }
}

}  // namespace tess
