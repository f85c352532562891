/*
 * Loads whole scenes from data by build index, by name next to scenes already loaded, and straight
 * into a given scene with LoadSceneInto. Loading through the context needs InstallContent first,
 * which ties the library to it; LoadSceneInto is called on the library and does without. The
 * fixture registers one generator that builds rows and one that fails halfway, so the tests can
 * follow generated objects into the right scene and out again after an error. The last test reads
 * the game's own build table instead of the test data.
 */
#include <gtest/gtest.h>

#include <string>

#include "content_test_kinds.h"

namespace tess {
namespace content_test {
namespace {

class ContentScene : public ContentFixture {
protected:
    // Generators are looked up by the name a scene file gives, so they are registered before any
    // test loads a scene.
    ContentScene() {
        // A stand-in for the world generators: a row of "count" objects, "spacing" apart.
        library.RegisterSceneGenerator(
            "Rows",
            [](EngineContext& ctx, Scene&, const nlohmann::json& layout, std::string& error) {
                // The contains check must come first: operator[] on a const json object may not be
                // used with a missing key.
                if (!layout.contains("count") || !layout["count"].is_number_integer()) {
                    error = "layout needs a count";
                    return false;
                }
                const float spacing = layout.value("spacing", 1.0f);
                // A count of zero or less builds nothing and still succeeds. With a spacing of
                // 2.5, row 2 lands at x = 5.
                for (int i = 0; i < layout["count"].get<int>(); ++i) {
                    GameObject& row = ctx.CreateObject("Row " + std::to_string(i));
                    row.GetTransform().SetPosition({spacing * static_cast<float>(i), 0, 0});
                }
                return true;
            });
        library.RegisterSceneGenerator(
            "Fails", [this](EngineContext& ctx, Scene&, const nlohmann::json&, std::string& error) {
                // Leaves both a plain object and a template instance behind before failing, so the
                // rollback has to remove the two kinds.
                ctx.CreateObject("Half built");
                library.Instantiate(ctx, "Probe", {}, Quaternion::Identity());
                error = "out of road";
                return false;
            });
    }

    // Keeps the order in which the scene lists its roots; the tests compare that order as well as
    // the names.
    std::vector<std::string> RootNames(const Scene& scene) {
        std::vector<std::string> names;
        for (GameObject* root : scene.RootObjects()) names.push_back(root->Name());
        return names;
    }
};

TEST_F(ContentScene, LoadsByBuildIndexThroughTheContext) {
    std::string error;
    ASSERT_TRUE(InstallContent(context, library, &error)) << error;
    EXPECT_EQ(context.BuildScenes(), (std::vector<std::string>{"Empty", "Level"}));

    // The index is the position in the build list checked above, so 1 means "Level". The load is
    // complete only once a frame has run, which is why isDone is read after RunFrames.
    auto operation = context.LoadScene(1);
    context.RunFrames(1);
    ASSERT_TRUE(operation->isDone);
    EXPECT_FALSE(operation->failed);
    Scene* scene = context.ActiveScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->Name(), "Level");
    EXPECT_EQ(scene->BuildIndex(), 1);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Spawn", "Hub", "Garage", "Car"}));

    // References between roots start from the scene's root objects.
    GameObject* hub = context.FindWithTag("GameController");
    ASSERT_NE(hub, nullptr);
    auto* probe = hub->GetComponent<Probe>();
    EXPECT_EQ(probe->Target.Get(), context.Find("Point"));
    ASSERT_NE(probe->Engine.Get(), nullptr);
    // Two objects are called "Car", a root and a child of Garage, so the expected one is looked up
    // through Garage.
    EXPECT_EQ(&probe->Engine->Object(),
              &context.Find("Garage")->GetTransform().Find("Car")->Object());
    EXPECT_TRUE(probe->engineAtAwake);
    // A template instance placed in a scene keeps its own internal references.
    GameObject* car = scene->RootObjects().back();
    EXPECT_EQ(car->GetComponent<Probe>()->Target.Get(),
              &car->GetTransform().Find("Wheel FL/Hub")->Object());
    EXPECT_NEAR(car->GetTransform().Position().z, 20.0f, 1e-5f);

