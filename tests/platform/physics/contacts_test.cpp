/*
 * Checks which collision and trigger callbacks are delivered, to which objects and in what order.
 * A test builds a scene, attaches ContactRecorders that write to the fixture's one journal, runs
 * frames and then reads the journal back. How many stay callbacks arrive depends on the stepping,
 * so Folded picks the lines of one recorder and joins repeats, and Repeats reads the count back.
 * Details such as points, normals and velocities come from the Collision copies the recorders
 * keep.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_test_support.h"

namespace tess {
namespace {

using physics_test::ContactRecorder;
using physics_test::PhysicsScene;

class PhysicsContacts : public PhysicsScene {
protected:
    // The journal with runs of repeated lines folded into "line xN".
    std::vector<std::string> Folded(const std::string& prefix) const {
        std::vector<std::string> out;
        std::string last;
        int count = 0;
        auto flush = [&] {
            // A count of zero means no line has matched yet, so an empty journal gives an empty
            // result. A single line is kept without a suffix.
            if (count > 0) out.push_back(count == 1 ? last : last + " x" + std::to_string(count));
        };
        for (const std::string& line : journal) {
            // Matches only at the start of the line. Skipped lines do not end a run: with the
            // prefix "ball", the lines ball, gate, ball fold to one entry with " x2", even though
            // both sides write to the same journal.
            if (line.rfind(prefix, 0) != 0) continue;
            if (line == last) {
                ++count;
                continue;
            }
            flush();
            last = line;
            count = 1;
        }
        // The last run has no different line after it to push it out, so it is added here.
        flush();
        return out;
    }
    // Reads the number after the last " x": "ball.TriggerStay:Gate x12" gives 12, and a line
    // without a suffix gives 1.
    static int Repeats(const std::string& folded) {
        const auto at = folded.rfind(" x");
        return at == std::string::npos ? 1 : std::stoi(folded.substr(at + 2));
    }
};

TEST_F(PhysicsContacts, BodyPassingThroughTriggerGetsEnterStayExitInOrderOnBothSides) {
    GameObject& gate = Box("Gate", {0, 0, 0}, {1, 2, 2});
    gate.GetComponent<BoxCollider>()->SetIsTrigger(true);
    gate.AddComponent<ContactRecorder>(&journal, "gate");
    Rigidbody& ball = FreeSphere("Ball", {-3, 0, 0});
    ball.Object().AddComponent<ContactRecorder>(&journal, "ball");
    ball.SetVelocity({5, 0, 0});
    context.RunFrames(60);  // 6 m: in at about 2.5 m, out at about 3.5 m

    for (const char* side : {"gate", "ball"}) {
        SCOPED_TRACE(side);
        const std::string other = std::string(side) == "gate" ? "Ball" : "Gate";
        const std::vector<std::string> folded = Folded(side);
        ASSERT_EQ(folded.size(), 3u) << ::testing::PrintToString(folded);
        EXPECT_EQ(folded[0], std::string(side) + ".TriggerEnter:" + other);
        EXPECT_EQ(folded[1].substr(0, folded[1].rfind(" x")),
                  std::string(side) + ".TriggerStay:" + other);
        // Only a lower bound, since the exact number of stays depends on how the steps fall on the
        // gate.
        EXPECT_GE(Repeats(folded[1]), 5);
        EXPECT_EQ(folded[2], std::string(side) + ".TriggerExit:" + other);
    }
    // A trigger does not stop what passes through it.
    EXPECT_NEAR(ball.Velocity().x, 5.0f, 1e-4f);
    EXPECT_TRUE(std::none_of(journal.begin(), journal.end(), [](const std::string& l) {
        return l.find("Collision") != std::string::npos;
    }));
}

TEST_F(PhysicsContacts, ChildColliderContactReachesParentBodyWithImpactSpeedAndPoints) {
    GameObject& ground = Ground();
    ground.SetTag("Concrete");
    auto& groundRecorder = ground.AddComponent<ContactRecorder>(&journal, "ground");
    GameObject& crate = Object("Crate", {0, 1.25f + 0.5f, 0});  // child bottom 1.25 m up
    Rigidbody& body = crate.AddComponent<Rigidbody>();
    auto& crateRecorder = crate.AddComponent<ContactRecorder>(&journal, "crate");
    // The collider sits on the child and the body on the parent. Both carry a recorder, to show
    // that one contact reaches both objects.
    GameObject& shell = context.CreateObject("Shell", &crate.GetTransform());
    shell.AddComponent<BoxCollider>();
    auto& shellRecorder = shell.AddComponent<ContactRecorder>(&journal, "shell");

    context.RunSeconds(1.0);
    ASSERT_FALSE(crateRecorder.collisions.empty());
    const std::vector<std::string> folded = Folded("crate");
    EXPECT_EQ(folded.front(), "crate.CollisionEnter:Ground");
    // A reference into the recorder's list, which may reallocate when further callbacks arrive. It
    // has to be read before more frames are run.
    const Collision& impact = crateRecorder.collisions.front();
    EXPECT_EQ(impact.collider, ground.GetComponent<BoxCollider>());
    EXPECT_EQ(impact.object, &ground);
    EXPECT_EQ(impact.object->Tag(), "Concrete");
    // The ground has a collider but no Rigidbody, so there is no body to report.
    EXPECT_EQ(impact.rigidbody, nullptr);
    EXPECT_EQ(impact.thisCollider, shell.GetComponent<BoxCollider>());
    // Falling 1.25 m: about 4.95 m/s; the ground rises toward the crate.
    EXPECT_NEAR(impact.relativeVelocity.y, std::sqrt(2.0f * 9.81f * 1.25f), 0.35f);
    ASSERT_FALSE(impact.contacts.empty());
    for (const ContactPoint& point : impact.contacts) {
        EXPECT_NEAR(point.normal.y, 1.0f, 1e-3f);
        EXPECT_NEAR(point.point.y, 0.0f, 0.1f);
        EXPECT_LT(point.separation, 0.01f);
        EXPECT_EQ(point.otherCollider, ground.GetComponent<BoxCollider>());
    }
    EXPECT_GT(impact.impulse.y, 0.0f);
    // The ground's side: the other side is the crate's child and its body.
    ASSERT_FALSE(groundRecorder.collisions.empty());
    const Collision& seen = groundRecorder.collisions.front();
    EXPECT_EQ(seen.object, &shell);
    EXPECT_EQ(seen.rigidbody, &body);
    // Each side gets the contact from its own point of view, so velocity and normal change sign.
    EXPECT_NEAR(seen.relativeVelocity.y, -impact.relativeVelocity.y, 1e-4f);
    EXPECT_NEAR(seen.contacts.front().normal.y, -1.0f, 1e-3f);
    // The child's own object hears it too.
    EXPECT_FALSE(shellRecorder.collisions.empty());
    // Resting: stays, then lifting it away ends the contact.
    EXPECT_EQ(folded.back().substr(0, folded.back().rfind(" x")), "crate.CollisionStay:Ground");
    crate.GetTransform().SetPosition({0, 5, 0});
    // The crate was moved by its transform, not by physics; the frames let the world take over the
    // new position and notice that the contact is gone.
    context.RunFrames(2);
    EXPECT_EQ(Folded("crate").back(), "crate.CollisionExit:Ground");
}

TEST_F(PhysicsContacts, IgnoredLayerPairsNeitherCollideNorReport) {
    Ground();
    // Set with the layers in one order and read back in the other, because an ignored pair has no
    // direction.
    world.IgnoreLayerCollision(layer::Default, layer::Bones);
    EXPECT_TRUE(world.GetIgnoreLayerCollision(layer::Bones, layer::Default));
    GameObject& bone = Object("Bone", {0, 2, 0}, layer::Bones);
    bone.AddComponent<SphereCollider>();
    bone.AddComponent<Rigidbody>();
    bone.AddComponent<ContactRecorder>(&journal, "bone");
    context.RunSeconds(1.0);
    // A free fall of one second covers about 4.9 m from y = 2, so -1 is passed with a wide margin
    // if nothing stops the bone.
    EXPECT_LT(bone.GetTransform().Position().y, -1.0f);  // fell through the ground
    EXPECT_TRUE(journal.empty());
}

TEST_F(PhysicsContacts, DisablingOrDestroyingAColliderMidContactIsSafe) {
    Ground();
    Rigidbody& a = FreeSphere("A", {0, 0.5f, 0});
    a.SetUseGravity(true);
    a.Object().AddComponent<ContactRecorder>(&journal, "a");
    Rigidbody& b = FreeSphere("B", {3, 0.5f, 0});
    b.SetUseGravity(true);
    context.RunFrames(5);
    // Sphere A rests on the ground by now, so its collider goes away in the middle of a contact. B
    // loses its whole object in the same frame, and the frames that follow must cope with both.
    a.Object().GetComponent<SphereCollider>()->SetEnabled(false);
    context.Destroy(b.Object());
    context.RunFrames(5);
    EXPECT_EQ(context.Find("B"), nullptr);
    EXPECT_EQ(world.ObjectCount(), 2u);  // the ground and A's body without colliders
    EXPECT_FALSE(world.Raycast({3, 5, 0}, Vector3::Down(), 4.0f));
}

}  // namespace
}  // namespace tess
