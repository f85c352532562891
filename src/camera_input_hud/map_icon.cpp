/*
 * Moves a minimap icon with its owner and, when the owner is far off, puts the visible part on the
 * rim. LateUpdate first needs a player transform, then picks between PlaceHolder and the icon's
 * own spot, and last updates the line's ends. MapView reads the result to draw it.
 */
#include "camera_input_hud/map_icon.h"

#include "camera_input_hud/map_cam.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace tess {

bool MapIconOnRim(Vector3 owner, Vector3 player, float iconHeight) {
    // With equal heights only x and z count: an owner at (30, 90, 40) seen from the origin is
    // exactly 50 m away and not yet on the rim.
    owner.y = iconHeight;
    player.y = iconHeight;
    return Vector3::Distance(owner, player) > kMapIconRimMetres;
}

void MapIcon::VisitFields(FieldVisitor& v) {
    v.Field("IconHolder", IconHolder);
    v.Field("CenterLooker", CenterLooker);
    v.Field("OuterPos", OuterPos);
    v.Field("IconImg", IconImg);
    v.Field("IconColor", IconColor);
}

void MapIcon::SetColor(Color color, const std::string& icon) {
    TargetLine.startColor = color;
    TargetLine.endColor = color;
    IconColor = color;
    IconImg = icon;
}

void MapIcon::ActivateRenderer(bool which) {
    TargetLine.shown = which;
}

Vector3 MapIcon::ShownAt() const {
    const Transform* holder = IconHolder.Get();
    return holder ? holder->Position() : GetTransform().Position();
}

Transform* MapIcon::FindPlayer() const {
    if (const MapCam* map = cam.Get()) {
        if (Transform* target = map->Target.Get()) return target;
    }
    const GameManager* hub = GameManager::Instance(Context());
    GameObject* local = hub ? hub->LocalPlayer.Get() : nullptr;
    return local ? &local->GetTransform() : nullptr;
}

void MapIcon::LateUpdate() {
    const Transform* player = TheP.Get();
    if (!player) {
        // The player is kept once found, and placing starts with the next LateUpdate; if the
        // reference goes null the search resumes.
        TheP = FindPlayer();
        return;
    }
    const GameObject* owner = Owner.Get();
    if (!owner) return;
    Transform& self = GetTransform();
    const Vector3 icon = self.Position();
    const Vector3 ownerAt = owner->GetTransform().Position();
    const Vector3 playerAt = player->Position();
    if (MapIconOnRim(ownerAt, playerAt, icon.y))
        PlaceHolder(icon, playerAt);
    else if (Transform* holder = IconHolder.Get())
        holder->SetPosition(icon);
    // Takes the owner's x and z but its own height, so an owner that climbs or falls keeps its
    // icon on the same level.
    self.SetPosition({ownerAt.x, icon.y, ownerAt.z});
    if (TargetLine.shown) {
        TargetLine.from = self.Position();
        TargetLine.to = {playerAt.x, self.Position().y, playerAt.z};
    }
}

void MapIcon::PlaceHolder(const Vector3& icon, const Vector3& player) {
    Transform* looker = CenterLooker.Get();
    Transform* holder = IconHolder.Get();
    const Transform* outer = OuterPos.Get();
    if (!looker || !holder || !outer) return;
    looker->SetPosition({player.x, looker->Position().y, player.z});
    looker->LookAt(icon);
    // Read after the looker has moved and turned, because that is what carries outer to the right
    // spot.
    holder->SetPosition(outer->Position());
}

}  // namespace tess
