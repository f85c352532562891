/*
 * Feeds the content library input it has to reject: broken templates, a malformed file, names that
 * are not plain resource paths, and a file that does not exist yet. Calls that fail must return
 * null with a message that says what went wrong, and the fixture tests also watch the object,
 * awake or file counters for side effects. Those counters run on through a test, so a check placed
 * after a loop covers every pass of it. The last test builds its own library over a temporary
 * folder, since it has to add a file between two loads.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "content_test_kinds.h"

namespace tess {
namespace content_test {
namespace {

using ContentErrors = ContentFixture;

// The message must contain each fragment somewhere; their order and the text between them are not
// checked, so a fragment can leave out the leading path.
struct BrokenCase {
    const char* resource;
    std::vector<std::string> fragments;
};

// Every broken fixture under data/templates/Broken and what its message must say: the file,
// the object path and the field.
const std::vector<BrokenCase>& BrokenCases() {
    // Built once on the first call and handed out by reference. Errors below the top file take two
    // fragments, the failing file's own message and the "included from" part. For CycleA the
    // failing file is CycleB.json, because the include that closes the loop A -> B -> A stands
    // there.
    static const std::vector<BrokenCase> cases = {
        {"Broken/Misspelled",
         {"data/templates/Broken/Misspelled.json: object \"Misspelled/Body\": component \"Motor\": "
          "unknown field \"Powr\""}},
        {"Broken/WrongType",
         {"WrongType.json: object \"WrongType\": component \"Probe\": field \"Count\": expected an "
          "integer, got \"seven\""}},
        {"Broken/NestedWrongType",
         {"object \"NestedWrongType\": component \"Probe\": field \"Seats[1].SeatName\": expected "
          "a "
          "string, got 3"}},
        {"Broken/NestedUnknownField", {"component \"Probe\": unknown field \"Main.Nme\""}},
        {"Broken/UnknownComponent",
         {"UnknownComponent.json: object \"UnknownComponent/Body\": unknown component type "
          "\"Motr\""}},
        {"Broken/UnknownEnum",
         {"field \"Kind\": unknown value \"Bkie\" (expected one of Car, Bike, AirCraft, "
          "WaterCraft)"}},
        {"Broken/DanglingRef",
         {"DanglingRef.json: object \"DanglingRef\": component \"Probe\": field \"Target\": "
          "reference \"Body/Wheel FX\" resolves to nothing"}},
        {"Broken/RefWrongComponent",
         {"field \"Engine\": reference \"Body\": object \"Body\" has no Motor"}},
        {"Broken/RefInList", {"field \"Seats[1].Anchor\": reference \"Nope\" resolves to nothing"}},
        {"Broken/RefNotString", {"field \"Target\": expected a path string or null, got 5"}},
        {"Broken/RefMalformedPath", {"field \"Target\": reference \"Body//Wheel\" malformed path"}},
        {"Broken/UnknownLayer",
         {"object \"UnknownLayer/Body\": field \"layer\": unknown layer \"Playr\""}},
        {"Broken/MissingNested",
         {"MissingNested.json: object \"MissingNested/Nowhere\": field \"template\": template "
          "\"Broken/Nowhere\" not found"}},
        {"Broken/SelfCycle",
         {"object \"SelfCycle/Me\": field \"template\": template \"Broken/SelfCycle\" includes "
          "itself (Broken/SelfCycle -> Broken/SelfCycle)"}},
        {"Broken/CycleA",
         {"CycleB.json: object \"CycleB/Back\": field \"template\": template \"Broken/CycleA\" "
          "includes itself (Broken/CycleA -> Broken/CycleB -> Broken/CycleA)",
          "(included from data/templates/Broken/CycleA.json: object \"CycleA/Next\")"}},
        {"Broken/Malformed",
         {"data/templates/Broken/Malformed.json: malformed JSON: parse error at line 2"}},
        {"Broken/UnknownObjectKey", {"object \"UnknownObjectKey\": unknown field \"compnents\""}},
        {"Broken/BadOverride",
         {"object \"BadOverride/Wheel\": component \"Marker\": the root of template \"Wheel\" has "
          "no such component"}},
        {"Broken/OverrideUnknownField",
         {"OverrideUnknownField.json: object \"OverrideUnknownField/W\": component \"Motor\": "
          "unknown field \"Pwr\""}},
        {"Broken/ErrorInNested",
         {"Misspelled.json: object \"Misspelled/Body\": component \"Motor\": unknown field "
          "\"Powr\"",
          "(included from data/templates/Broken/ErrorInNested.json: object "
          "\"ErrorInNested/Inner\")"}},
        {"Broken/EnabledOnComponent",
         {"component \"Marker\": field \"enabled\": only behaviours can be disabled"}},
        {"Broken/ShortVector", {"field \"Offset\": expected [x, y, z], got an array of 2"}},
        {"Broken/FloatRange", {"field \"Speed\": expected a number in float range"}},
        {"Broken/BadColour", {"field \"Tint\": bad hex digit"}},
        {"Broken/NameWithSlash", {"field \"name\": names cannot contain '/'"}},
        {"Broken/MissingType", {"field \"components\": element 0 needs a \"type\" string"}},
        {"Broken/BadPosition", {"object \"BadPosition\": field \"position\": expected [x, y, z]"}},
        {"Broken/Nowhere",
         {"template \"Broken/Nowhere\" not found (data/templates/Broken/Nowhere.json)"}},
    };
    return cases;
}

TEST_F(ContentErrors, BrokenFixturesFailWithOneClearMessageAndLeaveNothing) {
    GameObject& parent = context.CreateObject("Parent");
    // Counted after the parent is made, so the parent is part of the baseline.
    const std::size_t before = context.ObjectCount();
    for (const BrokenCase& c : BrokenCases()) {
        SCOPED_TRACE(c.resource);
        // Each fixture is tried at the top level and under a parent, since a failed build could
        // also leave a child behind in the parent. The cast is needed because both list elements
        // must have the same type for the loop to deduce one.
        for (Transform* under : {static_cast<Transform*>(nullptr), &parent.GetTransform()}) {
            std::string error;
            EXPECT_EQ(
                library.Instantiate(context, c.resource, {}, Quaternion::Identity(), under, &error),
                nullptr);
            for (const std::string& fragment : c.fragments) {
                EXPECT_NE(error.find(fragment), std::string::npos) << "message: " << error;
            }
            // The text handed to the caller must also reach the log.
            EXPECT_TRUE(LogHas(error));
            // No frame runs between the failed call and this count, so the rollback cannot be left
            // to end-of-frame destruction.
            EXPECT_EQ(context.ObjectCount(), before);
            EXPECT_EQ(parent.GetTransform().ChildCount(), 0u);
        }
    }
    // Nothing half-built ever woke up.
    EXPECT_EQ(awakes.awakes, 0);
}

// A file that fails to parse is remembered as broken: the second attempt repeats the same message
// while FilesRead stays at 1. A missing file is treated differently, see
// MissingFilesAreNotRemembered.
TEST_F(ContentErrors, MalformedFileStaysBrokenWithoutRereading) {
    std::string first;
    std::string second;
    EXPECT_EQ(library.Instantiate(context, "Broken/Malformed", {}, Quaternion::Identity(), nullptr,
                                  &first),
              nullptr);
    EXPECT_EQ(library.Instantiate(context, "Broken/Malformed", {}, Quaternion::Identity(), nullptr,
                                  &second),
              nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(library.FilesRead(), 1u);
}

TEST_F(ContentErrors, NamesThatCouldLeaveTheContentFolderAreRefused) {
    // data/Outside.json exists, one level above templates/: "../Outside" would reach it.
    ASSERT_TRUE(std::filesystem::exists(DataDir() / "Outside.json"));
    // Names are judged by their form and not by where they lead: "./Probe" and "Probe/" would stay
    // inside the folder and are refused all the same. The length 16 (5 for "Probe", 1 for the zero
    // byte, 10 for "../Outside") keeps the part after the zero; without it the string would end at
    // "Probe", which is a valid name.
    const std::string names[] = {
        "../Outside",
        "Broken/../../Outside",
        "/etc/passwd",
        std::string((DataDir() / "Outside").string()),
        "..\\Outside",
        "Probe\\..\\..\\Outside",
        std::string("Probe\0../Outside", 16),
        "",
        "a//b",
        "./Probe",
        "Probe/",
        "C:Probe",
        "Pro\nbe",
        std::string(300, 'a'),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_EQ(library.Instantiate(context, name, {}, Quaternion::Identity(), nullptr, &error),
                  nullptr);
        // rfind with position 0 can match only at the start, so this is a prefix test: the refusal
        // has to lead the message.
        EXPECT_EQ(error.rfind("refused name", 0), 0u) << error;
        // Names from peers are shown without their control bytes.
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(error.find('\0'), std::string::npos);
    }
    // Zero reads after all the names shows that the check comes before any file is opened.
    EXPECT_EQ(library.FilesRead(), 0u);
    EXPECT_EQ(context.ObjectCount(), 0u);
}

TEST(ContentCache, MissingFilesAreNotRemembered) {
    // Made-up names from peers must not fill the cache, and a file added later is found.
    TempDir temp;
    const std::filesystem::path root = temp.Path();
    // An empty path would turn root / "templates" into a relative path, and the folder would be
    // made in the working directory.
    ASSERT_FALSE(root.empty());
    std::filesystem::create_directories(root / "templates");
    ContentLibrary library(root);
    std::string error;
    // The first load misses and fails with "not found". The same library is asked again below, so
    // a remembered miss would make that second load fail too.
    EXPECT_EQ(library.Load(ContentKind::Template, "Late", error), nullptr);
    EXPECT_NE(error.find("not found"), std::string::npos);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next Load reads it.
    std::ofstream(root / "templates" / "Late.json") << R"({"name": "Late"})";
    EXPECT_NE(library.Load(ContentKind::Template, "Late", error), nullptr);
}

}  // namespace
}  // namespace content_test
}  // namespace tess
