/*
 * Keeps the minimap rig over the local player and makes the icons and markers that others ask for.
 * Start finds the hub, LateUpdate takes the local player from it into Target and moves the rig
 * there, and MapIcon and MapView read what this leaves behind. Icons are listed from AddIcon until
 * RemoveIcon, while on-screen markers are handed out unlisted and end by their own timer.
 */
#include "camera_input_hud/map_cam.h"

#include <algorithm>

#include "camera_input_hud/map_icon.h"
#include "camera_input_hud/map_icon_ui.h"
#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace tess {

void SetMapPartShown(GameObject* part, bool shown) {
    if (part && part->ActiveSelf() != shown) part->SetActive(shown);
}

void MapCam::VisitFields(FieldVisitor& v) {
    v.Field("CamHolder", CamHolder);
    v.Field("IconPref", IconPref);
    v.Field("SpawnPos", SpawnPos);
    v.Field("NavmeshUi", NavmeshUi);
    v.Field("MapIconPref", MapIconPref);
    v.Field("MapHolder", MapHolder);
    v.Field("MapUi", MapUi);
}

void MapCam::Start() {
    if (!TheMan) TheMan = GameManager::Instance(Context());
}

void MapCam::Activate(bool IsTrue) {
    SetMapPartShown(CamHolder.Get(), IsTrue);
    SetMapPartShown(MapUi.Get(), IsTrue);
}

void MapCam::LateUpdate() {
    const GameManager* hub = TheMan.Get();
    if (!hub || !hub->Init) return;
    GameObject* local = hub->LocalPlayer.Get();
    // Written anew each frame, so Target turns null when the local player goes; the rig then stays
    // where it last stood.
    Target = local ? &local->GetTransform() : nullptr;
    if (const Transform* target = Target.Get()) Follow(*target);
}

void MapCam::Follow(const Transform& target) {
    const Camera* main = GameplayCamera(Context());
    const float yaw = main ? main->GetTransform().EulerAngles().y : 0.0f;
    // Only yaw is taken, so looking up or down doesn't tilt the map; without a camera it faces yaw
    // 0.
    GetTransform().SetPositionAndRotation(target.Position(), Quaternion::Euler(0.0f, yaw, 0.0f));
}

MapIcon* MapCam::AddIcon(GameObject& Owner, Color color, const std::string& Icon, bool UseLine) {
    Transform* parent = SpawnPos.Get();
    Vector3 at = Owner.GetTransform().Position();
    // MapIcon keeps the height it is given here, whatever its owner's height.
    at.y = parent ? parent->Position().y : GetTransform().Position().y;
    GameObject* made = Instantiate(Context(), IconPref, at, Quaternion::Identity(), parent);
    MapIcon* icon = made ? made->GetComponent<MapIcon>() : nullptr;
    if (!icon) return nullptr;
    icon->Owner = &Owner;
    icon->cam = this;
    icon->SetColor(color, Icon);
    icon->ActivateRenderer(UseLine);
    SpawnedIcons.emplace_back(made);
    return icon;
}

void MapCam::RemoveIcon(GameObject& Which) {
    // Which is the icon's own object, not its owner. Its entry goes first, while the reference can
    // still be compared.
    std::erase_if(SpawnedIcons, [&](const Ref<GameObject>& icon) { return icon.Get() == &Which; });
    Context().Destroy(Which);
}

MapIconUI* MapCam::SpawnUiIcon(GameObject& Owner, const std::string& Icon) {
    GameObject* made = Instantiate(Context(), MapIconPref, Vector3::Zero(), Quaternion::Identity(),
                                   MapHolder.Get());
    MapIconUI* marker = made ? made->GetComponent<MapIconUI>() : nullptr;
    if (marker) marker->SetUp(Owner, Icon, TheMan.Get());
    return marker;
}

void MapCam::TogglePath() {
    if (GameObject* path = NavmeshUi.Get()) path->SetActive(!path->ActiveSelf());
}

}  // namespace tess
