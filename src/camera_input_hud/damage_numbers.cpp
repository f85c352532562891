/*
 * Matches the pool's active damage numbers to screen labels afresh each late frame. Labels are
 * handed out in order from a list that grows on demand, and those beyond the last one used are
 * hidden, so a label belongs to no particular number from one frame to the next.
 */
#include "camera_input_hud/damage_numbers.h"

#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_placement.h"
#include "platform/ui/ui_service.h"
#include "weapons/hit_show.h"
#include "weapons/pool.h"

namespace tess {

void DamageNumbers::VisitFields(FieldVisitor& v) {
    v.Field("LabelPref", LabelPref);
}

// Creates labels under this object until the index exists. Gives null when the prefab cannot be
// instantiated.
GameObject* DamageNumbers::Label(std::size_t index) {
    while (Labels.size() <= index) {
        GameObject* label = Instantiate(Context(), LabelPref, Vector3::Zero(),
                                        Quaternion::Identity(), &GetTransform());
        if (!label) return nullptr;
        Labels.emplace_back(label);
    }
    return Labels[index].Get();
}

void DamageNumbers::LateUpdate() {
    const UiService* ui = UiOf(Context());
    const Camera* camera = GameplayCamera(Context());
    const GameManager* hub = GameManager::Instance(Context());
    const Pool* pool = hub ? hub->ThePool.Get() : nullptr;
    std::size_t used = 0;
    if (ui && camera && pool) {
        for (const Ref<HitShow>& entry : pool->HitShowObjs) {
            const HitShow* number = entry.Get();
            if (!number || !number->Object().ActiveInHierarchy()) continue;
            GameObject* label = Label(used);
            RectTransform* rect = label ? label->GetComponent<RectTransform>() : nullptr;
            Text* text = label ? label->GetComponent<Text>() : nullptr;
            // Without a usable label the pass stops, and the remaining numbers go undrawn this
            // frame.
            if (!rect || !text) break;
            const Transform* at = number->Holder ? number->Holder.Get() : &number->GetTransform();
            const UiScreenPoint seen = WorldToUiPoint(*ui, *camera, at->Position());
            // Skipping before the count goes up leaves the label for the next number: with three
            // numbers and the second behind the camera, labels 0 and 1 are used.
            if (!seen.inFront) continue;
            if (!label->ActiveSelf()) label->SetActive(true);
            PlaceAtScreenPoint(*ui, *rect, seen.position);
            ShowText(text, number->Text);
            text->color = number->TextColor;
            ++used;
        }
    }
    // If the UI, camera or pool is missing, used is still 0 and every label is hidden.
    for (std::size_t i = used; i < Labels.size(); ++i) {
        if (GameObject* label = Labels[i].Get(); label && label->ActiveSelf())
            label->SetActive(false);
    }
}

}  // namespace tess
