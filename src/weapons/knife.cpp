/*
 * Keeps the knife's blade in the right hand of the holder's active model by copying the hand's
 * world pose each frame.
 */
#include "weapons/knife.h"

#include "platform/core/game_object.h"
#include "player/model.h"
#include "player/player.h"
#include "weapons/item.h"

namespace tess {

void Knife::VisitFields(FieldVisitor& v) {
    v.Field("HitPoint", HitPoint);
    v.Field("Holder", Holder);
}

void Knife::OnEnable() {
    if (Transform* holder = Holder.Get()) {
        holder->SetLocalPosition(Vector3::Zero());
        holder->SetLocalRotation(Quaternion::Identity());
    }
}

void Knife::Update() {
    const Item* item = GetComponent<Item>();
    // A disabled item, or a missing model or hand, leaves the blade where it was.
    if (!item || !item->Enabled()) return;
    const Player* holder = item->Holder();
    const Model* model = holder ? holder->ActiveModel.Get() : nullptr;
    const Transform* hand = model ? model->RH.Get() : nullptr;
    if (!hand) return;
    // The aim pose moves too, so Item's easing towards AimPos ends at the hand.
    if (Transform* aim = item->_EffectMan.AimPos.Get())
        aim->SetPositionAndRotation(hand->Position(), hand->Rotation());
    if (Transform* blade = Holder.Get())
        blade->SetPositionAndRotation(hand->Position(), hand->Rotation());
}

}  // namespace tess
