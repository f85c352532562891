/*
 * Checks the loading of animation data in three stages: faulty JSON given as text, files in a
 * temporary content folder, and the character controller that ships with the game. The first two
 * stages look closely at the error text, because it has to lead an author to the file and the item
 * at fault. The last stage plays the shipped controller on a small hand-built skeleton and steps
 * the engine's clock, so its checks depend on the lengths, events and curves in the content files
 * and have to change along with them.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/animation/animation_test_support.h"
#include "platform/core/transform.h"

namespace tess::animation_test {
namespace {

// One row of a table test. The name becomes part of the test's name, so it may hold only letters
// and digits and must be unique within its table.
struct BadFile {
    const char* name;
    const char* json;
    const char* message;  // expected to appear in the error, after the file name
};

// The fixture base already brings the test class and the clip helpers, so the parameter comes in
// through WithParamInterface; TestWithParam would add a second test base.
class AnimationBadController : public AnimationFixture, public ::testing::WithParamInterface<BadFile> {};

// The message is searched for as a part of the error, so a row can quote just the telling piece,
// while the file name must stand at the very start.
TEST_P(AnimationBadController, FailsWithAMessageNamingFileAndItem) {
    // Both clips have to exist before parsing, so that a row naming them fails for its own fault
    // and not for a missing clip.
    AddTurnClip("a", 10.0f);
    // Its curve is called "flag", which a row of the table declares as a bool parameter to provoke
    // the clash.
    AddClip("curved", R"({"length": 1, "curves": {"flag": {"keys": [[0, 1]]}}})");
    std::string error;
    EXPECT_FALSE(ParseController(GetParam().json, error));
    // rfind with position 0 can match only at the start of the string, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind("test.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Keep one fault to a row: a single error is returned, so a second fault might be reported in
// place of the expected one. Items without a name are counted from 1, so "transition 1" is the
// first entry of its list. Misspelt fields such as 'speeed' are deliberate, as an unknown field
// must be an error and not be passed over. The lambda at the end turns each row's name into the
// test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationBadController,
    ::testing::Values(
        BadFile{"NotJson", "{layers", "not valid JSON"},
        BadFile{"UnknownRootField",
                R"({"colour": 1, "layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}]}]})",
                "unknown field 'colour'"},
        BadFile{"UnknownStateField",
                R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a", "speeed": 2}]}]})",
                "layer 'Base' state 'A': unknown field 'speeed'"},
        BadFile{"WrongType", R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a", "loop": "yes"}]}]})",
                "layer 'Base' state 'A' loop: must be true or false"},
        BadFile{"WeightAsText",
                R"({"layers": [{"name": "Base", "weight": "1", "states": [{"name": "A", "clip": "a"}]}]})",
                "layer 'Base' weight: must be a number"},
        BadFile{"TransitionToMissingState",
                R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a",
                    "transitions": [{"to": "Nowhere", "exitTime": 1}]}]}]})",
                "layer 'Base' state 'A' transition 1: state 'Nowhere' does not exist"},
        BadFile{"UndeclaredParameter",
                R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a",
                    "transitions": [{"to": "A", "conditions": [{"parameter": "ghost", "mode": "true"}]}]}]}]})",
                "condition 1: parameter 'ghost' is not declared"},
        BadFile{"ModeDoesNotFitType",
                R"({"parameters": [{"name": "b", "type": "bool"}], "layers": [{"name": "Base", "states": [
                    {"name": "A", "clip": "a", "transitions": [{"to": "A",
                    "conditions": [{"parameter": "b", "mode": "greater", "value": 1}]}]}]}]})",
                "layer 'Base' state 'A' transition 1: condition mode does not fit parameter 'b'"},
        BadFile{"TransitionWithoutConditionOrExitTime",
                R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a", "transitions": [{"to": "A"}]}]}]})",
                "needs a condition or an exit time"},
        BadFile{"AnyStateWithExitTime",
                R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}],
                    "anyState": [{"to": "A", "exitTime": 0.5}]}]})",
                "layer 'Base' any-state transition 1: an any-state transition has no exit time"},
        BadFile{"MissingClip", R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "nope"}]}]})",
                "layer 'Base' state 'A': clip 'nope': no such clip"},
        BadFile{"DuplicateState",
                R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}, {"name": "A", "clip": "a"}]}]})",
                "state 'A': declared twice"},
        BadFile{"MissingDefaultState",
                R"({"layers": [{"name": "Base", "defaultState": "B", "states": [{"name": "A", "clip": "a"}]}]})",
                "layer 'Base': default state 'B' does not exist"},
        BadFile{"BlendOnABool",
                R"({"parameters": [{"name": "b", "type": "bool"}], "layers": [{"name": "Base", "states": [
                    {"name": "A", "blend": {"parameter": "b", "motions": [{"clip": "a", "threshold": 0}]}}]}]})",
                "layer 'Base' state 'A' blend: blend parameter must be a float"},
        BadFile{"CurveOnABool",
                R"({"parameters": [{"name": "flag", "type": "bool"}],
                    "layers": [{"name": "Base", "states": [{"name": "A", "clip": "curved"}]}]})",
                "curve 'flag' drives a parameter that is not a float"},
        BadFile{"IntDefaultWithFraction",
                R"({"parameters": [{"name": "i", "type": "int", "default": 1.5}],
                    "layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}]}]})",
                "parameter 'i' default: must be a whole number"},
        BadFile{"NoLayers", R"({"layers": []})", "layers: has no layer"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// Parsing a clip is a free function that needs no other clips or parameters, so this suite has no
// fixture state of its own.
class AnimationBadClip : public ::testing::TestWithParam<BadFile> {};

TEST_P(AnimationBadClip, FailsWithAMessageNamingFileAndItem) {
    std::string error;
    // The clip's name and its path are separate arguments; the error has to begin with the path.
    EXPECT_FALSE(ParseAnimationClip(GetParam().json, "walk", "clips/walk.json", error));
    EXPECT_EQ(error.rfind("clips/walk.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Times are measured against the clip's length: with length 1, a key at 1.5 and an event at 2 are
// both refused. Keys must also run forward, so 0.5 followed by 0.2 is blamed on key 2, the one
// that steps back. A length of 0 is refused as well as a missing one.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationBadClip,
    ::testing::Values(
        BadFile{"MissingLength", R"({"loop": true})", "missing 'length'"},
        BadFile{"ZeroLength", R"({"length": 0})", "length: must be above 0"},
        BadFile{"KeyOutsideTheClip", R"({"length": 1, "bones": {"Hips": {"rotation": [[1.5, [0, 0, 0]]]}}})",
                "bone 'Hips' rotation key 1: key time outside the clip"},
        BadFile{"KeysGoingBack",
                R"({"length": 1, "bones": {"Hips": {"position": [[0.5, [0, 0, 0]], [0.2, [0, 1, 0]]]}}})",
                "bone 'Hips' position key 2: key times must not go back"},
        BadFile{"RotationOfTwoNumbers", R"({"length": 1, "bones": {"Hips": {"rotation": [[0, [0, 0]]]}}})",
                "rotation is [x, y, z] degrees or [x, y, z, w]"},
        BadFile{"UnknownTrackField", R"({"length": 1, "bones": {"Hips": {"scale": [[0, [1, 1, 1]]]}}})",
                "bone 'Hips': unknown field 'scale'"},
        BadFile{"EventWithoutFunction", R"({"length": 1, "events": [{"time": 0.5}]})",
                "event 1: missing 'function'"},
        BadFile{"EventAfterTheEnd", R"({"length": 1, "events": [{"time": 2, "function": "F"}]})",
                "event 1: time outside the clip"},
        BadFile{"BadInterpolation", R"({"length": 1, "interpolation": "cubic"})",
                "interpolation: must be \"linear\" or \"step\""},
        BadFile{"CurveWithoutKeys", R"({"length": 1, "curves": {"VCurve": {"keys": []}}})",
                "curve 'VCurve': has no keys"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A content folder in the test's temporary directory.
class AnimationLibraryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder, so tests of this class do not share
        // files.
        root_ = std::filesystem::path(::testing::TempDir()) /
                ("anim_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, since TearDown would not have been
        // reached then.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "clips");
        std::filesystem::create_directories(root_ / "controllers");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void Write(const std::string& relative, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a library reads it. It does not create folders, which is why SetUp makes
        // both of them.
        std::ofstream(root_ / relative) << text;
    }

    // Content root given to the library; clips and controllers are looked up in the subfolders of
    // those names.
    std::filesystem::path root_;
};

// Goes through one success and three kinds of failure on the same library, so a failed load is
// also seen to follow a good one without trouble.
TEST_F(AnimationLibraryFiles, SharesLoadedControllersAndNamesTheBrokenFile) {
    Write("clips/a.json", R"({"length": 1, "bones": {"Hips": {"rotation": [[0, [0, 0, 0]]]}}})");
    Write("clips/broken.json", R"({"length": 1, "bones": {"Hips": {"rotation": [[0, [0, 0]]]}}})");
    Write("controllers/good.json", R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}]}]})");
    Write("controllers/bad.json", R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "broken"}]}]})");
    AnimationLibrary library(root_);
    std::string error;
    const auto good = library.Controller("good", error);
    ASSERT_TRUE(good) << error;
    // The same pointer comes back, so a second request shares the loaded controller instead of
    // building another.
    EXPECT_EQ(library.Controller("good", error), good);
    EXPECT_FALSE(library.Controller("bad", error));
    // The error is a chain: the controller file and state that asked for the clip come first, then
    // the clip file with its own fault, here a rotation of two numbers.
    EXPECT_NE(error.find("bad.json: layer 'Base' state 'A': clip 'broken': "), std::string::npos) << error;
    EXPECT_NE(error.find("broken.json: bone 'Hips' rotation key 1"), std::string::npos) << error;
    EXPECT_FALSE(library.Controller("missing", error));
    EXPECT_NE(error.find("missing.json: cannot be read"), std::string::npos) << error;
    // This path would lead to a file that does exist, so the refusal must come from the check on
    // the name and not from a failed read.
    EXPECT_FALSE(library.Controller("../controllers/good", error));
    EXPECT_NE(error.find("is not a plain name"), std::string::npos) << error;
}

// Takes the same loading through the component, which returns only true or false and leaves the
// reason in the context's log.
TEST_F(AnimationLibraryFiles, AnimatorLoadsItsControllerFieldAndLogsFailures) {
    Write("clips/a.json", R"({"length": 1, "bones": {"Hips": {"rotation": [[0, [0, 0, 0]]]}}})");
    Write("controllers/good.json", R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "a"}]}]})");
    EngineContext context;
    // Added before the animator loads anything, because it ties the context to this test's folder.
    AddAnimationSystem(context, root_);
    Animator& animator = context.CreateObject("M").AddComponent<Animator>();
    EXPECT_TRUE(animator.LoadController("good"));
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("A"));
    EXPECT_FALSE(animator.LoadController("absent"));
    EXPECT_EQ(context.GetLog().Lines().back().level, Log::Level::Error);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("A"));  // the old controller stays
}

// The shipped character controller, on a model with the eleven body parts.
class AnimationCharacterContent : public ::testing::Test {
protected:
    // No folder is passed, unlike in the file tests, so the default content is used.
    AnimationCharacterContent() { AddAnimationSystem(context_); }

    // Builds hips, spine and head plus two arm and two leg parts on each side, 3 + 2 * 4 = 11.
    // Arms hang from the spine and legs from the hips, and the controller is loaded once the whole
    // tree stands.
    Animator& MakeCharacter() {
        GameObject& model = context_.CreateObject("Model");
        GameObject& hips = context_.CreateObject("Hips", &model.GetTransform());
        hips.GetTransform().SetLocalPosition({0, 0.95f, 0});
        GameObject& spine = context_.CreateObject("Spine", &hips.GetTransform());
        context_.CreateObject("Head", &spine.GetTransform());
        for (const char* side : {"Left", "Right"}) {
            GameObject& upperArm = context_.CreateObject(std::string(side) + "UpperArm", &spine.GetTransform());
            context_.CreateObject(std::string(side) + "LowerArm", &upperArm.GetTransform());
            GameObject& upperLeg = context_.CreateObject(std::string(side) + "UpperLeg", &hips.GetTransform());
            context_.CreateObject(std::string(side) + "LowerLeg", &upperLeg.GetTransform());
        }
        Animator& animator = model.AddComponent<Animator>();
        // EXPECT is needed here because the ASSERT macros return without a value, which a function
        // returning a reference does not allow.
        EXPECT_TRUE(animator.LoadController("character"));
        return animator;
    }

    EngineContext context_;
};

TEST_F(AnimationCharacterContent, LoadsAndAnimatesOnlyTheElevenBodyParts) {
    Animator& animator = MakeCharacter();
    ASSERT_TRUE(animator.Controller());
    const std::set<std::string> parts{"Hips",          "Spine",         "Head",         "LeftUpperArm",
                                      "LeftLowerArm",  "RightUpperArm", "RightLowerArm", "LeftUpperLeg",
                                      "LeftLowerLeg",  "RightUpperLeg", "RightLowerLeg"};
    // Tests for a subset only: a clip that animates some other bone fails, while a body part that
    // no clip moves passes.
    for (const std::string& bone : animator.BoneNames()) EXPECT_TRUE(parts.count(bone)) << bone;
    // Six layers have the indices 0 to 5, so the checks below reach the base layer, the emote
    // layer and the last one.
    EXPECT_EQ(animator.LayerCount(), 6);
    EXPECT_EQ(animator.GetLayerIndex("Emote"), 3);
    for (const char* state : {"Move", "Idle", "LobbyIdle", "Crouch", "Jump", "Fall", "Combat"}) {
        EXPECT_TRUE(animator.HasState(0, state)) << state;
    }
    EXPECT_TRUE(animator.HasState(3, "Emote"));
    EXPECT_TRUE(animator.HasState(5, "Idle"));
}

TEST_F(AnimationCharacterContent, WalkingStepsTwicePerCycleAndJumpLandsInFall) {
    Animator& animator = MakeCharacter();
    Listener& listener = animator.Object().AddComponent<Listener>();
    listener.ListenEvent(animator, "FootStep");
    animator.SetFloat("V", 0.5f);
    context_.RunSeconds(1.9);  // the walk cycle lasts 1 s, steps at 0 and 0.5
    // Steps fall at 0, 0.5, 1.0 and 1.5 seconds. Stopping at 1.9 keeps clear of the next one at
    // 2.0, and the arguments 0 and 1 tell the two steps of a cycle apart.
    EXPECT_EQ(listener.heard.size(), 4u);
    EXPECT_EQ(listener.arguments[0], 0.0f);
    EXPECT_EQ(listener.arguments[1], 1.0f);
    Transform* leg = animator.GetBoneTransform(HumanBone::LeftUpperLeg);
    ASSERT_TRUE(leg);
    // The bone was created without a rotation, so any other value shows that the clip's pose
    // reached the transform.
    EXPECT_NE(leg->LocalRotation(), Quaternion::Identity());

    animator.SetTrigger("Jump");
    // Set before the same frame as the trigger, so the controller sees the jump and the loss of
    // ground together. With IsGrounded still false, Jump then passes into Fall by itself.
    animator.SetBool("IsGrounded", false);
    context_.RunFrames(1);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("Jump"));
    context_.RunSeconds(0.8);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("Fall"));
    animator.SetBool("IsGrounded", true);
    context_.RunFrames(1);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("Move"));
}

// Follows one punch from start to end. The events must arrive in exactly this order and once each,
// as the whole list is compared.
TEST_F(AnimationCharacterContent, PunchMovesThroughItsCurvesAndEvents) {
    Animator& animator = MakeCharacter();
    Listener& listener = animator.Object().AddComponent<Listener>();
    for (const char* f : {"StartMelee", "PunchRight", "MeleeEnd", "FinishedMelee"}) listener.ListenEvent(animator, f);
    animator.SetBool("IsCombat", true);
    context_.RunFrames(1);
    // Lowered after one frame, so the flag starts a single punch and is already off when that
    // punch ends.
    animator.SetBool("IsCombat", false);
    context_.RunSeconds(0.2);
    // 0.2 seconds in, the punch is still playing and its curve is driving the float parameter;
    // nothing in this test sets VCurve by hand.
    EXPECT_GT(animator.GetFloat("VCurve"), 0.3f);
    context_.RunSeconds(0.6);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"StartMelee", "PunchRight", "MeleeEnd", "FinishedMelee"}));
    // Index 1 belongs to PunchRight, the second event heard.
    EXPECT_EQ(listener.arguments[1], 10.0f);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("Move"));
    // Back in Move, the parameter has to return to 0, or the punch's last curve value would stay
    // behind.
    EXPECT_FLOAT_EQ(animator.GetFloat("VCurve"), 0.0f);
}

}  // namespace
}  // namespace tess::animation_test
