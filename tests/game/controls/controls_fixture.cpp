/*
 * Looks the camera rig up through the hub afresh on each call.
 */
#include "game/controls/controls_fixture.h"

#include "camera_input_hud/the_cam.h"

namespace tess {

TheCam& ControlsTest::Rig() const {
    TheCam* rig = hub ? hub->Cam.Get() : nullptr;
    EXPECT_NE(rig, nullptr);
    return *rig;
}

}  // namespace tess
