#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameObject;
class Item;

// The item catalogue of the match scene. Designers list the templates by resource name; at
// creation each becomes an inert template object under the catalogue (never shown, its
// behaviours asleep), which the hub's ItemPref and every copy are made from.
class ItemLib final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;
    void Awake() override;

    // Catalogue index of the entry with the same name, else 0.
    int GetIntItem(const Item& Which) const;

    std::vector<std::string> ItemResources;
    std::vector<std::string> AmmoResources;
    std::vector<Ref<Item>> TheItems;
    std::vector<Ref<Item>> AmmoItems;

private:
    void LoadTemplates(const std::vector<std::string>& resources, std::vector<Ref<Item>>& out);

    Ref<GameObject> templates_;
};

}  // namespace tess
