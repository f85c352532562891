#pragma once

#include <string>
#include <vector>

#include "match/game_mode.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameManager;
class GameObject;
class Item;
class ItemBtn;
class Player;
class Transform;

// The growing inventory: slot 0 (empty hands) and one button per item added, in a list that
// a showcase button of the selected item opens.
class NormalInventory final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;

    // Once, when the local character is set up: its starting items for the mode.
    void ManualStart(int Mode);
    bool CanAdd(const std::string& TheName) const;
    void AddBtn(Item& item);
    void PressBtn(int Which);
    void ResetAll();
    // On the local player's death offline: back to the bought and free items.
    void ResetInventory();
    void RefreshShowcase(int Which, const Item* item);
    ItemBtn* Button(int Which) const;

    std::string ItemBtnPref;
    Ref<Transform> ContentHolder;
    Ref<GameManager> TheMan;
    std::vector<Ref<ItemBtn>> TheBtns;
    Ref<ItemBtn> PunchBtn;
    int Which = 0;
    Ref<GameObject> TheHolder;
    Ref<ItemBtn> ShowcaseActiveItem;
    bool BattleRoyaleMode = false;

private:
    GameManager* Hub();
    Player* LocalPlayer();
    void GiveOwnedItems(Player& local);
    void GiveStoredAmmo(Player& local);
    ItemBtn* CreateButton();
};

}  // namespace tess
