/*
 * Builds the catalogue of item and ammunition templates from resource names when the object
 * awakes. Both lists go through LoadTemplates, which keeps their order, so an entry's index can
 * serve as its number elsewhere.
 */
#include "weapons/item_lib.h"

#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "weapons/item.h"

namespace tess {

void ItemLib::VisitFields(FieldVisitor& v) {
    v.Field("ItemResources", ItemResources);
    v.Field("AmmoResources", AmmoResources);
}

void ItemLib::Awake() {
    // Templates live under an inactive holder: they never wake, so no template shoots,
    // counts or shows.
    GameObject& holder = Context().CreateObject("Templates", &GetTransform());
    // Must happen before loading: a template created under an active holder would wake at once.
    holder.SetActive(false);
    templates_ = &holder;
    LoadTemplates(ItemResources, TheItems);
    LoadTemplates(AmmoResources, AmmoItems);
}

void ItemLib::LoadTemplates(const std::vector<std::string>& resources,
                            std::vector<Ref<Item>>& out) {
    GameObject* holder = templates_.Get();
    if (!holder) return;
    for (const std::string& resource : resources) {
        GameObject* object = Instantiate(Context(), resource, GetTransform().Position(),
                                         Quaternion::Identity(), &holder->GetTransform());
        Item* item = object ? object->GetComponent<Item>() : nullptr;
        if (!item) {
            Context().GetLog().Info("Item catalogue: no item in \"" + resource + "\"");
            // A failed resource leaves no gap, so later entries move down: with the second of
            // three names failing, the third gets index 1.
            if (object) Context().DestroyImmediate(*object);
            continue;
        }
        item->Resource = resource;
        out.emplace_back(item);
    }
}

// Compares names, not objects, so a copy finds its template. A result of 0 can mean the first
// entry or no match.
int ItemLib::GetIntItem(const Item& Which) const {
    for (std::size_t i = 0; i < TheItems.size(); ++i) {
        const Item* entry = TheItems[i].Get();
        if (entry && entry->TheName == Which.TheName) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace tess
