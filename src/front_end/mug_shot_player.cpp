/*
 * Brings a character in from beside its scene position, then turns it towards the camera a little
 * each frame. Start must run before Update, because it records the destination that WalkIn
 * measures against. Once Arrived is set, Update calls FaceCamera instead of WalkIn. Presses come
 * in by name through OnUiCall.
 */
#include "front_end/mug_shot_player.h"

#include <cmath>

#include "front_end/front_end_services.h"
#include "front_end/mug_shot_camera.h"
#include "front_end/start_intro_manager.h"
#include "front_end/ui_call_table.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"

namespace tess {

void MugShotPlayer::VisitFields(FieldVisitor& v) {
    v.Field("TheMan", TheMan);
    v.Field("LookHelper", LookHelper);
    v.Field("TheInt", TheInt);
}

void MugShotPlayer::Start() {
    Transform& t = GetTransform();
    StartPos = t.Position();
    Startrot = t.EulerAngles();
    const bool right = StartPos.x > 0.0f;
    // The offset points away from x = 0. A character placed at x = 2 starts at x = 3 and walks
    // back at 0.5 m/s, arriving about 1.8 s later at 0.1 m from its place; x = 0 counts as the
    // left side.
    t.SetPosition(StartPos + Vector3{right ? 1.0f : -1.0f, 0.0f, 0.0f});
    t.SetEulerAngles({0.0f, right ? -90.0f : 90.0f, 0.0f});
    PlayState("PrisonWalk");
}

void MugShotPlayer::Update() {
    const float dt = Context().Time().DeltaTime();
    if (!Arrived) {
        WalkIn(dt);
        return;
    }
    FaceCamera(dt);
}

void MugShotPlayer::WalkIn(float dt) {
    Transform& t = GetTransform();
    if (Vector3::Distance(t.Position(), StartPos) > kArrivalDistance) {
        t.SetPosition(Vector3::MoveTowards(t.Position(), StartPos, kWalkSpeed * dt));
        return;
    }
    // The flag sends later frames to FaceCamera, so the manager is told of the arrival once. The
    // snap below removes the last 0.1 m or less.
    Arrived = true;
    t.SetPosition(StartPos);
    PlayState("LobbyIdle");
    if (StartIntroManager* manager = TheMan.Get()) manager->PickCharacter();
}

void MugShotPlayer::FaceCamera(float dt) {
    const StartIntroManager* manager = TheMan.Get();
    const MugShotCamera* rig = manager ? manager->_TheCam.Get() : nullptr;
    const Transform* camera = rig && rig->Pivot ? rig->Pivot.Get()
                              : rig             ? &rig->GetTransform()
                                                : nullptr;
    if (!camera) return;
    Transform& t = GetTransform();
    Vector3 toCamera = camera->Position() - t.Position();
    // Without the height difference the character turns upright instead of tilting. The check
    // below skips a direction too short to look along.
    toCamera.y = 0.0f;
    if (toCamera.SqrMagnitude() < 1e-6f) return;
    // Each frame covers a share of the remaining angle, about 0.08 at 60 frames per second, so the
    // turn slows down as it nears the camera.
    t.SetRotation(Quaternion::Slerp(t.Rotation(), Quaternion::LookRotation(toCamera), dt * 5.0f));
}

void MugShotPlayer::PlayState(std::string_view state) {
    if (Animator* animator = GetComponentInChildren<Animator>()) animator->Play(state);
}

void MugShotPlayer::Pressed() {
    if (StartIntroManager* manager = TheMan.Get()) manager->PlayerPicked(*this);
    Context().GetLog().Info(Object().Name());
    PlayState("LobbyIdle");
    if (Prefs* prefs = PrefsOf(Context())) prefs->SetInt("PlayerSelected", TheInt);
}

bool MugShotPlayer::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    static constexpr UiCallEntry<MugShotPlayer> kCalls[] = {{"Pressed", &MugShotPlayer::Pressed}};
    return RunUiCall<MugShotPlayer>(*this, kCalls, method, argument);
}

}  // namespace tess
