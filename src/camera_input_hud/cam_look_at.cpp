/*
 * Goes from the hub to its rig to the rig's main camera and turns the object towards that
 * position; if a link is missing, the rotation stays as it was.
 */
#include "camera_input_hud/cam_look_at.h"

#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace tess {

void CamLookAt::LateUpdate() {
    const GameManager* hub = GameManager::Instance(Context());
    const TheCam* rig = hub ? hub->Cam.Get() : nullptr;
    const Camera* camera = rig ? rig->MainCam.Get() : nullptr;
    if (camera) GetTransform().LookAt(camera->GetTransform().Position());
}

}  // namespace tess
