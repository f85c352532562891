/*
 * Checks the screen markers that point at targets in the world. Tables cover the two pure
 * functions, PlaceScreenMarker and DistanceLabel; the other tests spawn markers through MapCam in
 * a running match. Those hold each marker by a Ref, which turns false once the marker is gone, so
 * the end of its life can be tested without touching a dead object.
 */
#include "camera_input_hud/map_icon_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "camera_input_hud/map_cam.h"
#include "camera_input_hud/the_cam.h"
#include "game/hud/hud_match_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"
#include "player/player.h"

namespace tess {
namespace {

using A = ScreenMarkerPlace;

// One row of input and expected result. The z of seen is the depth: zero or less means behind the
// camera, and only that sets outBounded; a point merely off an edge does not.
struct PlaceCase {
    const char* name;
    Vector3 seen;
    Vector2 screen;
    Vector2 at;
    std::array<bool, 4> arrows;  // right, left, up, down
    bool outBounded;
};

TEST(ScreenMarkerPlace, ClampsInFrontAndMirrorsBehind) {
    // The margin is 200 on each side, so markers stay within 200 to 1080 across and 200 to 520 up.
    const Vector2 hd{1280, 720};
    // A point behind goes to the margin opposite its half on each axis: (900, 360) is in the right
    // half, so x becomes 200. Exactly on the middle counts as the lower half, so y 360 goes to
    // 520.
    const PlaceCase cases[] = {
        {"on screen", {640, 360, 5}, hd, {640, 360}, {}, false},
        {"on the margin", {200, 520, 5}, hd, {200, 520}, {}, false},
        {"off the right", {1500, 360, 5}, hd, {1080, 360}, {true, false, false, false}, false},
        {"off the bottom left", {-50, 100, 5}, hd, {200, 200}, {false, true, false, true}, false},
        {"off the top", {640, 700, 5}, hd, {640, 520}, {false, false, true, false}, false},
        {"behind, right half", {900, 360, -5}, hd, {200, 520}, {false, true, true, false}, true},
        {"behind, left half, upper",
         {300, 500, -5},
         hd,
         {1080, 200},
         {true, false, false, true},
         true},
        {"behind on the middle", {640, 360, -5}, hd, {1080, 520}, {true, false, true, false}, true},
        // The half is a whole number: 640 on a 1281 wide screen.
        {"behind, odd width",
         {640.5f, 100, -5},
         {1281, 720},
         {200, 520},
         {false, true, true, false},
         true},
        {"depth zero is behind", {640, 360, 0}, hd, {1080, 520}, {true, false, true, false}, true},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenMarkerPlace p = PlaceScreenMarker(c.seen, c.screen);
        EXPECT_EQ(p.at, c.at);
        EXPECT_EQ(p.arrows, c.arrows);
        EXPECT_EQ(p.outBounded, c.outBounded);
    }
}

TEST(ScreenMarkerPlace, ANonFinitePointStaysOnTheScreen) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so clamping alone might pass it on. It has to end up like a
    // point behind the camera.
    const ScreenMarkerPlace p = PlaceScreenMarker({nan, nan, nan}, {1280, 720});
    EXPECT_TRUE(std::isfinite(p.at.x) && std::isfinite(p.at.y));
    EXPECT_TRUE(p.outBounded);
}

TEST(ScreenMarkerDistance, WholeMetresWithThousandsSeparators) {
    const float inf = std::numeric_limits<float>::infinity();
    // Halves round to the even number: 1234.5 gives 1,234 but 1235.5 gives 1,236. Rounding comes
    // before the separators, so 999.5 becomes 1,000. Negative, NaN and infinite distances read as
    // 0 M.
    const struct {
        float metres;
        const char* label;
    } cases[] = {
        {1234.5f, "1,234 M"},
        {1235.5f, "1,236 M"},
        {2.5f, "2 M"},
        {0.0f, "0 M"},
        {999.4f, "999 M"},
        {999.5f, "1,000 M"},
        {1234567.0f, "1,234,567 M"},
        {-3.0f, "0 M"},
        {std::nanf(""), "0 M"},
        {inf, "0 M"},
    };
    for (const auto& c : cases) EXPECT_EQ(DistanceLabel(c.metres), c.label) << c.metres;
}

class ScreenMarkers : public HudMatch {
protected:
    MapCam& Rig() { return *Context().FindObjectOfType<MapCam>(true); }
    const Camera& MainCam() { return *Context().FindObjectOfType<TheCam>()->MainCam.Get(); }
    GameObject& Target(Vector3 at) {
        GameObject& target = Context().CreateObject("Target");
        target.GetTransform().SetPosition(at);
        return target;
    }
};

TEST_F(ScreenMarkers, AMarkerLivesAFifthOfASecondUnlessKeptActive) {
    GameObject& target = Target(game.LocalPlayer()->GetTransform().Position() + Vector3{0, 0, 30});
    const Ref<MapIconUI> marker = Rig().SpawnUiIcon(target, "Pizza");
    ASSERT_TRUE(marker);
    game.RunSeconds(0.15);
    ASSERT_TRUE(marker);
    // Restarts the fifth of a second. After the next run the marker is 0.30 s old and lives only
    // because of this call.
    marker->KeepActive();
    game.RunSeconds(0.15);
    EXPECT_TRUE(marker) << "refreshed 0.15 s ago";
    game.RunSeconds(0.1);
    EXPECT_FALSE(marker) << "not refreshed for 0.25 s";
}

TEST_F(ScreenMarkers, AMarkerGoesWithItsTarget) {
    GameObject& target = Target({0, 0, 0});
    const Ref<MapIconUI> marker = Rig().SpawnUiIcon(target, "Pizza");
    game.RunSeconds(0.05);
    ASSERT_TRUE(marker);
    // Only 0.1 s passes in all, less than a marker's own life, so it can only have gone because of
    // its target.
    Context().Destroy(target);
    game.RunSeconds(0.05);
    EXPECT_FALSE(marker);
}

TEST_F(ScreenMarkers, ATargetBehindAndLeftIsMirroredWithItsDistance) {
    const Transform& cam = MainCam().GetTransform();
    GameObject& target = Target(cam.Position() - cam.Forward() * 200.0f - cam.Right() * 40.0f);
    const Ref<MapIconUI> marker = Rig().SpawnUiIcon(target, "Pizza");
    game.RunSeconds(0.04);
    ASSERT_TRUE(marker);
    marker->KeepActive();
    game.RunSeconds(0.02);
    EXPECT_TRUE(marker->OutBounded);
    // Projection flips a point behind the camera, so this target falls in the right half of the
    // screen; mirroring brings it back to the left.
    EXPECT_TRUE(marker->LeftArrow->ActiveSelf());
    EXPECT_FALSE(marker->RightArrow->ActiveSelf());
    EXPECT_TRUE(marker->Holder->ActiveSelf()) << "far targets always show";
    // Measured from the player, not from the camera that decides where the marker sits.
    const float metres = Vector3::Distance(target.GetTransform().Position(),
                                           game.LocalPlayer()->GetTransform().Position());
    EXPECT_EQ(marker->DistanceText->GetText(), DistanceLabel(metres));
}

}  // namespace
}  // namespace tess
