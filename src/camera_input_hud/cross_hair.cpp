/*
 * Chooses the crosshair style from the local player's state each late frame and switches the style
 * objects only when the choice changes. PhysicalPos moves the crosshair onto a world point and
 * renews a one-second hold; once that hold runs out, LateUpdate puts it back at its anchor.
 */
#include "camera_input_hud/cross_hair.h"

#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_placement.h"
#include "platform/ui/ui_service.h"
#include "player/player.h"
#include "weapons/gun.h"
#include "weapons/item.h"
#include "weapons/rpg.h"

namespace tess {

namespace {

constexpr double kPinnedSeconds = 1.0;

}  // namespace

void CrossHair::VisitFields(FieldVisitor& v) {
    v.Field("TheObjs", TheObjs);
}

void CrossHair::Start() {
    TheMan = GameManager::Instance(Context());
    ChangeCrossHair(0);
}

void CrossHair::ChangeCrossHair(int Which) {
    // shown_ starts at -1, so the call from Start with 0 still goes through and hides the other
    // styles.
    if (Which == shown_) return;
    shown_ = Which;
    for (std::size_t i = 0; i < TheObjs.size(); ++i) {
        if (GameObject* style = TheObjs[i].Get()) style->SetActive(static_cast<int>(i) == Which);
    }
}

void CrossHair::PhysicalPos(const Vector3& Pos) {
    const UiService* ui = UiOf(Context());
    const Camera* camera = GameplayCamera(Context());
    RectTransform* rect = Object().GetComponent<RectTransform>();
    if (!ui || !camera || !rect) return;
    // Only a successful placement renews the hold. One at 5.0 s lasts until 6.0 s, so a steady pin
    // needs repeated calls.
    if (PlaceAtWorldPoint(*ui, *rect, *camera, Pos))
        PhysicalTimestamp = Context().Time().Time() + kPinnedSeconds;
}

void CrossHair::LateUpdate() {
    if (PhysicalTimestamp <= Context().Time().Time()) {
        if (RectTransform* rect = Object().GetComponent<RectTransform>())
            rect->anchoredPosition = Vector2{};
    }
    const GameManager* hub = TheMan.Get();
    ChangeCrossHair(CrossHairStyleFor(hub ? hub->LocalCharacter() : nullptr));
}

int CrossHairStyleFor(const Player* local) {
    const Item* item = local ? local->TheActiveItem.Get() : nullptr;
    if (!item || local->OnPhone || local->_ParachutePart.IsLaunched) return 0;
    // Someone in a vehicle gets a crosshair only while aiming.
    if (local->TheVehicle && !local->IsAiming) return 0;
    const ItemShooter* shooter = item->Shooter();
    // An item without a shooter fails both casts and falls through to 1.
    if (dynamic_cast<const RPG*>(shooter)) return 3;
    if (dynamic_cast<const Gun*>(shooter)) return 2;
    return 1;
}

}  // namespace tess
