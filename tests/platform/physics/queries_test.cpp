/*
 * Checks rays, sphere casts and overlap queries against small scenes, with a fresh fixture for
 * each test. A test places objects through the scene's helpers, may change their transforms,
 * layers or components, and then asks the world what it sees. New colliders can be queried at
 * once, but a changed transform of a static one reaches the world only when a frame runs or
 * SyncTransforms is called, so tests that move things put one of these between the change and the
 * query. Several tests rely on the default query mask, which leaves out the IgnoreRaycast layer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/physics/physics_test_support.h"

namespace tess {
namespace {

using physics_test::PhysicsScene;

class PhysicsQueries : public PhysicsScene {};

TEST_F(PhysicsQueries, RaycastReportsPointNormalDistanceAndWhatWasHit) {
    GameObject& wall = Box("Wall", {0, 0, 5}, {4, 4, 1});
    wall.SetTag("Metal");
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 1, 0}, {0, 0, 2}, hit));  // direction need not be unit
    // The wall is 1 m thick around z = 5, so its near face is at 4.5. The direction has length 2,
    // yet distance is in world units; counted in multiples of the direction it would read 2.25.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.collider, wall.GetComponent<BoxCollider>());
    EXPECT_EQ(hit.object, &wall);
    EXPECT_EQ(hit.Tag(), "Metal");
    // The wall has a collider but no Rigidbody, so there is no body to report.
    EXPECT_EQ(hit.rigidbody, nullptr);
    // The limit of 4.4 ends 0.1 short of the face at 4.5.
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 1}, 4.4f));
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 0}));  // no direction
}

TEST_F(PhysicsQueries, UnboundedRayReachesFarColliders) {
    Box("Far", {0, 0, 5000}, {10, 10, 1});
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, hit, kInfinity));
    // The near face is at 5000 - 0.5. Neighbouring floats are about 0.0005 apart at this size, so
    // the 1e-4 tolerance used for close hits would be finer than the type can resolve.
    EXPECT_NEAR(hit.distance, 4999.5f, 0.01f);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 1000.0f));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, -1}, kInfinity));
}

// Decision: a ray does not report a collider it starts inside (Bullet's behaviour, kept),
// for convex shapes and closed meshes alike; it still finds what lies beyond.
TEST_F(PhysicsQueries, RayStartingInsideAColliderDoesNotReportIt) {
    // Spans z from -2 to 2, so only the +x ray from the box at the origin can meet it. BeyondMesh
    // does the same for the mesh at z = 60, while the sphere and the capsule have nothing beyond
    // them.
    Box("Beyond", {10, 0, 0}, {1, 4, 4});
    GameObject& box = Object("Box", {0, 0, 0});
    box.AddComponent<BoxCollider>().SetSize({2, 2, 2});
    GameObject& sphere = Object("Sphere", {0, 0, 20});
    sphere.AddComponent<SphereCollider>().SetRadius(1.0f);
    GameObject& capsule = Object("Capsule", {0, 0, 40});
    capsule.AddComponent<CapsuleCollider>();
    // A closed unit cube as a mesh, faces outward (clockwise seen from outside).
    GameObject& mesh = Object("Mesh", {0, 0, 60});
    const std::vector<Vector3> v = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Two triangles to a face, in the order -z, +z, -y, +y, -x, +x. The first, 0-3-2, runs bottom
    // left, top left, top right when seen from -z, which is clockwise. The winding matters because
    // mesh faces are hit from the front only: the ray that starts outside needs the -x face to be
    // a front.
    const std::vector<int> t = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    mesh.AddComponent<MeshCollider>().SetMesh(v, t);
    Box("BeyondMesh", {10, 0, 60}, {1, 4, 4});

    for (GameObject* inside : {&box, &sphere, &capsule, &mesh}) {
        SCOPED_TRACE(inside->Name());
        const Vector3 center = inside->GetTransform().Position();
        RaycastHit hit;
        // Nothing stands above any of the four, so a hit here could only be the shape the ray
        // starts in.
        EXPECT_FALSE(world.Raycast(center, {0, 1, 0}, hit, 50.0f));
        std::vector<RaycastHit> all;
        world.RaycastAll(center, {1, 0, 0}, all);
        for (const RaycastHit& h : all) EXPECT_NE(h.object, inside);
        // One hit for the box and the mesh, which have a wall behind them at x = 10, and none for
        // the other two. The count shows that skipping the surrounding collider does not end the
        // ray.
        EXPECT_EQ(all.size(), inside == &box || inside == &mesh ? 1u : 0u);
        // From outside the same collider is hit.
        ASSERT_TRUE(world.Raycast(center + Vector3{-5, 0, 0}, {1, 0, 0}, hit));
        EXPECT_EQ(&hit.collider->Object(), inside);
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    }
}

TEST_F(PhysicsQueries, SphereCastAllReturnsEveryHitSortedByDistance) {
    // Built far first so that creation order is not distance order.
    Box("Third", {0, 0, 15}, {1, 1, 1});
    // Its near edge is at x = 0.8 - 0.5 = 0.3, inside the sphere's radius of 0.5, though a thin
    // ray down the axis would miss it.
    Box("First", {0.8f, 0, 5}, {1, 1, 1});  // off the axis but within the sphere's reach
    Box("Second", {0, 0, 10}, {1, 1, 1});
    Box("Aside", {3, 0, 8}, {1, 1, 1});  // out of reach
    std::vector<RaycastHit> hits;
    world.SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object->Name(), "First");
    EXPECT_EQ(hits[1].object->Name(), "Second");
    EXPECT_EQ(hits[2].object->Name(), "Third");
    // Distance is how far the sphere's centre travels: the face is at 9.5 and the sphere touches
    // it 0.5 earlier. The contact point itself lies on the face, as the check of the third hit
    // shows with 14.5 against a distance of 14.
    EXPECT_NEAR(hits[1].distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 14.0f, 1e-3f);
    EXPECT_NEAR(hits[2].point.z, 14.5f, 1e-3f);
    // Only the order is checked for the first box, because the sphere meets its edge rather than
    // its face. The edge is 0.3 off the axis, so contact comes sqrt(0.25 - 0.09) = 0.4 before z =
    // 4.5, at about 4.1.
    EXPECT_LT(hits[0].distance, hits[1].distance);
    RaycastHit closest;
    ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, closest));
    EXPECT_EQ(closest.object->Name(), "First");
    // First at about 4.1 and Second at 9 are within 12; Third at 14 is not.
    EXPECT_EQ(world.SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 12.0f).size(), 2u);
    // A sphere that starts touching a collider does not report it.
    EXPECT_EQ(world.SphereCastAll({0, 0, 9.6f}, 0.5f, {0, 0, 1}, 10.0f).size(), 1u);
}

// One row of the filter table. The same expectation must hold for the ray, the sphere cast and the
// front entry of RaycastAll.
struct MaskCase {
    const char* name;
    std::uint32_t mask;
    QueryTriggers triggers;
    const char* expected;  // nearest object hit, or "" for none
};

// Four boxes stand in a row along +z, each shadowing the next. Each filter setting removes some of
// the front ones, so the name of the nearest hit tells which filters were applied.
TEST_F(PhysicsQueries, MasksAndTriggerOptionPickWhatRaysAndOverlapsSee) {
    Box("Hidden", {0, 0, 2}, {1, 1, 1}, layer::IgnoreRaycast);
    GameObject& zone = Box("Zone", {0, 0, 3}, {1, 1, 1});
    zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
    Box("Player", {0, 0, 4}, {1, 1, 1}, layer::Player);
    Box("Wall", {0, 0, 5}, {1, 1, 1});
    const MaskCase cases[] = {
        {"default layers hit triggers by default", kDefaultRaycastLayers, QueryTriggers::UseGlobal,
         "Zone"},
        {"every layer", kAllLayers, QueryTriggers::UseGlobal, "Hidden"},
        {"triggers ignored", kDefaultRaycastLayers, QueryTriggers::Ignore, "Player"},
        {"only Default", LayerMask({"Default"}), QueryTriggers::Ignore, "Wall"},
        {"only Player", LayerMask({"Player"}), QueryTriggers::Collide, "Player"},
        {"nothing", 0, QueryTriggers::Collide, ""},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = world.Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, c.mask, c.triggers);
        // The hit is read only when the query reports success, so a miss compares as the empty
        // name.
        EXPECT_EQ(found ? hit.object->Name() : "", c.expected);
        EXPECT_EQ(world.SphereCast({0, 0, -2}, 0.2f, {0, 0, 1}, hit, 100.0f, c.mask, c.triggers)
                      ? hit.object->Name()
                      : "",
                  c.expected);
        std::vector<RaycastHit> all;
        world.RaycastAll({0, 0, 0}, {0, 0, 1}, all, 100.0f, c.mask, c.triggers);
        // The front entry has to be the nearest one, which holds only if the list is sorted by
        // distance.
        EXPECT_EQ(all.empty() ? "" : all.front().object->Name(), c.expected);
    }
    // Changes what UseGlobal stands for. The next ray passes neither mask nor option, so the
    // default mask drops Hidden, the new setting drops Zone, and Player is the nearest left.
    world.SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object->Name(), "Player");
    // Overlaps take the same options.
    std::vector<Collider*> near;
    // The sphere covers z from 2.9 to 4.1. That reaches Zone (2.5 to 3.5) and Player (3.5 to 4.5)
    // but neither Hidden, which ends at 2.5, nor Wall, which begins at 4.5.
    world.OverlapSphere({0, 0, 3.5f}, 0.6f, near, kAllLayers, QueryTriggers::Collide);
    EXPECT_EQ(near.size(), 2u);
    // The vector still holds the two colliders of the previous call, so a size of 1 also requires
    // the query to replace its contents rather than append.
    world.OverlapSphere({0, 0, 3.5f}, 0.6f, near, kAllLayers, QueryTriggers::Ignore);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near.front()->Object().Name(), "Player");
    EXPECT_FALSE(world.CheckSphere({0, 0, 3.5f}, 0.6f, LayerMask({"Water"})));
    EXPECT_TRUE(world.CheckSphere({0, 0, 3.5f}, 0.6f, LayerMask({"Player"})));
}

// Two child boxes share the body on their parent. A hit must name the child as object and the
// parent's body as rigidbody, and masks must be tested against the child's own layer.
TEST_F(PhysicsQueries, CompoundChildrenAreReportedOneByOneWithTheirOwnLayers) {
    GameObject& car = Object("Car", {0, 0, 0});
    Rigidbody& body = car.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    GameObject& front = context.CreateObject("Front", &car.GetTransform());
    front.GetTransform().SetLocalPosition({0, 0, 1});
    front.AddComponent<BoxCollider>();
    GameObject& back = context.CreateObject("Back", &car.GetTransform());
    back.GetTransform().SetLocalPosition({0, 0, -1});
    back.SetLayer(layer::Vehicle);
    back.AddComponent<BoxCollider>();

    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, &back);
    EXPECT_EQ(hit.rigidbody, &body);
    // Back is nearer, at z = -1.5, but is on the Vehicle layer; with it masked out the ray goes on
    // to Front.
    ASSERT_TRUE(world.Raycast({0, 0, -10}, {0, 0, 1}, hit, kInfinity, LayerMask({"Default"})));
    EXPECT_EQ(hit.object, &front);
    EXPECT_EQ(world.RaycastAll({0, 0, -10}, {0, 0, 1}).size(), 2u);
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 2.0f).size(), 2u);
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 2.0f, LayerMask({"Vehicle"})).size(), 1u);
    // Coming from +z the sphere passes through Front first, so reaching Back shows that the filter
    // works per child for casts too.
    ASSERT_TRUE(
        world.SphereCast({0, 0, 10}, 0.3f, {0, 0, -1}, hit, kInfinity, LayerMask({"Vehicle"})));
    EXPECT_EQ(hit.object, &back);
}

TEST_F(PhysicsQueries, MovedStaticColliderIsFoundWhereItIsNow) {
    GameObject& door = Box("Door", {0, 0, 5}, {2, 2, 0.2f});
    door.GetTransform().SetPosition({20, 0, 5});
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));  // until the world syncs
    world.SyncTransforms();
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    door.GetTransform().SetPosition({0, 0, 5});
    context.RunFrames(1);
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    door.GetTransform().SetLocalScale({1, 1, 10});  // now 2 m thick
    context.RunFrames(1);
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The scale makes the depth 0.2 * 10 = 2 m around z = 5, so the near face moves from 4.9 to 4.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    const Bounds bounds = door.GetComponent<BoxCollider>()->GetBounds();
    EXPECT_NEAR(bounds.max.y, 1.0f, 1e-3f);
    EXPECT_NEAR(bounds.min.z, 4.0f, 1e-3f);
}

// A static collider two levels down, and each way its world pose can change from above or by
// itself: the world must see it where it is now, not where it was pushed last.
TEST_F(PhysicsQueries, StaticColliderIsFoundWhereItsParentsPutItNow) {
    // Each case changes one link of the chain root, arm, wall. The functions are plain pointers,
    // so the lambdas must not capture and get their objects as arguments.
    struct Case {
        const char* change;
        void (*apply)(GameObject& root, GameObject& arm, GameObject& wall, GameObject& elsewhere);
        Vector3 centre;  // where the wall's centre ends up, from the case's origin
        float half;      // its half size along the ray
    };
    const Case cases[] = {
        {"grandparent moves",
         [](GameObject& root, GameObject&, GameObject&, GameObject&) {
             root.GetTransform().Translate({0, 0, 10});
         },
         {0, 0, 15},
         0.5f},
        {"parent turns",
         [](GameObject&, GameObject& arm, GameObject&, GameObject&) {
             // A quarter turn about y carries +z to +x, so the wall's offset (0, 0, 5) becomes (5,
             // 0, 0).
             arm.GetTransform().SetLocalRotation(Quaternion::Euler({0, 90, 0}));
         },
         {5, 0, 0},
         0.5f},
        {"grandparent grows",
         [](GameObject& root, GameObject&, GameObject&, GameObject&) {
             root.GetTransform().SetLocalScale({2, 2, 2});
         },
         {0, 0, 10},
         1.0f},
        {"reparented in place",
         [](GameObject&, GameObject&, GameObject& wall, GameObject& elsewhere) {
             // Passing false keeps the local position, not the world one, so the wall lands 5 m in
             // front of its new parent at x = 30.
             wall.GetTransform().SetParent(&elsewhere.GetTransform(), false);
         },
         {30, 0, 5},
         0.5f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Objects of earlier cases stay in the scene. The 100 m step keeps them away from the rays
        // of later ones.
        x += 100.0f;
        const Vector3 origin{x, 0, 0};
        GameObject& root = Object("Root", origin);
        GameObject& arm = context.CreateObject("Arm", &root.GetTransform());
        GameObject& wall = context.CreateObject("Wall", &arm.GetTransform());
        wall.GetTransform().SetLocalPosition({0, 0, 5});
        wall.AddComponent<BoxCollider>();
        GameObject& elsewhere = Object("Elsewhere", origin + Vector3{30, 0, 0});
        // Lets the wall be pushed at its first pose, so that the change under test meets a
        // collider the world already knows.
        context.RunFrames(1);
        ASSERT_TRUE(world.Raycast(origin, {0, 0, 1}, 6.0f));

        c.apply(root, arm, wall, elsewhere);
        context.RunFrames(1);
        // The old place must be empty. The limit of 6 also clears the grown wall, whose near face
        // is now at 10 - 1 = 9.
        EXPECT_FALSE(world.Raycast(origin, {0, 0, 1}, 6.0f));
        const Vector3 centre = origin + c.centre;
        RaycastHit hit;
        ASSERT_TRUE(world.Raycast(centre - Vector3{0, 0, 5}, {0, 0, 1}, hit, 10.0f));
        EXPECT_EQ(hit.object, &wall);
        // The ray starts 5 m before the centre: 4.5 for the unit cube, 4 for the one doubled in
        // size.
        EXPECT_NEAR(hit.distance, 5.0f - c.half, 1e-3f);
    }
}

TEST_F(PhysicsQueries, StaticColliderMovedToAnIgnoredLayerIsNoLongerHit) {
    GameObject& wall = Box("Wall", {0, 0, 5}, {1, 1, 1});
    context.RunFrames(1);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    wall.SetLayer(layer::IgnoreRaycast);
    context.RunFrames(1);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
}

TEST_F(PhysicsQueries, DestroyedColliderLeavesTheWorld) {
    GameObject& crate = Box("Crate", {0, 0, 5}, {1, 1, 1});
    GameObject& barrel = Object("Barrel", {0, 0, 10});
    barrel.AddComponent<SphereCollider>();
    // Gravity is off so that the barrel stays at z = 10, within reach of the overlap check below.
    barrel.AddComponent<Rigidbody>().SetUseGravity(false);
    const std::size_t before = world.ObjectCount();
    context.Destroy(crate);
    context.Destroy(*barrel.GetComponent<SphereCollider>());
    context.RunFrames(1);
    // The crate took its only world object with it, while the barrel lost a component and keeps
    // its body.
    EXPECT_EQ(world.ObjectCount(), before - 1);  // the barrel's body stays, without a collider
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(world.OverlapSphere({0, 0, 7}, 5.0f).empty());
    // Steps the world further with a body that has no shape left.
    context.RunFrames(5);
}

TEST_F(PhysicsQueries, MeshFacesAreHitFromTheFrontOnly) {
    // One square facing up (clockwise seen from above).
    GameObject& floor = Object("Floor", {0, 0, 0});
    // The last triangle names vertex 99 of a list of four. The floor is expected to work through
    // the two valid triangles regardless.
    floor.AddComponent<MeshCollider>().SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}},
                                               {0, 1, 2, 0, 2, 3, 0, 1, 99});
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({1, 3, 1}, Vector3::Down(), hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(world.Raycast({1, -3, 1}, Vector3::Up()));
    // The sphere reaches from y = 0.5 down to -0.1 and so crosses the face.
    EXPECT_TRUE(world.CheckSphere({0, 0.2f, 0}, 0.3f));
}

// A NaN reaching a transform (from a bad stream, say) is never handed to Bullet: the collider
// keeps its last sane pose, a new one waits outside the world, a body overwrites it.
TEST_F(PhysicsQueries, NonFiniteTransformsAreKeptOutOfBullet) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GameObject& wall = Box("Wall", {0, 0, 5}, {2, 2, 1});
    // Has NaN from the start, so unlike the wall it has no earlier sane pose to fall back on.
    GameObject& late = Object("Late", {nan, 0, 0});
    late.AddComponent<BoxCollider>();
    Rigidbody& body = FreeSphere("Ball", {5, 0, 5});
    GameObject& walker = Object("Walker", {-5, 0, 0});
    CharacterController& controller = walker.AddComponent<CharacterController>();
    wall.GetTransform().SetPosition({0, nan, 5});
    body.GetTransform().SetPosition({nan, nan, nan});
    body.AddForce({nan, 0, 0});
    EXPECT_EQ(controller.Move({nan, 0, 0}), CollisionFlags::None);
    context.RunFrames(3);
    RaycastHit found;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, found, 10.0f));
    EXPECT_NEAR(found.distance, 4.5f, 1e-4f);
    EXPECT_TRUE(body.GetTransform().Position().IsFinite());
    // Late must not be in the world yet; the same ray finds it once it has a finite position and a
    // frame has run.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, -1}, 10.0f));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {nan, 0, 1}));
    RaycastHit hit;
    EXPECT_FALSE(world.SphereCast({0, 0, 0}, nan, {0, 0, 1}, hit, 10.0f));
    EXPECT_TRUE(world.OverlapSphere({nan, 0, 0}, 1.0f).empty());
    late.GetTransform().SetPosition({0, 0, -5});
    context.RunFrames(1);
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, -1}, 10.0f));
}

TEST_F(PhysicsQueries, ControllerCapsuleIsHitUnlessItDetectsNoCollisions) {
    GameObject& walker = Object("Walker", {0, 0, 5}, layer::Player);
    CharacterController& controller = walker.AddComponent<CharacterController>();
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &controller);
    // The capsule's surface is 0.5 in front of its centre at z = 5.
    EXPECT_NEAR(hit.distance, 4.5f, 5e-3f);  // Bullet's ray against round shapes is approximate
    controller.SetDetectCollisions(false);
    // No frame runs in between: switching detection off takes effect for the very next query.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}));
}

}  // namespace
}  // namespace tess
