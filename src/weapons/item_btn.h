#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class Inventory;
class Item;
class NormalInventory;
class Player;

// One slot button of an inventory: its background, the icon of the slot's item and the
// ammunition read-out. The HUD draws these values.
class ItemBtn final : public Behaviour {
public:
    static constexpr Color kIdleColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kActiveColor{0.0f, 1.0f, 0.0f, 1.0f};

    void VisitFields(FieldVisitor& v) override;
    void Update() override;

    void Pressed();
    void ResetBtn();
    void Activated();

    // The item of this button's slot on the local character, or none.
    Item* SlotItem() const;

    int Which = 0;
    Color BgColor = kIdleColor;
    std::string Icon;
    bool IconShown = false;
    std::string AmmoText;
    // The inventory the button belongs to; set by that inventory.
    Ref<Inventory> TheInventory;
    Ref<NormalInventory> TheNormalInventory;

private:
    Player* LocalPlayer() const;
    void ShowIcon(const Item* item);
};

// The text a slot button shows under its icon.
std::string ItemAmmoText(const Item& item, const Player& holder);

}  // namespace tess
