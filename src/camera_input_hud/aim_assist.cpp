/*
 * Chooses a character for the camera to lock onto and keeps a screen marker on it. Each LateUpdate
 * either hides the marker or searches the scene and passes the nearest match to Track. The
 * marker's active flag doubles as the state CanTarget reports, so without a marker object nothing
 * can be targeted.
 */
#include "camera_input_hud/aim_assist.h"

#include "camera_input_hud/camera_frustum.h"
#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_placement.h"
#include "platform/ui/ui_service.h"
#include "player/model.h"
#include "player/player.h"
#include "weapons/gun.h"
#include "weapons/item.h"

namespace tess {

namespace {

bool InView(const std::array<FrustumPlane, 6>& planes, const Player& character) {
    const Collider* collider = character.GetComponent<Collider>();
    // The collider may sit on a child object. With none at all, the character's position alone is
    // tested.
    if (!collider) collider = character.GetComponentInChildren<Collider>();
    if (collider) return TestPlanesAABB(planes, collider->GetBounds());
    const Vector3 at = character.GetTransform().Position();
    return TestPlanesAABB(planes, Bounds{at, at});
}

bool HoldsAGun(const Player& player) {
    const Item* item = player.TheActiveItem.Get();
    // The cast also gives null for an item without a shooter, so aimable items that are not guns
    // are ruled out here.
    return item && item->IsAimable && dynamic_cast<const Gun*>(item->Shooter());
}

Transform* SpineOf(Player& character) {
    const Model* model = character.ActiveModel.Get();
    Transform* spine = model ? model->Spline.Get() : nullptr;
    // Falls back to the character's own transform, so the result is never null.
    return spine ? spine : &character.GetTransform();
}

}  // namespace

Player* GetEnemyClosest(const EngineContext& context, const Player& from, const Camera& camera,
                        float range) {
    const std::array<FrustumPlane, 6> planes = CalculateFrustumPlanes(camera);
    const Vector3 origin = from.GetTransform().Position();
    Player* best = nullptr;
    float bestDistance = range;
    for (Player* character : context.FindObjectsOfType<Player>()) {
        if (character == &from || character->HealthAmount <= 0.0f || character->OnLobby) continue;
        const float distance = Vector3::Distance(origin, character->GetTransform().Position());
        // The best distance starts at the range and shrinks, so the range itself is excluded and a
        // tie keeps the first found. With a range of 30, distances 30, 12, 12 and 8 pick the first
        // 12, then 8. The cheap distance test comes before the view test.
        if (distance >= bestDistance || !InView(planes, *character)) continue;
        best = character;
        bestDistance = distance;
    }
    return best;
}

void AimAssistMan::VisitFields(FieldVisitor& v) {
    v.Field("TargetUI", TargetUI);
}

bool AimAssistMan::CanTarget() const {
    const Transform* marker = TargetUI.Get();
    return marker && marker->Object().ActiveSelf();
}

void AimAssistMan::Hide() {
    // PrevTarget, AimTarget and the timer are kept, so the same character resumes its count when
    // marked again. Check CanTarget before using AimTarget.
    TargetObj = nullptr;
    if (Transform* marker = TargetUI.Get()) marker->Object().SetActive(false);
}

void AimAssistMan::LateUpdate() {
    const GameManager* hub = GameManager::Instance(Context());
    Player* local = hub && hub->Init ? hub->LocalCharacter() : nullptr;
    const Camera* camera = GameplayCamera(Context());
    // Seat 0 of a vehicle turns the assist off; other seats keep it.
    if (!local || !camera || (local->TheVehicle && local->WhichSeat == 0)) {
        Hide();
        return;
    }
    // Without a gun nothing is marked: the scene search is skipped.
    Player* target =
        HoldsAGun(*local) ? GetEnemyClosest(Context(), *local, *camera, kRange) : nullptr;
    if (!target) {
        Hide();
        return;
    }
    Track(*target);
}

void AimAssistMan::Track(Player& target) {
    if (PrevTarget.Get() == &target.GetTransform()) {
        // Sums the time on one target: with frames of 0.02 s it reads 0, 0.02, 0.04. A new target
        // starts again from 0.
        AimTimestamp += Context().Time().DeltaTime();
    } else {
        AimTimestamp = 0.0f;
        PrevTarget = &target.GetTransform();
        // Looked up only when the target changes, so a model swapped in meanwhile is not picked
        // up.
        AimTarget = SpineOf(target);
    }
    TargetObj = &target.GetTransform();
    Transform* marker = TargetUI.Get();
    if (!marker) return;
    marker->Object().SetActive(true);
    const UiService* ui = UiOf(Context());
    const Camera* camera = GameplayCamera(Context());
    RectTransform* rect = marker->Object().GetComponent<RectTransform>();
    // AimTarget is tested again because it may date from an earlier frame. If a part is missing,
    // the marker stays active but is not moved.
    if (ui && camera && rect && AimTarget)
        PlaceAtWorldPoint(*ui, *rect, *camera, AimTarget->Position());
}

}  // namespace tess