    // Loading the other build scene replaces this one.
    context.LoadScene(0);
    context.RunFrames(1);
    EXPECT_EQ(context.ActiveScene()->Name(), "Empty");
    EXPECT_EQ(context.Find("Hub"), nullptr);
}

TEST_F(ContentScene, AbsolutePathsReachRootsOfLoadedScenes) {
    ASSERT_TRUE(InstallContent(context, library));
    // The flag says whether the new scene joins those already loaded. Level replaces what was
    // there, then Absolute is added with true, so Level's objects can still be reached while
    // Absolute's references are resolved.
    ASSERT_TRUE(context.LoadSceneNow("Level", false));
    std::string error;
    ASSERT_TRUE(context.LoadSceneNow("Absolute", true, &error)) << error;
    GameObject* watcher = context.Find("Watcher");
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->GetComponent<Probe>()->Target.Get(), context.Find("Point"));
}

TEST_F(ContentScene, BrokenSceneLeavesNothingBehind) {
    ASSERT_TRUE(InstallContent(context, library));
    const std::size_t before = context.ObjectCount();
    std::string error;
    EXPECT_FALSE(context.LoadSceneNow("BrokenRef", true, &error));
    EXPECT_EQ(
        error,
        "data/scenes/BrokenRef.json: object \"Second\": component \"Probe\": field \"Target\": "
        "reference \"First/Missing\" resolves to nothing");
    EXPECT_EQ(context.ObjectCount(), before);
    EXPECT_EQ(awakes.awakes, 0);

    EXPECT_FALSE(context.LoadSceneNow("NoSuchScene", true, &error));
    EXPECT_NE(error.find("scene \"NoSuchScene\" not found (data/scenes/NoSuchScene.json)"),
              std::string::npos);
    EXPECT_FALSE(context.LoadSceneNow("../build", true, &error));
    // The same string serves all three calls, so this prefix check also relies on a failing load
    // replacing the old text instead of adding to it.
    EXPECT_EQ(error.rfind("refused name", 0), 0u);
}

TEST_F(ContentScene, GeneratorBuildsFromTheLayout) {
    Scene& scene = *context.ActiveScene();
    std::string error;
    ASSERT_TRUE(library.LoadSceneInto(context, scene, "Generated", error)) << error;
    // The row generator makes only the "Row" objects, so Ground comes from the scene data and must
    // precede them.
    EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"Ground", "Row 0", "Row 1", "Row 2"}));
    EXPECT_NEAR(context.Find("Row 2")->GetTransform().Position().x, 5.0f, 1e-5f);
}

TEST_F(ContentScene, GeneratorsLandInTheSceneBeingLoaded) {
    ASSERT_TRUE(InstallContent(context, library));
    ASSERT_TRUE(context.LoadSceneNow("Empty", false));
    Scene* empty = context.ActiveScene();
    ASSERT_TRUE(context.LoadSceneNow("Generated", true));
    Scene* generated = context.GetSceneByName("Generated");
    ASSERT_NE(generated, nullptr);
    // The generator calls CreateObject without naming a scene, and Empty stays active throughout.
    // The rows must still end up in Generated: Ground and three rows make the four roots, and
    // Empty gets none.
    EXPECT_EQ(context.ActiveScene(), empty);
    EXPECT_EQ(RootNames(*generated).size(), 4u);
    EXPECT_TRUE(RootNames(*empty).empty());
}

TEST_F(ContentScene, GeneratorErrorsRollBackTheWholeScene) {
    Scene& scene = *context.ActiveScene();
    const std::size_t before = context.ObjectCount();
    struct Case {
        const char* scene;
        const char* message;
    };
    const Case cases[] = {
        {"FailingGenerator", "data/scenes/FailingGenerator.json: generator \"Fails\": out of road"},
        {"UnknownGenerator",
         "data/scenes/UnknownGenerator.json: field \"generator\": unknown scene generator "
         "\"Nowhere\""},
    };
    // Both cases load into the same scene, so anything left by the first would also upset the
    // count in the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        std::string error;
        EXPECT_FALSE(library.LoadSceneInto(context, scene, c.scene, error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(context.ObjectCount(), before);
    }
}

// The shipped content: the build table the game addresses by index.
TEST(ContentShipped, BuildScenesMatchTheGame) {
    // Built without a root path, so it reads the library's default content folder and not the
    // fixture's.
    ContentLibrary library;
    std::vector<std::string> scenes;
    std::string error;
    ASSERT_TRUE(library.ReadBuildScenes(scenes, error)) << error;
    // The order is part of the check: "Match" is index 2, and a scene inserted before it would
    // shift every later index.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "Lobby", "Match", "FirstStart"}));
}

}  // namespace
}  // namespace content_test
}  // namespace tess
