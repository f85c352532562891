/*
 * Eases a camera towards a point behind and above its target, and switches that camera on or off
 * at intervals depending on whether another one exists. The two jobs meet in LateUpdate, which
 * follows only while its own camera is on. placed_ stays false until a target has been followed
 * once, so the first placement is a jump and later ones glide.
 */
#include "app/runner/fallback_camera.h"

#include <cmath>

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "player/player.h"

namespace tess {

namespace {
constexpr double kCheckEverySeconds = 0.5;
}  // namespace

void FallbackCamera::Start() {
    camera_ = GetComponent<Camera>();
}

bool FallbackCamera::OtherCameraLive() const {
    for (const Camera* c : Context().FindObjectsOfType<Camera>()) {
        if (c != camera_.Get()) return true;
    }
    return false;
}

void FallbackCamera::LateUpdate() {
    Camera* camera = camera_.Get();
    if (!camera) return;
    const double now = Context().Time().Time();
    if (now >= nextCheck_) {
        nextCheck_ = now + kCheckEverySeconds;
        camera->SetEnabled(!OtherCameraLive());
    }
    if (camera->Enabled()) Follow(!placed_);
}

// Until the character spawns the view waits where it will appear: the first spawn point.
const Transform* FallbackCamera::Target() const {
    GameManager* hub = GameManager::Instance(Context());
    if (Player* player = hub ? hub->LocalCharacter() : nullptr) return &player->GetTransform();
    const GameObject* spawn = Context().Find("Spawn_0");
    return spawn ? &spawn->GetTransform() : nullptr;
}

void FallbackCamera::Follow(bool snap) {
    const Transform* found = Target();
    if (!found) return;
    const Transform& target = *found;
    Vector3 back = target.Forward();
    back.y = 0.0f;
    // A target facing almost straight up or down leaves no usable level direction, so below a
    // length of 0.01 (1e-4 squared) the world's forward is used.
    back = back.SqrMagnitude() > 1e-4f ? back.Normalized() : Vector3::Forward();
    const Vector3 wanted = target.Position() - back * distance + Vector3::Up() * height;
    Transform& self = GetTransform();
    const float dt = Context().Time().DeltaTime();
    // The exponential keeps the smoothing independent of frame rate: at sharpness 8 a step of 0.02
    // s closes 1 - e^-0.16, about 15% of the gap, and two steps of 0.01 s close the same.
    const float blend = snap ? 1.0f : 1.0f - std::exp(-followSharpness * dt);
    self.SetPosition(Vector3::Lerp(self.Position(), wanted, blend));
    self.LookAt(target.Position() + Vector3::Up() * lookHeight);
    placed_ = true;
}

}  // namespace tess
