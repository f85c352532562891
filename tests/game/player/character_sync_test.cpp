/*
 * Follows a character's state from its owner to a remote copy, both living in one offline match.
 * The first tests capture the owner's fields as numbered rows, pack those that travel into a
 * message and read it into the copy, with well-formed, out-of-range and malformed input. Later
 * ones check how the copy glides, turns and animates towards the last streamed pose, and then call
 * RPCs on the views as different senders. Order matters: a frame overwrites the owner's streamed
 * pose with its transform, so tests set the pose, write and read before they run a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/game_fixture.h"
#include "match/game_manager.h"
#include "match/game_mode.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/net/packed_values.h"
#include "platform/network/network_view.h"
#include "platform/physics/character_controller.h"
#include "player/bones_data.h"
#include "player/client_ai_man.h"
#include "player/network_trans_man.h"
#include "player/player.h"
#include "player/player_rpcs.h"
#include "player/player_stream.h"
#include "vehicles/vehicle_manager.h"

namespace tess {
namespace {

// kCopyActor owns the copy's view and is the sender of each stream message read here; kStranger is
// a sender that does not own that view.
constexpr std::int32_t kCopyActor = 2;
constexpr std::int32_t kStranger = 3;

// The local character of an offline test match is the owner; a second character whose view
// belongs to another actor is a remote copy, read the way the network would read it.
class CharacterSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.SetWorld(WorldType::TestWorld, {{0, 1, 0}});
        ASSERT_TRUE(game.StartMatch("Test", GameFixture::MatchScripts::Held));
        ASSERT_TRUE(game.RunUntilSetUp());
        game.RunSeconds(0.1);
        owner = game.LocalPlayer();
        ASSERT_NE(owner, nullptr);
        copy = &SpawnCopy({10, 1, 0});
    }

    // The view gets its foreign owner before the test runs a frame, so the character enters that
    // frame as somebody else's. IsMine is checked afterwards, because a copy that counted as local
    // would make the remote tests meaningless.
    Player& SpawnCopy(const Vector3& at) {
        GameObject& object = *game.Session().Instantiate("Player", at, {});
        object.GetComponent<NetworkView>()->SetOwnerActor(kCopyActor);
        game.Context().RunFrames(1);
        Player& player = *object.GetComponent<Player>();
        EXPECT_FALSE(player.IsMine);
        return player;
    }

    // A failed writer is reported here, so that it does not surface later as a puzzling mismatch
    // in the copy.
    net::PackedValues Write(Player& from) {
        StreamWriter writer(64);
        from.WriteStream(writer);
        EXPECT_FALSE(writer.Failed());
        return writer.Values();
    }

    void Read(Player& into, const net::PackedValues& message) {
        StreamReader reader(message);
        into.ReadStream(reader, RpcInfo{kCopyActor, 0.0});
    }

    // A row holds one of several accessor types for its field. The visit calls whichever it holds
    // and wraps the result in a NetValue, so rows of different types can be compared by the same
    // code.
    static NetValue FieldOf(Player& player, const StreamRow& row) {
        return std::visit([&](auto access) { return NetValue(access(player)); }, row.field);
    }

    // Row numbers present in the owner's next message.
    std::set<int> PresentRows() {
        // The capture has one slot per row, holding none for a row that does not travel. Rows are
        // numbered from 1 and slots from 0, so row 34 sits in slot 33.
        const CharacterStreamValues values =
            CaptureCharacterStream(*owner, StreamModeFlagsOf(*owner));
        std::set<int> rows;
        for (const StreamRow& row : CharacterStreamLayout()) {
            if (TypeOf(values[static_cast<std::size_t>(row.number - 1)]) != NetValueType::None)
                rows.insert(row.number);
        }
        return rows;
    }

    GameMode& Mode() { return *game.Hub()->ActiveMode; }

    GameFixture game;
    Player* owner = nullptr;
    Player* copy = nullptr;
};

std::set<int> Range(int first, int last) {
    std::set<int> rows;
    for (int i = first; i <= last; ++i) rows.insert(i);
    return rows;
}

// pose runs after the shared values have been set, so it can override them, as Airborne does with
// IsGrounded. A row named in neither set is not checked for presence, but if it travels it is
// still counted and compared.
struct RoundTripCase {
    std::string name;
    std::function<void(Player&, GameMode&)> pose;
    std::set<int> present;  // rows expected beyond 1 to 18
    std::set<int> absent;
};
// Lets the test framework print a case by its name; a struct holding a std::function would
// otherwise appear as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class CharacterStreamRoundTrip : public CharacterSyncTest,
                                 public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CharacterStreamRoundTrip, CopyTakesEveryValueTheOwnerSent) {
    const RoundTripCase& c = GetParam();
    Player& o = *owner;
    o.IsGrounded = true;
    o.HealthAmount = 73.5f;
    o.ShieldAmount = 12.0f;
    o.ActiveItemName = "Fists,Ak47,,";
    // An index into the comma-separated list above, counted from 0, so it selects Ak47. It has to
    // lie within the list, or the copy would refuse it.
    o.ActiveItem = 1;
    o.HitType = 2;
    o.ActionTimestamp = 0.05f;
    o._NetworkTrans.Pos = {3, 1, 4};
    o._NetworkTrans.Rot = {0, 90, 0};
    c.pose(o, Mode());
    const std::set<int> present = PresentRows();
    for (int row : Range(1, 18)) EXPECT_TRUE(present.count(row)) << "row " << row;
    for (int row : c.present) EXPECT_TRUE(present.count(row)) << "row " << row << " missing";
    for (int row : c.absent) EXPECT_FALSE(present.count(row)) << "row " << row << " sent";

    const net::PackedValues message = Write(o);
    // Marked rows always take their place, as a value or as none.
    std::size_t expected = present.size();
    // The message is longer than the set of present rows when a marked row is absent. Ragdolled
    // sends 34, 36 and 38 but not 35, which adds one empty place; a case with none of the four
    // adds four.
    for (int marked : {34, 35, 36, 38}) expected += present.count(marked) ? 0 : 1;
    EXPECT_EQ(message.count, expected);
    Read(*copy, message);
    for (const StreamRow& row : CharacterStreamLayout()) {
        if (!present.count(row.number)) continue;
        EXPECT_EQ(FieldOf(*copy, row), FieldOf(o, row)) << row.number << " " << row.name;
    }
}

// The cases pin which rows depend on which state: standing on the ground brings 24 to 32, a seat
// drops those and brings 23, and rows 34 to 38 vary with timers and ragdoll state. A change to the
// layout has to be carried through the present and absent sets here.
INSTANTIATE_TEST_SUITE_P(
    Table, CharacterStreamRoundTrip,
    ::testing::Values(
        RoundTripCase{"OnFoot",
                      [](Player&, GameMode&) {},
                      Range(24, 32),
                      {19, 20, 21, 22, 23, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44}},
        RoundTripCase{"Crouching",
                      [](Player& p, GameMode&) {
                          p.IsCrouch = true;
                          p._SwimPart.WaterLevel = -2.5f;
                      },
                      Range(24, 32),
                      {20, 23, 39}},
        RoundTripCase{"Aiming",
                      [](Player& p, GameMode&) {
                          p.IsAiming = true;
                          p.AimWeaponRot = {1, 2, 3};
                          p.SplineRot = {-10, 20, 0};
                          p.TheRot = {0, 45, 0};
                          p.HitPos = {5, 6, 7};
                          p.HitNormal = {0, 1, 0};
                      },
                      Range(39, 43),
                      {23}},
        RoundTripCase{"InSeat",
                      [](Player& p, GameMode&) {
                          p.InVehicle = true;
                          p.WhichSeat = 2;
                          p.ActiveVehicleName = "Taxi";
                          p.CombatTimestamp = 0.4f;
                          p.WhichCombat = 3.0f;
                      },
                      {23, 35},
                      Range(24, 32)},
        RoundTripCase{"Airborne",
                      [](Player& p, GameMode&) {
                          p.IsGrounded = false;
                          p._ParachutePart.IsParachute = true;
                          p._ParachutePart.IsLaunched = true;
                      },
                      {20, 21, 22, 24},
                      {23}},
        RoundTripCase{"Ragdolled",
                      [](Player& p, GameMode&) {
                          p.CanRagdoll = true;
                          p.IsRagdolled = true;
                          // Two parts in the grammar that ParseBonesData accepts. The copy drops a
                          // malformed pose, and the comparison of row 37 would then fail.
                          p.BonesData =
                              "1.00,2.50,-3.25:0.00,90.00,355.10;0.00,1.00,0.00:0.00,0.00,0.00;";
                          p.ReactionTimestamp = 0.3f;
                          p.WhichReaction = 2.0f;
                      },
                      {34, 36, 37, 38},
                      {35}},
        RoundTripCase{"RagdollModeStanding",
                      [](Player& p, GameMode&) {
                          // In ragdoll mode but not lying down: without IsRagdolled the pose in
                          // row 37 stays out, while 36 and 38 still travel.
                          p.CanRagdoll = true;
                          p.FromRagdolledSetup = true;
                      },
                      {36, 38},
                      {37}},
        RoundTripCase{"InTurret",
                      [](Player& p, GameMode&) {
                          p.InTurrent = true;
                          p.Turrent_Id = 5001;
                      },
                      {33},
                      {}},
        RoundTripCase{"SpectatedMasterWithClock",
                      [](Player& p, GameMode& m) {
                          // Rows 19 and 44 to 46 are expected when the mode's flags and the
                          // character's own are set together. The next case clears the master
                          // flag, does not set CanSpectate, and expects none of the four.
                          m.CanSpectate = true;
                          m.UseMatchTime = true;
                          p.SendRotInfo = true;
                          p.CamRot = {10, 200, 0};
                          p.MatchTime = 42.0f;
                          p.IsGameStarted = true;
                      },
                      {19, 44, 45, 46},
                      {}},
        RoundTripCase{"NotTheMaster",
                      [](Player& p, GameMode& m) {
                          m.UseMatchTime = true;
                          p.IsMasterPlayer = false;
                          p.SendRotInfo = true;
                      },
                      {},
                      {19, 44, 45, 46}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CharacterSyncTest, PresenceIsReadFromTheMessageNotFromTheReadersOwnState) {
    // Seated with a melee timer left from before, in a ragdoll mode, aiming: values 34 to 38
    // depend on state the copy does not share.
    owner->InVehicle = true;
    owner->CombatTimestamp = 0.6f;
    owner->WhichCombat = 4.0f;
    owner->ReactionTimestamp = 0.0f;
    owner->CanRagdoll = true;
    owner->IsAiming = true;
    owner->HitPos = {9, 8, 7};
    owner->IsGameStarted = true;
    // The copy gets state that disagrees with the owner's. A reader that used its own timers or
    // CanRagdoll to decide which rows to expect would assign the values that follow to the wrong
    // fields.
    copy->CombatTimestamp = 0.0f;
    copy->ReactionTimestamp = 2.0f;
    copy->CanRagdoll = false;
    const net::PackedValues message = Write(*owner);

    // The decoder needs nothing but the message and the room's mode.
    StreamReader reader(message);
    const std::optional<CharacterStreamValues> decoded =
        DecodeCharacterStream(reader, StreamModeFlagsOf(*owner));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, CaptureCharacterStream(*owner, StreamModeFlagsOf(*owner)));

    Read(*copy, message);
    EXPECT_FLOAT_EQ(copy->WhichCombat, 4.0f);
    EXPECT_FALSE(copy->IsRagdolled);
    EXPECT_TRUE(copy->InVehicle);
    EXPECT_EQ(copy->HitPos, (Vector3{9, 8, 7}));
    EXPECT_TRUE(copy->IsGameStarted);
    // The owner holds 0 and the copy stays at 2: a row that did not travel leaves the field alone
    // and does not reset it.
    EXPECT_FLOAT_EQ(copy->ReactionTimestamp, 2.0f) << "the on-foot group did not travel";
    // A refused message is logged, so zero here shows that the values above came from a message
    // that was accepted.
    EXPECT_EQ(game.LogCount("Unreadable character stream"), 0);
}

struct HostileCase {
    std::string name;
    int row;
    NetValue value;
    std::function<bool(const Player&)> kept;
};
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class CharacterStreamHostile : public CharacterSyncTest,
                               public ::testing::WithParamInterface<HostileCase> {};

TEST_P(CharacterStreamHostile, OutOfRangeValueIsIgnoredAndTheRestApplied) {
    const HostileCase& c = GetParam();
    owner->ActiveItemName = "Fists,Ak47,,";
    owner->HealthAmount = 40.0f;
    owner->CanRagdoll = true;
    owner->IsRagdolled = true;
    owner->BonesData = "";
    // Starting values that the kept checks look for, among them seat 1, hit type 3 and shield 55.
    // A refused value has to leave them as they are, not clamp or reset them.
    copy->WhichSeat = 1;
    copy->ActiveItem = 0;
    copy->HitType = 3;
    copy->BonesData = "kept";
    copy->ShieldAmount = 55.0f;
    CharacterStreamValues values = CaptureCharacterStream(*owner, StreamModeFlagsOf(*owner));
    // The value is spoiled after the capture and never packed, so this exercises the range checks
    // made while applying, not the type checks made while decoding.
    values[static_cast<std::size_t>(c.row - 1)] = c.value;
    ApplyCharacterStream(*copy, values);
    EXPECT_TRUE(c.kept(*copy)) << c.name;
    EXPECT_FLOAT_EQ(copy->HealthAmount, 40.0f) << "the other values still apply";
}

const float kNaN = std::nanf("");
const float kInf = INFINITY;

// Each value has a type its row can hold; only its range or content is wrong. The owner's item
// list "Fists,Ak47,," has four slots, 0 to 3, so 4 is the first index past it.
INSTANTIATE_TEST_SUITE_P(
    Table, CharacterStreamHostile,
    ::testing::Values(HostileCase{"SeatBeyondAnyVehicle", 3, std::int32_t{99},
                                  [](const Player& p) { return p.WhichSeat == 1; }},
                      HostileCase{"NegativeSeat", 3, std::int32_t{-1},
                                  [](const Player& p) { return p.WhichSeat == 1; }},
                      HostileCase{"ItemPastTheSlotList", 4, std::int32_t{4},
                                  [](const Player& p) { return p.ActiveItem == 0; }},
                      HostileCase{"NegativeItem", 4, std::int32_t{-2},
                                  [](const Player& p) { return p.ActiveItem == 0; }},
                      HostileCase{"UnknownHitType", 13, std::int32_t{9},
                                  [](const Player& p) { return p.HitType == 3; }},
                      HostileCase{"BrokenPose", 37, std::string("1,2:3;"),
                                  [](const Player& p) { return p.BonesData == "kept"; }},
                      HostileCase{"NaNShield", 8, kNaN,
                                  [](const Player& p) { return p.ShieldAmount == 55.0f; }},
                      HostileCase{"InfinitePosition", 27, Vector3{kInf, 0, 0},
                                  [](const Player& p) { return p._NetworkTrans.Pos.IsFinite(); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(CharacterSyncTest, PoseStringWithMorePartsThanAnyModelIsIgnored) {
    // One part more than the limit, formatted by the regular writer, so the text is well formed
    // and only the number of parts can get it refused.
    std::vector<BonePose> parts(kMaxBoneEntries + 1);
    owner->CanRagdoll = true;
    owner->IsRagdolled = true;
    owner->BonesData = FormatBonesData(parts);
    copy->BonesData = "kept";
    Read(*copy, Write(*owner));
    EXPECT_EQ(copy->BonesData, "kept");
    // The refusal covers the pose alone; the ragdoll flag from the same message is still taken.
    EXPECT_TRUE(copy->IsRagdolled);
}

// Unlike a single value out of range, a message that does not fit the layout is dropped whole.
// Health is the witness: the owner sends 20, and the copy has to stay at 100 until an unspoiled
// message arrives.
TEST_F(CharacterSyncTest, MessageThatBreaksTheLayoutChangesNothing) {
    owner->HealthAmount = 20.0f;
    const std::vector<NetValue> good = net::UnpackValues(Write(*owner));
    struct Case {
        std::string name;
        std::function<void(std::vector<NetValue>&)> spoil;
    };
    // Rows 1 to 18 are present in each message, so index 2 is row 3, the integer seat, and index 0
    // is row 1. None is not allowed there, because row 1 is not one of the marked rows.
    const std::vector<Case> cases = {
        {"WrongType", [](std::vector<NetValue>& v) { v[2] = 1.5f; }},
        {"Truncated", [](std::vector<NetValue>& v) { v.pop_back(); }},
        {"ExtraValue", [](std::vector<NetValue>& v) { v.push_back(true); }},
        {"Empty", [](std::vector<NetValue>& v) { v.clear(); }},
        {"GroundedFlagMissing", [](std::vector<NetValue>& v) { v[0] = NetValue(); }},
    };
    for (const Case& c : cases) {
        std::vector<NetValue> values = good;
        c.spoil(values);
        const std::optional<net::PackedValues> message = net::PackValues(values);
        ASSERT_TRUE(message.has_value()) << c.name;
        copy->HealthAmount = 100.0f;
        Read(*copy, *message);
        EXPECT_FLOAT_EQ(copy->HealthAmount, 100.0f) << c.name;
    }
    // Five refusals leave a single log line, so a run of bad messages does not fill the log.
    EXPECT_EQ(game.LogCount("Unreadable character stream ignored"), 1);
    Read(*copy, *net::PackValues(good));
    EXPECT_FLOAT_EQ(copy->HealthAmount, 20.0f);
}

// The lobby flag is set on the copy, which is used first as writer and then as reader. The owner's
// message is a full one, so it is the flag that keeps the copy's health at 100.
TEST_F(CharacterSyncTest, LobbyPreviewWritesAndReadsNothing) {
    copy->OnLobby = true;
    StreamWriter writer(64);
    copy->WriteStream(writer);
    EXPECT_EQ(writer.Count(), 0u);
    copy->HealthAmount = 100.0f;
    owner->HealthAmount = 30.0f;
    Read(*copy, Write(*owner));
    EXPECT_FLOAT_EQ(copy->HealthAmount, 100.0f);
}

// ---- Remote reconstruction -------------------------------------------------------------

TEST(NetworkTransMan, GlidesWithinFiveMetresAndJumpsBeyond) {
    const float dt = 0.02f;
    struct Case {
        float distance;
        bool jumps;
    };
    // 4.9 and 5.1 bracket the five-metre limit, and exactly 5 is not tested. The zero distance
    // checks that a copy already in place stays there.
    for (const Case c : {Case{4.9f, false}, Case{5.1f, true}, Case{0.0f, false}}) {
        const NetworkTrans target{{c.distance, 0, 0}, {0, 90, 0}};
        const TransPose next = FollowNetworkTrans({{0, 0, 0}, Quaternion::Identity()}, target, dt);
        if (c.jumps) {
            EXPECT_EQ(next.Position, target.Pos);
            EXPECT_NEAR(next.Rotation.EulerAngles().y, 90.0f, 0.01f);
        } else {
            // A step covers 5 * dt of the gap: at 0.02 s that is a tenth, so 4.9 m gives 0.49 m.
            EXPECT_NEAR(next.Position.x, c.distance * 5.0f * dt, 1e-4f) << c.distance;
            EXPECT_LT(next.Rotation.EulerAngles().y, 90.0f * 5.0f * dt + 0.01f);
        }
    }
    // Height follows four times as fast as the ground distance.
    const TransPose step =
        FollowNetworkTrans({{0, 0, 0}, Quaternion::Identity()}, {{1, 1, 0}, {0, 0, 0}}, dt);
    EXPECT_NEAR(step.Position.x, 5.0f * dt, 1e-4f);
    EXPECT_NEAR(step.Position.y, 20.0f * dt, 1e-4f);
    // A long frame does not overshoot.
    const TransPose slow =
        FollowNetworkTrans({{0, 0, 0}, Quaternion::Identity()}, {{2, 1, 0}, {0, 0, 0}}, 0.5f);
    // At 0.5 s the factors would be 2.5 for ground distance and 10 for height. They have to stop
    // at 1, so the pose lands exactly on the target.
    EXPECT_EQ(slow.Position, (Vector3{2, 1, 0}));
}

TEST_F(CharacterSyncTest, RemoteCopyConvergesOnTheStreamedPose) {
    const Vector3 from = copy->GetTransform().Position();
    owner->_NetworkTrans.Pos = from + Vector3{3, 0.5f, -2};
    owner->_NetworkTrans.Rot = {0, 120, 0};
    // The owner's own frame would overwrite its streamed pose: send what was set here.
    Read(*copy, Write(*owner));
    game.RunSeconds(0.1);
    const float early = Vector3::Distance(copy->GetTransform().Position(), from);
    // The target is about 3.6 m away, under the five-metre limit, so after 0.1 s the copy must
    // have started but not arrived.
    EXPECT_GT(early, 0.3f);
    EXPECT_LT(early, 3.0f) << "glides, does not jump";
    game.RunSeconds(2.0);
    EXPECT_LT(Vector3::Distance(copy->GetTransform().Position(), from + Vector3{3, 0.5f, -2}),
              0.01f);
    EXPECT_NEAR(copy->GetTransform().EulerAngles().y, 120.0f, 0.5f);

    // The copy now stands near its previous target, so the gap is about 37 m, well past five
    // metres, and one frame has to be enough.
    owner->_NetworkTrans.Pos = from + Vector3{40, 0, 0};
    Read(*copy, Write(*owner));
    game.Context().RunFrames(1);
    EXPECT_LT(Vector3::Distance(copy->GetTransform().Position(), from + Vector3{40, 0, 0}), 1e-3f)
        << "a relocation far away jumps at once";
}

TEST_F(CharacterSyncTest, OwnerCopiesItsPoseIntoTheStreamedRecord) {
    owner->GetTransform().SetPosition({2, 3, 4});
    game.Context().RunFrames(1);
    // The comparison is with the transform as it stands after the frame, not with {2, 3, 4}, so
    // movement during the frame does not matter.
    EXPECT_LT(Vector3::Distance(owner->_NetworkTrans.Pos, owner->GetTransform().Position()), 1e-4f);
    EXPECT_NEAR(owner->_NetworkTrans.Rot.y, owner->GetTransform().EulerAngles().y, 1e-3f);
}

TEST(ClientAiMan, MovementInputFollowsTheDisplacementInTheCharactersAxes) {
    const float dt = 0.02f;
    // 6 m/s forward is 0.12 m a frame: V heads for 2.4, X stays.
    MotionInput input;
    // Each frame closes 10 * dt, a fifth, of the remaining gap, so after 200 frames the rest is
    // far below the tolerance. The displacement of 0.12 m leads to 2.4, a factor of 20.
    for (int i = 0; i < 200; ++i) input = InputFromMotion(input, {0, 0, 6.0f * dt}, dt);
    EXPECT_NEAR(input.V, 2.4f, 1e-3f);
    EXPECT_NEAR(input.X, 0.0f, 1e-6f);
    // A teleport of metres counts as half a metre, and one frame moves a fifth of the way.
    const MotionInput jump = InputFromMotion({}, {-3.0f, 0, 0}, dt);
    // -3 m counts as -0.5 m, which leads to -10 by the same factor of 20. A fifth of that in the
    // first frame is -2.
    EXPECT_NEAR(jump.X, -10.0f * 10.0f * dt, 1e-4f);
}

TEST_F(CharacterSyncTest, RemoteCopyOnFootSitsOnItsLayerAndAnimatesFromMotion) {
    EXPECT_EQ(copy->Object().Layer(), layer::PlayerClient);
    EXPECT_NE(owner->Object().Layer(), layer::PlayerClient);
    const Vector3 from = copy->GetTransform().Position();
    // The pose is set and sent again on each pass because running a frame overwrites it. The
    // target advances 0.12 m per pass along the copy's own forward axis, and the rotation is taken
    // from the copy, so it does not turn and the sideways input X stays near zero.
    for (int i = 0; i < 50; ++i) {
        owner->_NetworkTrans.Pos = from + copy->GetTransform().Forward() * (0.12f * i);
        owner->_NetworkTrans.Rot = copy->GetTransform().EulerAngles();
        Read(*copy, Write(*owner));
        game.Context().RunFrames(1);
    }
    EXPECT_GT(copy->V, 1.0f);
    EXPECT_NEAR(copy->X, 0.0f, 0.05f);
    EXPECT_GT(copy->AnimDirection.y, 0.5f);

    const CharacterController& cc = *copy->controller;
    EXPECT_TRUE(cc.Enabled());
    EXPECT_FLOAT_EQ(cc.Height(), kRemoteStandingCapsule.height);
    owner->IsCrouch = true;
    Read(*copy, Write(*owner));
    game.Context().RunFrames(1);
    EXPECT_FLOAT_EQ(cc.Height(), kRemoteCrouchingCapsule.height);
    EXPECT_EQ(cc.Center(), kRemoteCrouchingCapsule.center);
}

TEST_F(CharacterSyncTest, SeatedOrParachutingCopyLeavesItsCapsuleOffAndDoesNotCrouch) {
    // The first pass is seated and grounded; the second is airborne under a parachute and not
    // seated. Either state must be enough by itself to switch the capsule off.
    for (const bool seated : {true, false}) {
        owner->IsCrouch = true;
        owner->InVehicle = seated;
        owner->IsGrounded = seated;
        owner->_ParachutePart.IsParachute = !seated;
        Read(*copy, Write(*owner));
        // Set by hand after the read, so the frame has to clear the flag itself, whatever the
        // message did to it.
        copy->IsCrouch = true;
        game.Context().RunFrames(1);
        EXPECT_FALSE(copy->IsCrouch) << seated;
        EXPECT_FALSE(copy->controller->Enabled()) << seated;
    }
    // Back on foot the capsule returns. A grounded owner sends no parachute flags; the
    // parachute step clears a grounded copy's own.
    owner->InVehicle = false;
    owner->IsGrounded = true;
    Read(*copy, Write(*owner));
    copy->_ParachutePart.IsParachute = false;
    game.Context().RunFrames(1);
    EXPECT_TRUE(copy->controller->Enabled());
}

// ---- RPCs ---------------------------------------------------------------------------------

RpcArgs DetailsArgs(const std::string& name, int model = 1, int back = 0, int kills = 3) {
    // The order is name, time in game, model index, back index, sent time, custom data and kills.
    // The types of the literals matter, because the receiver refuses an int where a float is
    // declared.
    return {name, 12.5f, model, back, 99.0f, std::string("Shirt:2"), kills};
}

TEST_F(CharacterSyncTest, EveryCharacterRpcIsRoutedOnTheView) {
    NetworkView& view = *copy->GetComponent<NetworkView>();
    const std::set<std::string> expected = {"UpdateDetails",
                                            "Damage",
                                            "VehicleDamage",
                                            "TAddKills",
                                            "TAddKilled",
                                            "RPCShowMessage",
                                            "SpawnVehicleNonMaster",
                                            "NetworkForceExitVehicle",
                                            "MasterCreateCollectible",
                                            "UpdateCustData"};
    std::set<std::string> declared;
    for (const CharacterRpc& rpc : CharacterRpcs()) {
        declared.insert(std::string(rpc.name));
        // Registered: the view knows the name, and a call with no arguments is refused by the
        // declaration (or runs, for the one RPC without arguments).
        EXPECT_TRUE(view.InvokeRpc(rpc.name, {}, RpcInfo{kCopyActor, 0.0})) << rpc.name;
    }
    EXPECT_EQ(declared, expected);
}

struct OwnerOnlyCase {
    std::string rpc;
    std::function<RpcArgs()> args;
    std::function<bool(const Player&, const GameManager&)> applied;
};

TEST_F(CharacterSyncTest, OwnerOnlyRpcsAreHonouredOnlyFromTheOwner) {
    NetworkView& view = *copy->GetComponent<NetworkView>();
    GameManager& hub = *game.Hub();
    copy->TheName = "Bob";
    // In order: the details rename the copy to Eve before the kill feed line.
    const std::vector<OwnerOnlyCase> cases = {
        {"UpdateDetails", [] { return DetailsArgs("Eve"); },
         [](const Player& p, const GameManager&) { return p.TheName == "Eve"; }},
        {"UpdateCustData", [] { return RpcArgs{std::string("Hat:1")}; },
         [](const Player& p, const GameManager&) { return p.CustItemData == "Hat:1"; }},
        {"TAddKilled", [] { return RpcArgs{std::int32_t{1}}; },
         [](const Player& p, const GameManager&) { return p.Killed == 1; }},
        {"RPCShowMessage",
         [] {
             // Killer 0 names nobody, so the line holds only the victim, under the name given by
             // the first case.
             return RpcArgs{std::int32_t{0}, std::string("Shot")};
         },
         [](const Player&, const GameManager& h) {
             return !h.InfoFeed().empty() &&
                    h.InfoFeed().back().Text == "Eve <color=#ff0000ff>Shot</color>";
         }},
    };
    for (const OwnerOnlyCase& c : cases) {
        // InvokeRpc returns true for the stranger as well: it reports routing, not acceptance, so
        // a refusal shows only in the state of the copy or the hub. The stranger goes first, while
        // applied is still false.
        ASSERT_TRUE(view.InvokeRpc(c.rpc, c.args(), RpcInfo{kStranger, 0.0}));
        EXPECT_FALSE(c.applied(*copy, hub)) << c.rpc << " from a stranger";
        ASSERT_TRUE(view.InvokeRpc(c.rpc, c.args(), RpcInfo{kCopyActor, 0.0}));
        EXPECT_TRUE(c.applied(*copy, hub)) << c.rpc << " from the owner";
    }
}

TEST_F(CharacterSyncTest, VehicleImpactsNamingNobodyComeFromAnyMember) {
    NetworkView& view = *copy->GetComponent<NetworkView>();
    const RpcInfo stranger{kStranger, 0.0};
    copy->HealthAmount = 70.0f;
    // With no shield the whole 10 comes off health, from 70 to 60.
    copy->ShieldAmount = 0.0f;
    view.InvokeRpc("VehicleDamage",
                   {10.0f, 6.0f, Vector3{}, Vector3{0, 0, 1}, 0, std::string("Ran Over"), 1.0f},
                   stranger);
    EXPECT_FLOAT_EQ(copy->HealthAmount, 60.0f);
    EXPECT_EQ(copy->VehHitDir, (Vector3{0, 0, 1}));
    EXPECT_FLOAT_EQ(copy->HitVelocity, 6.0f);
    // A second vehicle hit within two seconds knocks back but does not hurt.
    view.InvokeRpc("VehicleDamage",
                   {10.0f, 3.0f, Vector3{}, Vector3{1, 0, 0}, 0, std::string("Ran Over"), 1.0f},
                   stranger);
    // No frame runs between the two calls. Health stays at 60 while the new direction is stored,
    // so the limit covers the damage and not the knockback.
    EXPECT_FLOAT_EQ(copy->HealthAmount, 60.0f);
    EXPECT_EQ(copy->VehHitDir, (Vector3{1, 0, 0}));
}

TEST_F(CharacterSyncTest, RpcArgumentsThatBreakTheirDeclarationAreRefused) {
    NetworkView& view = *copy->GetComponent<NetworkView>();
    const RpcInfo from{kCopyActor, 0.0};
    copy->TheName = "Bob";
    // Each list has a single fault. The third differs from a valid one only by the literal 1
    // instead of 1.0f in second place.
    const std::vector<RpcArgs> details = {
        {std::string("Eve"), 1.0f, 0, 0, 1.0f, std::string()},        // one short
        {std::string("Eve"), 1.0f, 0, 0, 1.0f, std::string(), 0, 0},  // one more
        {std::string("Eve"), 1, 0, 0, 1.0f, std::string(), 0},        // int for float
        {std::string("Eve"), kNaN, 0, 0, 1.0f, std::string(), 0},     // not finite
    };
    for (const RpcArgs& args : details) {
        view.InvokeRpc("UpdateDetails", args, from);
        EXPECT_EQ(copy->TheName, "Bob");
    }
    // Texts may travel as none.
    view.InvokeRpc("UpdateDetails", {std::string("Eve"), 1.0f, 0, 0, 1.0f, NetValue(), 0}, from);
    EXPECT_EQ(copy->TheName, "Eve");
    EXPECT_EQ(copy->CustData, "");

    const std::vector<RpcArgs> counts = {{std::int32_t{-5}}, {std::int32_t{INT32_MAX}}};
    // Starting at 1 makes INT32_MAX overflow the sum; from 0 it would still fit. Adding -5 would
    // take the count down to -4.
    copy->Kills = 1;
    for (const RpcArgs& args : counts) view.InvokeRpc("TAddKills", args, from);
    EXPECT_EQ(copy->Kills, 1) << "negative counts and overflows are ignored";
}

TEST_F(CharacterSyncTest, UpdateDetailsStoresTheDetailsAndIgnoresOutOfRangeIndices) {
    NetworkView& view = *copy->GetComponent<NetworkView>();
    const RpcInfo from{kCopyActor, 0.0};
    const double now = game.Context().Time().Time();
    view.InvokeRpc("UpdateDetails", DetailsArgs("Eve", 2, 0, 7), from);
    EXPECT_EQ(copy->TheName, "Eve");
    EXPECT_FLOAT_EQ(copy->InGameTime, 12.5f);
    EXPECT_EQ(copy->ActiveModelInt, 2);
    EXPECT_EQ(copy->CustData, "Shirt:2");
    EXPECT_EQ(copy->Kills, 7);
    // No frame runs after now is taken. The receiver sets the timestamp five seconds ahead of its
    // own clock and disregards the 99 in the message.
    EXPECT_NEAR(copy->UpdateTimestamp, now + 5.0, 1e-6) << "the sent time is not used";
    // Three models make 2 the last valid index and 3 the first past the end. Rejected indices
    // leave the stored ones in place.
    ASSERT_EQ(copy->ModelNames.size(), 3u);
    view.InvokeRpc("UpdateDetails", DetailsArgs("Eve", 3, -1), from);
    EXPECT_EQ(copy->ActiveModelInt, 2);
    EXPECT_EQ(copy->BackblingSelected, 0);
    view.InvokeRpc("UpdateDetails", DetailsArgs("Eve", -1, 0), from);
    EXPECT_EQ(copy->ActiveModelInt, 2);
}

TEST_F(CharacterSyncTest, UpdateStatsSendsTheOwnersDetailsAndACopyStaysSilent) {
    owner->TheName = "Ann";
    owner->Kills = 4;
    owner->UpdateStats();
    EXPECT_FALSE(owner->DetailsChanged());
    EXPECT_GT(owner->UpdateTimestamp, game.Context().Time().Time()) << "ran at once here";
    owner->Kills = 5;
    // The details count as changed once they differ from those last sent, so one more kill is
    // enough.
    EXPECT_TRUE(owner->DetailsChanged());

    copy->UpdateTimestamp = 0.0;
    copy->UpdateStats();
    EXPECT_EQ(copy->UpdateTimestamp, 0.0) << "only the owner speaks for its character";
}

TEST_F(CharacterSyncTest, CopyOfAMembersCharacterIsAnnouncedByNameOnceItsDetailsArrive) {
    const auto joinedLines = [&] {
        int n = 0;
        for (const GameManager::InfoEntry& e : game.Hub()->InfoFeed())
            n += e.Text.find("Joined") != std::string::npos;
        return n;
    };
    Player& late = SpawnCopy({20, 1, 0});
    const int before = joinedLines();
    game.RunSeconds(0.2);
    EXPECT_EQ(joinedLines(), before) << "no nameless announcement";
    late.GetComponent<NetworkView>()->InvokeRpc("UpdateDetails", DetailsArgs("Eve"),
                                                RpcInfo{kCopyActor, 0.0});
    game.Context().RunFrames(1);
    ASSERT_FALSE(game.Hub()->InfoFeed().empty());
    EXPECT_EQ(game.Hub()->InfoFeed().back().Text, "Eve<color=#008000ff> Joined</color>");
    late.GetComponent<NetworkView>()->InvokeRpc("UpdateDetails", DetailsArgs("Eve"),
                                                RpcInfo{kCopyActor, 0.0});
    game.RunSeconds(0.2);
    EXPECT_EQ(joinedLines(), before + 1) << "announced once";
}

TEST_F(CharacterSyncTest, KillFeedLineOfAnotherMembersDeath) {
    NetworkView& view = *copy->GetComponent<NetworkView>();
    GameManager& hub = *game.Hub();
    owner->TheName = "Ann";
    copy->TheName = "Bob";
    Player& third = SpawnCopy({30, 1, 0});
    third.TheName = "Cid";
    // Refreshed once the third character exists and all three have names, because the cases below
    // refer to killers by network id.
    hub.OfflineRefreshPlayerList();
    struct Case {
        int killer;
        std::string message, line;
    };
    // The view belongs to Bob, the victim. Killer 0 leaves the killer out, the local player reads
    // as a green "You", and "self sabotaged" drops the victim even though the id given is another
    // character's.
    const std::vector<Case> cases = {
        {0, "Fell", "Bob <color=#ff0000ff>Fell</color>"},
        {owner->NetworkId(), "Shot",
         "<color=#008000ff>You</color> <color=#ff0000ff>Shot</color> Bob"},
        {third.NetworkId(), "self sabotaged", "Cid <color=#ff0000ff>self sabotaged</color>"},
        {third.NetworkId(), "Stabbed", "Cid <color=#ff0000ff>Stabbed</color> Bob"},
    };
    for (const Case& c : cases) {
        view.InvokeRpc("RPCShowMessage", {c.killer, c.message}, RpcInfo{kCopyActor, 0.0});
        ASSERT_FALSE(hub.InfoFeed().empty());
        EXPECT_EQ(hub.InfoFeed().back().Text, c.line);
    }
    // The victim's owner wrote its own line.
    const std::size_t lines = hub.InfoFeed().size();
    // The sender is the view's own owner, so the call is not turned away as a stranger's. It adds
    // no line because the victim here is the local character.
    owner->GetComponent<NetworkView>()->InvokeRpc(
        "RPCShowMessage", {0, std::string("Fell")},
        RpcInfo{owner->GetComponent<NetworkView>()->OwnerActor(), 0.0});
    EXPECT_EQ(hub.InfoFeed().size(), lines);
}

TEST_F(CharacterSyncTest, VehicleRequestsNameOnlyTheAskingCharacter) {
    GameManager& hub = *game.Hub();
    ASSERT_FALSE(hub.VehPref.empty()) << "the match has a vehicle catalogue";
    NetworkView& view = *copy->GetComponent<NetworkView>();
    const auto spawned = [&] { return game.Context().FindObjectsOfType<VehicleManager>().size(); };
    struct Case {
        std::string name;
        int which;
        int forId;
        std::int32_t sender;
        bool spawns;
    };
    // The last index appears in an accepted case and the one after it in a refused case, which
    // pins the end of the catalogue.
    const int last = static_cast<int>(hub.VehPref.size()) - 1;
    const std::vector<Case> cases = {
        {"ForItself", 0, copy->NetworkId(), kCopyActor, true},
        {"ForNobody", last, 0, kCopyActor, true},
        {"ForSomeoneElse", 0, owner->NetworkId(), kCopyActor, false},
        {"FromAStranger", 0, copy->NetworkId(), kStranger, false},
        {"PastTheCatalogue", last + 1, copy->NetworkId(), kCopyActor, false},
        {"NegativeIndex", -1, copy->NetworkId(), kCopyActor, false},
    };
    for (const Case& c : cases) {
        const std::size_t before = spawned();
        EXPECT_TRUE(
            view.InvokeRpc("SpawnVehicleNonMaster",
                           {c.which, Vector3{0, 1, 30}, Vector3{}, NetValue(), c.forId, false},
                           RpcInfo{c.sender, 0.0}));
        game.Context().RunFrames(1);
        EXPECT_EQ(spawned(), before + (c.spawns ? 1 : 0)) << c.name;
    }
    EXPECT_TRUE(view.InvokeRpc("NetworkForceExitVehicle", {}, RpcInfo{kStranger, 0.0}));
}

TEST(BonesData, FormatAndParseFollowTheTwoDecimalGrammar) {
    const std::vector<BonePose> parts = {{{1, 2.5f, -3.25f}, {0, 90, 355.1f}},
                                         {{0, 0, 0}, {0, 0, 0}}};
    const std::string text = FormatBonesData(parts);
    // Numbers carry two decimals, with commas between axes, a colon between position and angles,
    // and a semicolon after each part, the last one included.
    EXPECT_EQ(text, "1.00,2.50,-3.25:0.00,90.00,355.10;0.00,0.00,0.00:0.00,0.00,0.00;");
    const std::optional<std::vector<BonePose>> back = ParseBonesData(text);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 2u);
    EXPECT_NEAR((*back)[0].Euler.z, 355.1f, 1e-4f);
    EXPECT_TRUE(ParseBonesData("").has_value());
    // One fault each: only two angles, no angles, four angles, a letter for a number, a number
    // that is not finite, and an empty part after the last semicolon.
    for (const char* bad : {"1,2,3:4,5;", "1,2,3;", "1,2,3:4,5,6,7;", "a,2,3:4,5,6;",
                            "1,2,3:4,5,nan;", "1,2,3:4,5,6;;"}) {
        EXPECT_FALSE(ParseBonesData(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace tess
