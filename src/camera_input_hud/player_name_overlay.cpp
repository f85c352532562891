/*
 * Builds and steers the name tags drawn over other players' characters. Refresh destroys the old
 * tags and makes one for each player in the hub's list except the camera's target; the hub can ask
 * for this through RefreshPlayerNames. In between, LateUpdate has each tag Follow its player, and
 * a tag that answers false or a changed list size leads to another Refresh. Follow keeps the tag
 * inside the bounds given by SetUp and turns on a direction mark through ShowDir. Start must find
 * the hub first, since Refresh builds nothing without it.
 */
#include "camera_input_hud/player_name_overlay.h"

#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "match/match_mode_support.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_placement.h"
#include "platform/ui/ui_service.h"
#include "player/player.h"

namespace tess {

namespace {

constexpr float kEdgeX = 120.0f;
constexpr float kEdgeY = 50.0f;
constexpr double kDirSeconds = 0.1;

// Compares before setting because Follow gets here every frame; a null object is accepted and
// ignored.
void SetShown(GameObject* object, bool shown) {
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

}  // namespace

// ---- PlayerNameUI -------------------------------------------------------------------------

void PlayerNameUI::VisitFields(FieldVisitor& v) {
    v.Field("NameText", NameText);
    v.Field("DirHolder", DirHolder);
    v.Field("Right", Dirs[Right]);
    v.Field("Left", Dirs[Left]);
    v.Field("Up", Dirs[Up]);
    v.Field("Down", Dirs[Down]);
}

void PlayerNameUI::SetUp(Player& target, Vector2 maxBounds) {
    Target = &target;
    MaxBounds = maxBounds;
    // Names come from other members: shown as typed, never as markup.
    if (Text* text = NameText.Get()) {
        text->richText = false;
        text->SetText(target.TheName);
    }
    SetShown(DirHolder.Get(), false);
}

bool PlayerNameUI::Follow(const TheCam& rig) {
    const Player* target = Target.Get();
    // False makes LateUpdate rebuild the set. That drops the tag of a lost player and, when the
    // camera moves from one player to another, gives the former target a tag.
    if (!target || rig.Target.Get() == &target->GetTransform()) return false;
    // A member's name may arrive after its character.
    ShowText(NameText, target->TheName);
    const UiService* ui = UiOf(Context());
    const Camera* camera = rig.MainCam.Get();
    RectTransform* rect = Object().GetComponent<RectTransform>();
    if (!ui || !camera || !rect) return true;
    const UiScreenPoint seen =
        WorldToUiPoint(*ui, *camera, target->GetTransform().Position() + Vector3::Up());
    Vector2 at = seen.position;
    const double now = Context().Time().Time();
    // With bounds of 1920 by 1080 the tag stays between x 120 and 1800 and between y 50 and 1030:
    // a point at x 1900 moves to 1800 and marks Right.
    if (at.x > MaxBounds.x - kEdgeX) {
        at.x = MaxBounds.x - kEdgeX;
        ShowDir(Right);
    } else if (at.x < kEdgeX) {
        at.x = kEdgeX;
        ShowDir(Left);
    }
    // Tested after x, so in a corner the Up or Down mark replaces the sideways one.
    if (at.y > MaxBounds.y - kEdgeY) {
        at.y = MaxBounds.y - kEdgeY;
        ShowDir(Up);
    } else if (at.y < kEdgeY) {
        at.y = kEdgeY;
        ShowDir(Down);
    }
    // For a point behind the camera the tag stays where it was last placed.
    if (seen.inFront) PlaceAtScreenPoint(*ui, *rect, at);
    // Each ShowDir call pushes the stamp 0.1 seconds ahead, so the mark outlasts the last edge
    // contact by that long. Resetting activeDir_ makes the next ShowDir set the four marks again.
    if (updateTimestamp <= now) {
        SetShown(DirHolder.Get(), false);
        activeDir_ = -1;
    }
    return true;
}

void PlayerNameUI::ShowDir(Dir dir) {
    updateTimestamp = Context().Time().Time() + kDirSeconds;
    SetShown(DirHolder.Get(), true);
    if (activeDir_ == dir) return;
    activeDir_ = dir;
    for (int i = 0; i < 4; ++i) SetShown(Dirs[static_cast<std::size_t>(i)].Get(), i == dir);
}

// ---- PlayerNameOverlay ---------------------------------------------------------------------

void PlayerNameOverlay::VisitFields(FieldVisitor& v) {
    v.Field("NameUIPref", NameUIPref);
}

void PlayerNameOverlay::Start() {
    TheMan = FindHub(*this);
    if (!TheMan) TheMan = GameManager::Instance(Context());
    Refresh();
}

const TheCam* PlayerNameOverlay::Rig() const {
    return GameplayRig(Context());
}

void PlayerNameOverlay::Clear() {
    for (const Ref<PlayerNameUI>& tag : TheUis) {
        if (PlayerNameUI* ui = tag.Get()) Context().Destroy(ui->Object());
    }
    TheUis.clear();
}

void PlayerNameOverlay::Refresh() {
    Clear();
    const GameManager* hub = TheMan.Get();
    const UiService* ui = UiOf(Context());
    const TheCam* rig = Rig();
    if (!hub || !ui) return;
    // Counts the whole list, including entries that get no tag, because LateUpdate compares it
    // with the full size. It is stored after the check above, so a refresh that lacked the UI is
    // tried again while the sizes differ.
    seenPlayers_ = hub->ThePlayers.size();
    const UiRect safe = ui->SafeArea();
    for (const Ref<GameObject>& object : hub->ThePlayers) {
        GameObject* o = object.Get();
        Player* player = o ? o->GetComponent<Player>() : nullptr;
        // Pedestrians and cops share the list; only players wear tags.
        if (!player || player->ActiveType != Player::Type::Player) continue;
        if (rig && rig->Target.Get() == &player->GetTransform()) continue;
        GameObject* tag = Instantiate(Context(), NameUIPref, Vector3::Zero(), Quaternion::Identity(),
                                      &GetTransform());
        PlayerNameUI* name = tag ? tag->GetComponent<PlayerNameUI>() : nullptr;
        if (!name) continue;
        if (RectTransform* rect = tag->GetComponent<RectTransform>())
            PlaceAtScreenPoint(*ui, *rect, {safe.XMax(), safe.YMax()});
        name->SetUp(*player, safe.Size());
        TheUis.emplace_back(name);
    }
}

void PlayerNameOverlay::LateUpdate() {
    const GameManager* hub = TheMan.Get();
    const GameMode* mode = hub ? hub->ActiveMode.Get() : nullptr;
    const TheCam* rig = Rig();
    if (mode && !mode->ShowPlayerNames) {
        Object().SetActive(false);
        return;
    }
    if (!rig) return;
    // A character that arrives after its member's join line gets its tag too.
    if (hub && hub->ThePlayers.size() != seenPlayers_) Refresh();
    for (const Ref<PlayerNameUI>& tag : TheUis) {
        PlayerNameUI* ui = tag.Get();
        if (!ui || !ui->Follow(*rig)) {
            // Refresh empties and refills TheUis, which invalidates this loop's iterators, so the
            // method must return straight after.
            Refresh();
            return;
        }
    }
}

// ---- The hub's call -----------------------------------------------------------------------

void GameManager::RefreshPlayerNames() {
    if (auto* overlay = Context().FindObjectOfType<PlayerNameOverlay>(true)) overlay->Refresh();
}

}  // namespace tess
