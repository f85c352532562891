/*
 * Builds object trees from template files and compares them with what the files describe: field
 * values, children, references, nested instances and their overrides. The tests also pin down the
 * order of a build, in which fields and references are filled before Awake runs and Awake waits
 * for objects that are inactive. Most go through the fixture's library directly; one uses the free
 * Instantiate function, which needs a library installed in the context. FilesRead shows when a
 * template comes from the cache, and the last test checks that poses which cannot be placed leave
 * no objects behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content_test_kinds.h"

namespace tess {
namespace content_test {
namespace {

using ContentTemplate = ContentFixture;

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Same rotation (q and -q included).
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    // For unit quaternions the dot product is 1 when they are equal and -1 when they are opposite,
    // and both mean the same turn. Rotations 90 degrees apart give cos 45, about 0.71, and fail.
    EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, 1e-4f);
}

TEST_F(ContentTemplate, InstantiatesValuesAndChildren) {
    GameObject* root = library.Instantiate(context, "Probe", {}, Quaternion::Identity());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Probe");
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(root->Layer(), layer::Vehicle);

    auto* probe = root->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->Flag);
    EXPECT_EQ(probe->Count, 7);
    EXPECT_FLOAT_EQ(probe->Speed, 4.5f);
    EXPECT_DOUBLE_EQ(probe->Precise, 0.125);
    EXPECT_EQ(probe->Label, "probe one");
    EXPECT_EQ(probe->Offset, (Vector3{1, 2, 3}));
    EXPECT_EQ(probe->Size, (Vector2{0.5f, 0.25f}));
    ExpectSameRotation(probe->Turn, Quaternion::Euler(0, 90, 0));
    EXPECT_FLOAT_EQ(probe->Tint.r, 1.0f);
    EXPECT_FLOAT_EQ(probe->Tint.g, 0.0f);
    // The alpha is a byte divided by 255, so 128 gives about 0.50196; the narrow tolerance tells
    // that apart from a plain 0.5.
    EXPECT_NEAR(probe->Tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(probe->Kind, Drive::Bike);
    EXPECT_EQ(probe->Numbers, (std::vector<int>{3, 1, 2}));
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(probe->Seats.size(), 2u);
    EXPECT_EQ(probe->Seats[0].SeatName, "Driver");
    EXPECT_TRUE(probe->Seats[0].Driver);
    EXPECT_EQ(probe->Seats[0].Offset, (Vector3{0, 1, 0}));
    EXPECT_EQ(probe->Seats[1].SeatName, "Back");
    EXPECT_FALSE(probe->Seats[1].Driver);
    EXPECT_EQ(probe->Main.SeatName, "Main");

    Transform* body = root->GetTransform().Find("Body");
    ASSERT_NE(body, nullptr);
    ExpectNear(body->LocalPosition(), {0, 0.5f, 0});
    ASSERT_NE(body->Object().GetComponent<Motor>(), nullptr);
    EXPECT_FLOAT_EQ(body->Object().GetComponent<Motor>()->Power, 250.0f);
    Transform* wheel = root->GetTransform().Find("Body/Wheel FL");
    ASSERT_NE(wheel, nullptr);
    ExpectNear(wheel->LocalScale(), {1, 2, 1});
    ExpectSameRotation(wheel->LocalRotation(), Quaternion::Euler(0, 0, 90));

    Transform* seat = root->GetTransform().Find("Body/Seat");
    ASSERT_NE(seat, nullptr);
    // Two separate switches are tested here: the object itself is inactive, and the probe on it is
    // disabled in its own right.
    EXPECT_FALSE(seat->Object().ActiveSelf());
    auto* seatProbe = seat->Object().GetComponent<Probe>();
    ASSERT_NE(seatProbe, nullptr);
    EXPECT_FALSE(seatProbe->Enabled());
}

TEST_F(ContentTemplate, AwakeRunsOnceTreeIsCompleteAndSkipsInactive) {
    GameObject* root = library.Instantiate(context, "Probe", {}, Quaternion::Identity());
    ASSERT_NE(root, nullptr);
    auto* probe = root->GetComponent<Probe>();
    // The value from the file is already there when Awake runs, and the two flags below check the
    // same for references. Filling either of them after Awake would fail here.
    EXPECT_FLOAT_EQ(probe->speedAtAwake, 4.5f);
    EXPECT_TRUE(probe->engineAtAwake);
    EXPECT_TRUE(probe->targetAtAwake);
    // The probe under the inactive "Seat" waits for its object to become active.
    EXPECT_EQ(awakes.awakes, 1);
    // The probe on Seat is also disabled, yet it wakes now: Awake depends on the object being
    // active and not on the component being enabled.
    root->GetTransform().Find("Body/Seat")->Object().SetActive(true);
    EXPECT_EQ(awakes.awakes, 2);
}

TEST_F(ContentTemplate, ReferencesResolveAndReadNullAfterDestroy) {
    GameObject* root = library.Instantiate(context, "Probe", {}, Quaternion::Identity());
    ASSERT_NE(root, nullptr);
    auto* probe = root->GetComponent<Probe>();
    GameObject& body = root->GetTransform().Find("Body")->Object();
    GameObject& wheel = root->GetTransform().Find("Body/Wheel FL")->Object();
    Transform* seat = root->GetTransform().Find("Body/Seat");

    // References of different types resolve to different things: Target to an object, Engine to a
    // component, Anchor to a transform. A null entry such as Seats[1].Anchor is valid and stays
    // null.
    EXPECT_EQ(probe->Target.Get(), &wheel);
    EXPECT_EQ(probe->Engine.Get(), body.GetComponent<Motor>());
    EXPECT_EQ(probe->Main.Anchor.Get(), &body.GetTransform());
    EXPECT_EQ(probe->Seats[0].Anchor.Get(), seat);
    EXPECT_EQ(probe->Seats[1].Anchor.Get(), nullptr);
    ASSERT_EQ(probe->Marks.size(), 3u);
    EXPECT_EQ(probe->Marks[0].Get(), &body);
    EXPECT_EQ(probe->Marks[1].Get(), root);
    EXPECT_EQ(probe->Marks[2].Get(), &wheel);

    context.Destroy(wheel);
    // Destroy takes full effect only as a frame runs, so the references are read after it. Those
    // to the wheel must then give null instead of a dangling pointer, while the one to Body is
    // untouched.
    context.RunFrames(1);
    EXPECT_EQ(probe->Target.Get(), nullptr);
    EXPECT_EQ(probe->Marks[2].Get(), nullptr);
    EXPECT_EQ(probe->Marks[0].Get(), &body);
}

TEST_F(ContentTemplate, InstantiatesAtWorldPoseUnderParent) {
    GameObject& parent = context.CreateObject("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The parent is moved, turned and doubled in size so that local and world poses differ. If the
    // position were taken as local, the root would end up at y = 4 and not at the requested 2.
    parent.GetTransform().SetLocalScale({2, 2, 2});

    const Vector3 position{1, 2, 3};
    const Quaternion rotation = Quaternion::Euler(0, 45, 0);
    GameObject* root =
        library.Instantiate(context, "Probe", position, rotation, &parent.GetTransform());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetTransform().Parent(), &parent.GetTransform());
    EXPECT_EQ(&root->GetScene(), &parent.GetScene());
    ExpectNear(root->GetTransform().Position(), position);
    ExpectSameRotation(root->GetTransform().Rotation(), rotation);
    // Children keep their local pose relative to the new root.
    ExpectNear(root->GetTransform().Find("Body")->Position(),
               root->GetTransform().TransformPoint({0, 0.5f, 0}));

    GameObject* free =
        library.Instantiate(context, "Probe", {4, 5, 6}, Quaternion::Euler(90, 0, 0));
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->GetTransform().Parent(), nullptr);
    // Without a parent the instance goes into the active scene, and its local position equals the
    // world position passed in.
    EXPECT_EQ(&free->GetScene(), context.ActiveScene());
    ExpectNear(free->GetTransform().LocalPosition(), {4, 5, 6});
}

TEST_F(ContentTemplate, InactiveParentHoldsBackAwake) {
    GameObject& parent = context.CreateObject("Parent");
    parent.SetActive(false);
    GameObject* root =
        library.Instantiate(context, "Probe", {}, Quaternion::Identity(), &parent.GetTransform());
    ASSERT_NE(root, nullptr);
    // The instance is built in full under the inactive parent; only its Awake is held back.
    EXPECT_EQ(awakes.awakes, 0);
    parent.SetActive(true);
    // One and not two, because the object "Seat" is inactive in its own right and its probe keeps
    // waiting.
    EXPECT_EQ(awakes.awakes, 1);
}

TEST_F(ContentTemplate, NestedTemplatesTakeOverrides) {
    GameObject* car = library.Instantiate(context, "Car", {}, Quaternion::Identity());
    ASSERT_NE(car, nullptr);
    Transform& root = car->GetTransform();
    Transform* fl = root.Find("Wheel FL");
    Transform* fr = root.Find("Wheel FR");
    Transform* rl = root.Find("Wheel RL");
    // Checked together before any of the three is dereferenced.
    ASSERT_TRUE(fl && fr && rl);

    // Transform and active overrides on the instance roots.
    ExpectNear(fl->LocalPosition(), {-1, 0, 1});
    ExpectNear(fr->LocalPosition(), {1, 0, 1});
    EXPECT_FALSE(rl->Object().ActiveSelf());
    // A field override wins; the other instances keep the template's value.
    EXPECT_FLOAT_EQ(fl->Object().GetComponent<Motor>()->Power, 9.0f);
    // The override of 9 on the front left wheel must not leak into the shared template, so this
    // instance still reads 3.
    EXPECT_FLOAT_EQ(fr->Object().GetComponent<Motor>()->Power, 3.0f);
    // Children added by the including file sit beside the template's own.
    EXPECT_NE(fr->Find("Hub"), nullptr);
    EXPECT_NE(fr->Find("Cap"), nullptr);

    // The template's own references point inside its own instance.
    auto* flProbe = fl->Object().GetComponent<Probe>();
    // The path is resolved once per instance, so this wheel finds its own Hub and not that of a
    // sibling.
    EXPECT_EQ(flProbe->Target.Get(), &fl->Find("Hub")->Object());
    EXPECT_EQ(flProbe->Label, "wheel");
    // The including file's references start from its own root.
    EXPECT_EQ(car->GetComponent<Probe>()->Target.Get(), &fl->Find("Hub")->Object());
    auto* rlProbe = rl->Object().GetComponent<Probe>();
    EXPECT_EQ(rlProbe->Label, "overridden");
    EXPECT_FLOAT_EQ(rlProbe->Speed, 2.0f);  // not overridden: the template's value
    // The path in an override starts from the root of the file that wrote it, here Car, even
    // though the field belongs to a wheel. That is how one wheel can point at the Cap of another;
    // resolved from the wheel itself, it could not leave that instance.
    EXPECT_EQ(rlProbe->Target.Get(), &fr->Find("Cap")->Object());
    EXPECT_EQ(rlProbe->Numbers, (std::vector<int>{5}));
}

TEST_F(ContentTemplate, VariantRootIsAnInstanceOfAnotherTemplate) {
    GameObject* big = library.Instantiate(context, "Variant", {}, Quaternion::Identity());
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Name(), "BigWheel");
    ExpectNear(big->GetTransform().LocalScale(), {2, 2, 2});
    // The components are found on the returned object itself, so the variant adds no wrapper
    // around the instance it is based on.
    EXPECT_FLOAT_EQ(big->GetComponent<Motor>()->Power, 100.0f);
    EXPECT_EQ(big->GetComponent<Probe>()->Target.Get(), &big->GetTransform().Find("Hub")->Object());
}

TEST_F(ContentTemplate, ResourceNamesWithFolders) {
    GameObject* car =
        library.Instantiate(context, "Vehicles/Cars/Compact", {}, Quaternion::Identity());
    ASSERT_NE(car, nullptr);
    // The folders belong to the resource name only; the object is called just "Compact".
    EXPECT_EQ(car->Name(), "Compact");
    EXPECT_FLOAT_EQ(car->GetComponent<Motor>()->Power, 60.0f);
}

TEST_F(ContentTemplate, FilesAreParsedOnceForManyInstances) {
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(library.Instantiate(context, "Car", {}, Quaternion::Identity()), nullptr);
    EXPECT_EQ(library.FilesRead(), 2u);  // Car and Wheel
    // Preload reads the file without building anything, so the count rises here and stays at 3
    // when the instance is made.
    ASSERT_TRUE(library.Preload("Probe"));
    EXPECT_EQ(library.FilesRead(), 3u);
    ASSERT_NE(library.Instantiate(context, "Probe", {}, Quaternion::Identity()), nullptr);
    EXPECT_EQ(library.FilesRead(), 3u);
}

TEST_F(ContentTemplate, InstantiateThroughTheInstalledLibrary) {
    std::string error;
    // The free function looks for a library in the context, so this call must come before
    // InstallContent to see the failure.
    EXPECT_EQ(Instantiate(context, "Probe", {}, Quaternion::Identity(), nullptr, &error), nullptr);
    EXPECT_EQ(error, "no content library is installed");
    ASSERT_TRUE(InstallContent(context, library, &error)) << error;
    EXPECT_NE(Instantiate(context, "Probe", {}, Quaternion::Identity()), nullptr);
}

TEST_F(ContentTemplate, RefusesPosesThatCannotBePlaced) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        Vector3 position;
        Quaternion rotation;
    };
    // Each row spoils one part of the pose: a NaN or infinite position, a rotation of length zero,
    // which cannot be normalised, and a rotation with a NaN component.
    const Case cases[] = {
        {{nan, 0, 0}, Quaternion::Identity()},
        {{0, inf, 0}, Quaternion::Identity()},
        {{0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 0}, {nan, 0, 0, 1}},
    };
    const std::size_t before = context.ObjectCount();
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(library.Instantiate(context, "Probe", c.position, c.rotation, nullptr, &error),
                  nullptr);
        EXPECT_FALSE(error.empty());
    }
    // One count after the loop is enough, since an object left by any of the cases would still be
    // there.
    EXPECT_EQ(context.ObjectCount(), before);
}

}  // namespace
}  // namespace content_test
}  // namespace tess
