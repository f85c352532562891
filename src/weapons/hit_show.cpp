/*
 * Animates a pooled damage number from the moment it is enabled until it switches itself off.
 * OnEnable resets the colour, path and timers; HitType then sets the colour for the hit. Update
 * steps through the path positions, eases the holder toward the current one, faces the camera and
 * fades the text. HitType must come after enabling, since OnEnable would overwrite its colour.
 */
#include "weapons/hit_show.h"

#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

namespace tess {

namespace {

constexpr double kNumberLife = 1.2;
constexpr double kStepInterval = 0.1;
constexpr float kFadeRate = 2.0f;

// Keeps red, green and blue, so the fade changes only the alpha and not the tint.
Color Transparent(Color c) {
    c.a = 0.0f;
    return c;
}

}  // namespace

Color HitShow::ColorOf(HitShowType type) {
    switch (type) {
        case HitShowType::HeadShot:
            return kHeadShotColor;
        case HitShowType::Shield:
            return kShieldColor;
        case HitShowType::Simple:
            break;
    }
    // A value outside the enum, which HitType can pass after its cast, also ends up here.
    return kSimpleColor;
}

void HitShow::VisitFields(FieldVisitor& v) {
    v.Field("MoveSpeed", MoveSpeed);
    v.Field("ThePos", ThePos);
    v.Field("Holder", Holder);
    v.Field("DamageText", DamageText);
}

void HitShow::SetColor(const Color& color) {
    TextColor = color;
    if (MeshRenderer* face = DamageText.Get()) face->baseColor = color;
}

void HitShow::SetText(std::string text) {
    Text = std::move(text);
}

void HitShow::FaceMainCamera() {
    const GameManager* hub = GameManager::Instance(Context());
    const TheCam* rig = hub ? hub->Cam.Get() : nullptr;
    const Camera* camera = rig ? rig->MainCam.Get() : nullptr;
    if (!camera) return;
    Transform& self = GetTransform();
    // Within about a thousandth of a unit of the camera there is no usable direction, so the old
    // rotation stays.
    const Vector3 away = self.Position() - camera->GetTransform().Position();
    // The face is a quad looking down -z: its back turned away from the camera.
    if (away.SqrMagnitude() > 1e-6f) self.SetRotation(Quaternion::LookRotation(away));
}

void HitShow::OnEnable() {
    SetColor(kSimpleColor);
    FinalColor = Transparent(kSimpleColor);
    WhichPos = 1;
    Transform* holder = Holder.Get();
    // The path starts at index 1, so a list with fewer than two entries leaves the holder where it
    // is.
    if (holder && ThePos.size() > 1) {
        if (const Transform* start = ThePos[1].Get())
            holder->SetLocalPosition(start->LocalPosition());
    }
    const double now = Context().Time().Time();
    Timestamp = now + kNumberLife;
    MoveTimestamp = now + kStepInterval;
}

void HitShow::HitType(int type, GameManager* /*TheMan*/) {
    const auto kind = static_cast<HitShowType>(type);
    // A headshot also plays the local player's headshot sound at volume 0.3 once audio exists.
    SetColor(ColorOf(kind));
    // Taken from TextColor, so it must follow SetColor; otherwise the number would fade toward the
    // previous tint.
    FinalColor = Transparent(TextColor);
}

void HitShow::Update() {
    EngineContext& context = Context();
    const double now = context.Time().Time();
    if (Timestamp <= now) {
        Object().SetActive(false);
        return;
    }
    const float dt = context.Time().DeltaTime();
    if (MoveTimestamp <= now) {
        MoveTimestamp = now + kStepInterval;
        // Moves on every 0.1 s and stops at the last entry: with four positions, index 1 becomes
        // 2, then 3, and stays there.
        if (WhichPos + 1 < static_cast<int>(ThePos.size())) ++WhichPos;
    }
    Transform* holder = Holder.Get();
    if (holder && WhichPos >= 0 && WhichPos < static_cast<int>(ThePos.size())) {
        if (const Transform* target = ThePos[static_cast<std::size_t>(WhichPos)].Get()) {
            // Covers a share of the remaining distance: at MoveSpeed 5 and a 0.02 s frame that is
            // 10 %. The clamp prevents overshoot on long frames.
            holder->SetLocalPosition(Vector3::Lerp(holder->LocalPosition(), target->LocalPosition(),
                                                   Clamp01(MoveSpeed * dt)));
        }
    }
    FaceMainCamera();
    // The fade starts from the current colour each time, so it slows down: with 0.02 s frames
    // alpha goes 1, 0.96, 0.9216. What is left vanishes when Timestamp hides the object.
    SetColor(Color::Lerp(TextColor, FinalColor, Clamp01(kFadeRate * dt)));
}

}  // namespace tess
