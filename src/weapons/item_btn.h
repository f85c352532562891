#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/ui/ui_event.h"

namespace tess {

class Inventory;
class Item;
class NormalInventory;
class Player;
class Text;
class UiImage;

// One slot button of an inventory: its background, the icon of the slot's item and the
// ammunition read-out, drawn by its widgets; a click (the button's "Pressed" call) selects
// the slot.
class ItemBtn final : public Behaviour, public UiCallReceiver {
public:
    static constexpr Color kIdleColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kActiveColor{0.0f, 1.0f, 0.0f, 1.0f};

    void VisitFields(FieldVisitor& v) override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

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
    // The widgets that show the values above; any may be missing.
    Ref<UiImage> BgImg;
    Ref<UiImage> IconImg;
    Ref<Text> NameLabel;
    Ref<Text> AmmoLabel;

private:
    Player* LocalPlayer() const;
    void ShowIcon(const Item* item);
    void Draw(const Item* item);
};

// The text a slot button shows under its icon.
std::string ItemAmmoText(const Item& item, const Player& holder);

}  // namespace tess
