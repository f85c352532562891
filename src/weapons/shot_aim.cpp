/*
 * Works out where a player's shot starts, where it ends when it meets nothing and which layers it
 * ignores. Each answer comes from the camera rig found through the player's hub, with a fallback
 * when a link on that path is missing.
 */
#include "weapons/shot_aim.h"

#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "player/player.h"

namespace tess {

namespace {

constexpr float kEyeHeight = 0.3f;

const TheCam* Rig(const Player& shooter) {
    const GameManager* hub = shooter.TheMan.Get();
    return hub ? hub->Cam.Get() : nullptr;
}

}  // namespace

AimRay PlayerAimRay(const Player& shooter) {
    if (const TheCam* rig = Rig(shooter)) {
        if (const Camera* camera = rig->MainCam.Get()) {
            // The centre of the view is the camera's own forward.
            const Transform& eye = camera->GetTransform();
            return {eye.Position(), eye.Forward()};
        }
    }
    const Transform& body = shooter.GetTransform();
    const Transform* eye = shooter.MuzzleHelper.Get();
    // Without a muzzle helper the ray starts 0.3 above the body's position.
    const Vector3 origin = eye ? eye->Position() : body.Position() + Vector3::Up() * kEyeHeight;
    return {origin, body.Forward()};
}

Vector3 PlayerMissPoint(const Player& shooter, const AimRay& aim, float range) {
    if (const TheCam* rig = Rig(shooter)) {
        if (const Transform* look = rig->LookAim.Get())
            return look->Position() + look->Forward() * range;
    }
    // Normalizing makes `range` a true distance: direction (0, 0, 2) with range 100 ends 100 away,
    // not 200.
    return aim.origin + aim.direction.Normalized() * range;
}

std::uint32_t ShotIgnoreLayers(const Player& shooter, std::uint32_t fallback) {
    const TheCam* rig = Rig(shooter);
    // A mask of 0 counts as unset and also gives the fallback.
    return rig && rig->WeaponIgnoreLayer != 0 ? rig->WeaponIgnoreLayer : fallback;
}

}  // namespace tess
