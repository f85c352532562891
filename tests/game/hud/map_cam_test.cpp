/*
 * Checks the minimap from its flat projection up to the painted shapes. The free functions are
 * tried first with plain numbers. The MapRig tests then work in a running match: they fetch its
 * MapCam, place owners relative to the local player, on whom the rig stands, and let frames pass
 * before they read icons or shapes. The painting test uses the same MapPoint projection to work
 * out where the shapes must lie.
 */
#include "camera_input_hud/map_cam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera_input_hud/map_icon.h"
#include "camera_input_hud/map_view.h"
#include "camera_input_hud/the_cam.h"
#include "game/hud/hud_match_fixture.h"
#include "match/world_gen/world_markers.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/ui_shapes.h"
#include "player/player.h"

namespace tess {
namespace {

// Leaves out the height, so an icon and an owner far below it compare as being at the same place.
float Across(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

void ExpectNear(Vector2 got, Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
}

TEST(MapPoint, TheViewsForwardIsUpAndItsRightIsRight) {
    // At yaw 90 the view faces +x, so a point at (1, 0, 0) lies straight ahead and lands at (0,
    // 1), while (0, 0, -1) lies to the right and lands at (1, 0). The height of 7 in the first row
    // has to vanish.
    const struct {
        float yaw;
        Vector3 world;
        Vector2 map;
    } cases[] = {
        {0, {3, 7, 4}, {3, 4}},    {90, {1, 0, 0}, {0, 1}},   {90, {0, 0, -1}, {1, 0}},
        {180, {0, 0, 1}, {0, -1}}, {-90, {-1, 0, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        ExpectNear(MapPoint(c.world, {}, c.yaw), c.map);
        // The same offset from anywhere.
        ExpectNear(MapPoint(c.world + Vector3{100, 5, -40}, {100, 0, -40}, c.yaw), c.map);
    }
}

TEST(MapIconOnRim, FiftyMetresAcrossTheGroundIsStillOnTheOwner) {
    EXPECT_FALSE(MapIconOnRim({50, 0, 0}, {0, 0, 0}, 100));
    EXPECT_TRUE(MapIconOnRim({51, 0, 0}, {0, 0, 0}, 100));
    // The ground offset is a 30-40-50 triangle, exactly on the limit. Counting the height
    // difference of 100 would make it about 112 and put the icon on the rim.
    EXPECT_FALSE(MapIconOnRim({30, 80, 40}, {0, -20, 0}, 100)) << "heights do not count";
    EXPECT_TRUE(MapIconOnRim({0, 0, -50.01f}, {0, 0, 0}, 0));
}

class MapRig : public HudMatch {
protected:
    // True lets the search find an inactive rig too. The result is dereferenced at once, so a
    // match with a rig must be running.
    MapCam& Rig() { return *Context().FindObjectOfType<MapCam>(true); }
    Transform& Player() { return game.LocalPlayer()->GetTransform(); }
    // The offset counts from where the player stands at this moment; the owner does not follow
    // later moves.
    GameObject& Owner(Vector3 offset) {
        GameObject& owner = Context().CreateObject("Owner");
        owner.GetTransform().SetPosition(Player().Position() + offset);
        return owner;
    }
};

TEST_F(MapRig, TheHubSwitchesTheMapAndItsPanel) {
    MapCam& rig = Rig();
    EXPECT_EQ(Hub().mapCam.Get(), &rig);
    GameObject& panel = *rig.MapUi.Get();
    EXPECT_TRUE(panel.ActiveSelf()) << "the single-player mode uses the map";
    rig.Activate(false);
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_FALSE(rig.CamHolder->ActiveSelf());
    rig.Activate(true);
    EXPECT_TRUE(panel.ActiveSelf());
}

TEST_F(MapRig, TheRigStandsOnThePlayerAndTurnsWithTheCamera) {
    MapCam& rig = Rig();
    game.RunSeconds(0.05);
    EXPECT_EQ(rig.Target.Get(), &Player());
    Transform& cam = Context().FindObjectOfType<TheCam>()->MainCam->GetTransform();
    for (const float yaw : {137.0f, 290.0f}) {
        // The pitch of 25 is there to be ignored: a rig that copied the whole rotation would fail
        // the check on x below.
        cam.SetRotation(Quaternion::Euler(25.0f, yaw, 0.0f));
        Player().SetPosition(Player().Position() + Vector3{3, 0, -2});
        // Called by hand so that no frame runs between turning the camera and reading the rig, and
        // nothing else can move either of them.
        rig.LateUpdate();
        const Transform& t = rig.GetTransform();
        EXPECT_LT(Vector3::Distance(t.Position(), Player().Position()), 1e-3f);
        EXPECT_NEAR(t.EulerAngles().y, yaw, 1e-2f);
        EXPECT_NEAR(t.EulerAngles().x, 0.0f, 1e-2f) << "only the yaw";
    }
}

TEST_F(MapRig, AnIconStaysOnItsOwnerWithinFiftyMetresAndSitsOnTheRimBeyond) {
    const struct {
        float metres;
        bool onRim;
    } cases[] = {{50.0f, false}, {51.0f, true}, {200.0f, true}, {10.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        // Diagonal and far below the icons' height: only the ground distance counts.
        const Vector3 offset = Vector3{0.6f, 0.0f, -0.8f} * c.metres + Vector3{0, -30, 0};
        // The direction (0.6, -0.8) has length 1, so metres is the ground distance. At 50 the
        // offset is (30, -30, -40), about 58 m away in space, yet the icon must stay on its owner.
        GameObject& owner = Owner(offset);
        // The last argument asks for the line to the player; the painting test passes false and
        // gets an icon without one.
        MapIcon* icon = Rig().AddIcon(owner, {0, 0, 1, 1}, "Customer", true);
        ASSERT_NE(icon, nullptr);
        game.RunSeconds(0.1);
        const Vector3 shown = icon->ShownAt();
        const Vector3 player = Player().Position();
        if (c.onRim) {
            // The radius comes from the icon's own transforms, so the check does not depend on a
            // fixed rim size.
            const float rim =
                Vector3::Distance(icon->OuterPos->Position(), icon->CenterLooker->Position());
            EXPECT_NEAR(Across(shown, player), rim, 0.05f);
            EXPECT_LT(rim, 50.0f);
            // Towards the owner.
            const Vector2 dir{(shown.x - player.x) / rim, (shown.z - player.z) / rim};
            // Divided by the radius, the offset has length 1 and must equal the direction the
            // owner was placed in.
            EXPECT_NEAR(dir.x, 0.6f, 0.01f);
            EXPECT_NEAR(dir.y, -0.8f, 0.01f);
        } else {
            EXPECT_NEAR(Across(shown, owner.GetTransform().Position()), 0.0f, 0.05f);
        }
        EXPECT_TRUE(icon->TargetLine.shown);
        EXPECT_NEAR(Across(icon->TargetLine.to, player), 0.0f, 0.05f);
        EXPECT_EQ(icon->TargetLine.startColor, (Color{0, 0, 1, 1}));
        Rig().RemoveIcon(icon->Object());
        Context().Destroy(owner);
    }
    game.RunSeconds(0.02);
    EXPECT_TRUE(Rig().SpawnedIcons.empty());
}

TEST_F(MapRig, TheMapPaintsTheBlocksTheIconsAndThePlayerArrowLast) {
    // A generated world's tree: Geometry/<group>/<piece>, drawn from above.
    GameObject& geometry = Context().CreateObject("Geometry");
    GameObject& group = Context().CreateObject("Buildings", &geometry.GetTransform());
    GameObject& block = Context().CreateObject("Block", &group.GetTransform());
    const Vector3 blockAt = Player().Position() + Vector3{20, 5, 0};
    block.GetTransform().SetPosition(blockAt);
    MeshRenderer& look = block.AddComponent<MeshRenderer>();
    look.size = {10, 10, 6};
    look.baseColor = {0.5f, 0.4f, 0.3f, 1};
    GameObject& house = Context().CreateObject("Lot");
    house.GetTransform().SetPosition(Player().Position() + Vector3{-15, 0, 5});
    house.AddComponent<ReservedLot>().kind = "House";
    Context().CreateObject("Parking").AddComponent<ReservedLot>().kind = "Parking";
    GameObject& owner = Owner({10, 0, 0});
    Rig().AddIcon(owner, {0, 1, 0, 1}, "Supply", false);
    game.RunSeconds(0.1);
    const MapView& view = *Rig().MapUi->GetComponent<MapView>();
    // Pixels per metre. A ViewMetres of 50 would give 2, and so put the block, 20 m away, 40 px
    // from the middle.
    const float scale = 100.0f / view.ViewMetres;  // half the 200 px panel
    const Transform& rig = Rig().GetTransform();
    const std::vector<UiShapes::Shape>& shapes = Rig().MapUi->GetComponent<UiShapes>()->Shapes();
    // The indexes below rely on the paint order, so a wrong count has to stop the test here.
    ASSERT_EQ(shapes.size(), 4u) << "the block, the house, the icon and the arrow";
    // The mean of the corners: the exact centre of a rectangle however it is turned, but only near
    // the centre of the five-cornered house mark.
    const auto middle = [](const UiShapes::Shape& shape) {
        Vector2 sum{};
        for (const Vector2& p : shape.points) sum = sum + p * (1.0f / shape.points.size());
        return sum;
    };
    ASSERT_EQ(shapes[0].points.size(), 4u);
    EXPECT_EQ(shapes[0].color, look.baseColor);
    const Vector2 want = MapPoint(blockAt, rig.Position(), rig.EulerAngles().y) * scale;
    EXPECT_NEAR(middle(shapes[0]).x, want.x, 0.01f);
    EXPECT_NEAR(middle(shapes[0]).y, want.y, 0.01f);
    ASSERT_EQ(shapes[1].points.size(), 5u) << "a house mark; parking lots get none";
    const Vector2 lot =
        MapPoint(house.GetTransform().Position(), rig.Position(), rig.EulerAngles().y) * scale;
    // Looser than for the block, because the mean of the five corners need not fall on the lot's
    // position.
    EXPECT_NEAR(middle(shapes[1]).x, lot.x, 0.5f);
    EXPECT_NEAR(middle(shapes[1]).y, lot.y, 1.0f);
    EXPECT_EQ(shapes[2].color, (Color{0, 1, 0, 1})) << "the icon, with no line";
    const UiShapes::Shape& arrow = shapes.back();
    ASSERT_EQ(arrow.points.size(), 3u);
    EXPECT_LT(std::hypot(middle(arrow).x, middle(arrow).y), 10.0f) << "the player is the centre";
}

}  // namespace
}  // namespace tess
