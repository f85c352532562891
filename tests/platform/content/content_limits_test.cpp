/*
 * Feeds the content library numbers that do not fit, oversized files, devices, broken build tables
 * and a generator that throws, and checks that the refusal names the file and, where there is one,
 * the field. Each test writes small JSON files into a temporary content folder, then loads them
 * through the library or through an engine context on which the library was installed. A few
 * inputs that must be accepted stand among the bad ones, to show that the limits do not refuse too
 * much.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content_test_kinds.h"

namespace tess {
namespace content_test {
namespace {

namespace fs = std::filesystem;

// A content folder of its own ("content/" inside a temp folder, so messages read as the
// game's do), with the test kinds registered.
class ContentLimits : public ::testing::Test {
protected:
    ContentLimits() : root(temp.Path() / "content"), library(root) {
        // Write opens files but makes no folders, so both folders have to exist before a test
        // starts.
        fs::create_directories(root / "templates");
        fs::create_directories(root / "scenes");
        RegisterKinds(context.Registry());
    }

    void Write(const fs::path& relative, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the library opens it. An existing file is overwritten.
        std::ofstream(root / relative, std::ios::binary) << text;
    }

    // The order of these members matters: root is built from temp's path and library from root.
    // They are destroyed in reverse, so the folder goes only after the context and the library.
    TempDir temp;
    fs::path root;
    ContentLibrary library;
    EngineContext context;
};

TEST_F(ContentLimits, NumbersAndTypesAFieldCannotHoldNameTheFileAndTheField) {
    struct Case {
        const char* name;
        const char* probe;  // the Probe component's fields
        // Null when the template must load, otherwise a piece of text the error must contain.
        const char* message;
    };
    // The numbers fail at different widths: 1e400 is beyond a double, 1e300 fits a double but not
    // a float, and 1000000000000 is beyond the 32-bit maximum of 2147483647. Column 44 is where
    // 1e400 starts: the wrapper added in the loop takes 34 characters, and the quoted Speed with
    // its colon and space takes 9 more.
    const Case cases[] = {
        {"Huge", R"("Speed": 1e400)",
         "content/templates/Huge.json: field \"components[0].Speed\": number 1e400 is out of "
         "range (line 1, column 44)"},
        {"HugeInList", R"("Numbers": [1, -1e400])",
         "content/templates/HugeInList.json: field \"components[0].Numbers[1]\": number -1e400 "
         "is out of range"},
        {"Tiny", R"("Precise": 1e-400)", nullptr},  // rounds to 0, which a double holds
        {"IntFromBigFloat", R"("Count": 1e12)",
         "content/templates/IntFromBigFloat.json: object \"IntFromBigFloat\": component "
         "\"Probe\": field \"Count\": expected an integer, got 1000000000000.0"},
        {"IntFromBigInt", R"("Count": 1000000000000)",
         "field \"Count\": expected a 32-bit integer, got 1000000000000"},
        {"IntBeyond64Bits", R"("Count": 123456789012345678901234567890)",
         "field \"Count\": expected an integer"},
        {"FloatFromDouble", R"("Speed": 1e300)",
         "field \"Speed\": expected a number in float range, got 1e+300"},
        {"WrongType", R"("Flag": "yes")", "field \"Flag\": expected true or false, got \"yes\""},
        {"Broken", R"("Speed": )",
         "content/templates/Broken.json: malformed JSON: parse error at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(fs::path("templates") / (std::string(c.name) + ".json"),
              std::string(R"({"components": [{"type": "Probe", )") + c.probe + "}]}");
        std::string error;
        GameObject* made = library.Instantiate(context, c.name, {}, Quaternion::Identity(),
                                               nullptr, &error);
        if (!c.message) {
            EXPECT_NE(made, nullptr) << error;
            continue;
        }
        EXPECT_EQ(made, nullptr);
        // A search, not an equality, because several cases give only the tail of the message.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(ContentLimits, FilesOverTheBoundAndDevicesAreRefused) {
    library.SetFileSizeLimit(64);
    // This text is 17 bytes, well under the limit. The tag of the next file alone has 64, so with
    // the JSON around it that file is too big.
    Write("templates/Small.json", R"({"name": "Small"})");
    Write("templates/Big.json", R"({"name": "Big", "tag": ")" + std::string(64, 'x') + "\"}");
    // The link lies inside the content folder, but what counts is the file it points to. The
    // device never ends, so reading it to the end first and measuring afterwards would not return.
    fs::create_symlink("/dev/zero", root / "templates" / "Zero.json");
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"Small", nullptr},
        {"Big", "content/templates/Big.json: file is larger than 64 bytes"},
        {"Zero", "content/templates/Zero.json: is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const bool loaded = library.Load(ContentKind::Template, c.name, error) != nullptr;
        EXPECT_EQ(loaded, c.message == nullptr) << error;
        if (c.message) {
            EXPECT_EQ(error, c.message);
        }
    }

    // The padding is legal JSON whitespace, so only the size can be at fault: 12 characters, 60
    // spaces and 2 closing characters make 74 bytes.
    Write("build.json", R"({"scenes": [)" + std::string(60, ' ') + "]}");
    std::vector<std::string> scenes;
    std::string error;
    EXPECT_FALSE(library.ReadBuildScenes(scenes, error));
    EXPECT_EQ(error, "content/build.json: file is larger than 64 bytes");
}

TEST_F(ContentLimits, BrokenBuildTableLeavesABuilderThatSaysWhy) {
    struct Case {
        const char* build;  // null: no build.json
        const char* message;
    };
    const Case cases[] = {
        {nullptr,
         "no scene builder: content/build.json: cannot be read: No such file or directory"},
        {"{\"scenes\": [", "no scene builder: content/build.json: malformed JSON: parse error"},
        {R"({"scenes": [1e400]})",
         "no scene builder: content/build.json: field \"scenes[0]\": number 1e400 is out of "
         "range"},
        {R"({"scenes": ["Missing"]})",
         "no scene builder: content/build.json: scene 0: content/scenes/Missing.json not found"},
    };
    // The scene asked for below does exist, so the load can fail only because of the build table.
    Write("scenes/Level.json", "{}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build ? c.build : "no build.json");
        // Clears the table of the previous case. On the first pass there is none, and remove
        // accepts that.
        fs::remove(root / "build.json");
        if (c.build) Write("build.json", c.build);
        // A new context for each case, so that no builder from an earlier one is left to answer.
        EngineContext fresh;
        std::string installError;
        EXPECT_FALSE(InstallContent(fresh, library, &installError));
        std::string error;
        EXPECT_FALSE(fresh.LoadSceneNow("Level", false, &error));
        // Finding the text at position 0 means the error starts with it.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        // The later load repeats the reason given at install time, behind a fixed prefix.
        EXPECT_EQ("no scene builder: " + installError, error);
    }
}

TEST_F(ContentLimits, ScenesWithNumbersOutOfRangeFailWithTheFile) {
    Write("build.json", R"({"scenes": ["Level"]})");
    Write("scenes/Level.json", R"({"objects": [{"name": "A", "position": [0, 1e999, 0]}]})");
    // Installing succeeds although the scene holds a number out of range: that number is reported
    // only when the scene is loaded.
    ASSERT_TRUE(InstallContent(context, library));
    std::string error;
    EXPECT_FALSE(context.LoadSceneNow("Level", false, &error));
    EXPECT_EQ(error,
              "content/scenes/Level.json: field \"objects[0].position[1]\": number 1e999 is out "
              "of range (line 1, column 44)");
}

TEST_F(ContentLimits, GeneratorTrippingOverItsLayoutFailsTheLoadAndLeavesNothing) {
    // The JSON library's own accessors throw on a value of the wrong type.
    library.RegisterSceneGenerator(
        "Rows", [](EngineContext& ctx, Scene&, const nlohmann::json& layout, std::string&) {
            // Made before the layout is read, so that the exception leaves an object behind for
            // the load to clean up.
            ctx.CreateObject("Half built");
            return layout.value("spacing", 1.0f) > 0.0f;
        });
    Write("scenes/Rows.json", R"({"generator": "Rows", "layout": {"spacing": "wide"}})");
    Scene& scene = *context.ActiveScene();
    std::string error;
    EXPECT_FALSE(library.LoadSceneInto(context, scene, "Rows", error));
    EXPECT_EQ(error.rfind("content/scenes/Rows.json: generator \"Rows\": layout: ", 0), 0u)
        << error;
    // This part is the JSON library's own wording, passed on behind the file and generator names.
    EXPECT_NE(error.find("type must be number"), std::string::npos) << error;
    EXPECT_EQ(context.Find("Half built"), nullptr);
}

}  // namespace
}  // namespace content_test
}  // namespace tess
