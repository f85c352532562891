/*
 * Checks that records go to JSON and back without loss, and that bad input is refused with the
 * path of the field at fault. A record names its fields once in VisitFields, and that list serves
 * both writing and reading. The tests start with single records as text, go on to a catalogue file
 * holding a list of them, and end with a whole object tree that is dumped, loaded again as a
 * template and compared with its source.
 */
#include "platform/content/json_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "content_test_kinds.h"
#include "platform/content/object_tree_writer.h"

namespace tess {
namespace content_test {
namespace {

// Used in Spot both as a list element and as a single member, so that errors inside nested records
// can be checked. Radius starts at a value other than zero, which lets a test tell a kept default
// from a cleared field.
struct Tyre {
    float Radius = 0.3f;
    std::string Brand;
    void VisitFields(FieldVisitor& v) {
        v.Field("Radius", Radius);
        v.Field("Brand", Brand);
    }
    bool operator==(const Tyre&) const = default;
};

// A record of the kind kept as a JSON string in the preference store.
struct Spot {
    std::string Id;
    int Level = 0;
    float Angle = 0.0f;
    double Total = 0.0;
    bool Taken = false;
    Vector3 Pos;
    Vector2 Uv;
    Quaternion Rot;
    Color Paint;
    Drive Kind = Drive::Car;
    std::vector<float> Samples;
    std::vector<bool> Flags;
    std::vector<Tyre> Tyres;
    Tyre Spare;

    // A member left out here would be neither written nor read. The names are the JSON keys, so
    // changing one changes the stored format and the messages the tests expect.
    void VisitFields(FieldVisitor& v) {
        v.Field("Id", Id);
        v.Field("Level", Level);
        v.Field("Angle", Angle);
        v.Field("Total", Total);
        v.Field("Taken", Taken);
        v.Field("Pos", Pos);
        v.Field("Uv", Uv);
        v.Field("Rot", Rot);
        v.Field("Paint", Paint);
        v.Field("Kind", Kind);
        v.Field("Samples", Samples);
        v.Field("Flags", Flags);
        v.Field("Tyres", Tyres);
        v.Field("Spare", Spare);
    }
    // Compares floats with no tolerance, so a round trip has to return exactly the same values. A
    // NaN would make a record differ from itself.
    bool operator==(const Spot&) const = default;
};

// Fills the record with values other than its initialisers, so that a field lost on the way, or a
// record reset after an error, shows up as a difference.
Spot SampleSpot() {
    Spot spot;
    // The inner quotes have to be escaped on writing and restored on reading.
    spot.Id = "north \"gate\"";
    spot.Level = -3;
    spot.Angle = 0.1f;
    spot.Total = 1234567.891;
    spot.Taken = true;
    spot.Pos = {1.5f, -2.25f, 1e-7f};
    spot.Uv = {0.3f, 0.7f};
    spot.Rot = Quaternion::Euler(10, 20, 30);
    spot.Paint = {0.2f, 0.4f, 0.6f, 0.8f};
    spot.Kind = Drive::WaterCraft;
    // The middle value is the largest finite float, so any rounding upwards in the text would push
    // it out of range.
    spot.Samples = {0.1f, 3.4028235e38f, -0.0f};
    // The elements of a vector of bool are proxies, not real bool references, so this list cannot
    // be visited quite like the others.
    spot.Flags = {true, false, true};
    spot.Tyres = {{0.4f, "A"}, {0.45f, "B"}};
    spot.Spare = {0.2f, "S"};
    return spot;
}

TEST(ContentRecord, RoundTripsThroughJsonText) {
    const Spot original = SampleSpot();
    // Widened to a double first, 0.1f would print as 0.10000000149011612. The comma in the search
    // below rules that out.
    const std::string text = ToJsonText(original);
    // Floats are written as the shortest text that reads back to the same float.
    EXPECT_NE(text.find("\"Angle\":0.1,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Kind\":\"WaterCraft\""), std::string::npos) << text;
    Spot read;
    std::string error;
    ASSERT_TRUE(FromJsonText(read, text, error)) << error;
    EXPECT_EQ(read, original);
}

TEST(ContentRecord, MissingFieldsKeepTheirDefaults) {
    Spot read;
    std::string error;
    // Spare is given with only a Brand, so its Radius must stay at 0.3: defaults are kept inside
    // nested records too, not just at the top level.
    ASSERT_TRUE(FromJsonText(read, R"({"Id": "x", "Spare": {"Brand": "Q"}})", error)) << error;
    EXPECT_EQ(read.Id, "x");
    EXPECT_EQ(read.Level, 0);
    EXPECT_FLOAT_EQ(read.Spare.Radius, 0.3f);
    EXPECT_EQ(read.Spare.Brand, "Q");
}

TEST(ContentRecord, BadRecordsAreRefusedAndLeaveTheRecordAlone) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Some limits in numbers: 3000000000 is above the 32-bit maximum of 2147483647, and 1e12 is
    // refused for an integer although it is whole, because it is written as a floating-point
    // number. Columns count from 1: the unfinished Id text has 7 characters, so its error is at
    // column 8, and on the second line of the Total case the number starts at column 12.
    const Case cases[] = {
        {R"({"Idd": "x"})", "unknown field \"Idd\""},
        {R"({"Level": 1.5})", "field \"Level\": expected an integer, got 1.5"},
        {R"({"Level": 3000000000})", "field \"Level\": expected a 32-bit integer, got 3000000000"},
        {R"({"Taken": 1})", "field \"Taken\": expected true or false, got 1"},
        {R"({"Kind": "Boat"})", "field \"Kind\": unknown value \"Boat\""},
        {R"({"Kind": 2})", "field \"Kind\": expected a value name"},
        {R"({"Rot": [0, 0, 0, 0]})", "field \"Rot\": quaternion of zero length"},
        {R"({"Tyres": [{"Radius": 1}, {"Brnd": "x"}]})", "unknown field \"Tyres[1].Brnd\""},
        {R"({"Flags": [true, 2]})", "field \"Flags[1]\": expected true or false, got 2"},
        {R"({"Samples": {"a": 1}})", "field \"Samples\": expected a list, got an object"},
        {R"({"Pos": [1, "2", 3]})", "field \"Pos\": element 1: expected a number, got \"2\""},
        {R"([1, 2])", "expected an object of fields, got an array of 2"},
        {R"({"Id": )", "malformed JSON: parse error at line 1, column 8"},
        {"{\n  \"Total\": 1e400}", "field \"Total\": number 1e400 is out of range (line 2, column 12)"},
        {R"({"Level": 1e12})", "field \"Level\": expected an integer, got 1000000000000.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Spot spot = SampleSpot();
        std::string error;
        EXPECT_FALSE(FromJsonText(spot, c.text, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A fault can come after good values: in the Tyres case the first element is valid and the
        // second is not. The record must still equal the sample, so nothing read before the error
        // may stay in it.
        EXPECT_EQ(spot, SampleSpot());
    }
}

TEST(ContentRecord, LenientReadSkipsFieldsOfOtherBuilds) {
    Spot spot;
    std::string error;
    RecordReadOptions lenient;
    // Applies to nested records as well: Old below sits inside Spare.
    lenient.ignoreUnknownFields = true;
    ASSERT_TRUE(
        FromJsonText(spot, R"({"Id": "a", "Removed": 1, "Spare": {"Old": 2}})", error, lenient))
        << error;
    EXPECT_EQ(spot.Id, "a");
}

TEST(ContentRecord, ReferencesAreRefusedInPlainRecords) {
    SeatInfo seat;
    std::string error;
    EXPECT_FALSE(FromJsonText(seat, R"({"Anchor": "Body"})", error));
    EXPECT_EQ(error, "field \"Anchor\": a plain record cannot hold a reference");
    EXPECT_TRUE(FromJsonText(seat, R"({"SeatName": "a"})", error));
    // An unset reference is left out of the output, while Offset and Driver are written even at
    // their defaults.
    EXPECT_EQ(ToJson(seat),
              nlohmann::json::parse(R"({"SeatName": "a", "Offset": [0, 0, 0], "Driver": false})"));
}

TEST(ContentCatalogue, LoadsAListOfRecords) {
    ContentLibrary library(DataDir());
    std::vector<Spot> spots;
    std::string error;
    ASSERT_TRUE(library.LoadCatalogue("Spots", spots, error)) << error;
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[0].Id, "north");
    EXPECT_EQ(spots[0].Pos, (Vector3{1, 0, 2}));
    ASSERT_EQ(spots[0].Tyres.size(), 1u);
    EXPECT_EQ(spots[0].Tyres[0].Brand, "A");
    EXPECT_EQ(spots[1].Kind, Drive::WaterCraft);
    EXPECT_TRUE(spots[1].Taken);

    std::vector<Spot> broken;
    EXPECT_FALSE(library.LoadCatalogue("BrokenSpots", broken, error));
    EXPECT_EQ(error,
              "data/catalogues/BrokenSpots.json: entry 1: field \"Tyres[0].Radius\": expected a "
              "number, got \"big\"");
    // Entries count from 0, so the fault is in the second one, yet the list must not hold the
    // first either.
    EXPECT_TRUE(broken.empty());
}

// Dumping an instance and instantiating the dump gives the same values.
TEST(ContentWriter, DumpedTreeInstantiatesToTheSameValues) {
    // Declared before the context, which is given its address, so that it is destroyed after the
    // context.
    AwakeLog awakes;
    ContentLibrary library(DataDir());
    TempDir temp;
    ASSERT_FALSE(temp.Path().empty());
    // A second library rooted in the temporary folder, so the dump is loaded from there and not
    // from the fixture data.
    ContentLibrary dumped(temp.Path());
    EngineContext context;
    RegisterKinds(context.Registry());
    context.SetInstance(&awakes);

    GameObject* original = library.Instantiate(context, "Probe", {}, Quaternion::Identity());
    ASSERT_NE(original, nullptr);
    const nlohmann::json tree = WriteObjectTree(*original, context.Registry());
    // Templates are looked up in this subfolder of the library's root.
    std::filesystem::create_directories(temp.Path() / "templates");
    std::ofstream(temp.Path() / "templates" / "Dump.json") << tree.dump(2);

    std::string error;
    GameObject* copy =
        dumped.Instantiate(context, "Dump", {}, Quaternion::Identity(), nullptr, &error);
    ASSERT_NE(copy, nullptr) << error;
    // Both trees come from the same writer, so a value it left out would be missing from both
    // unnoticed. The checks below therefore look at the objects themselves.
    EXPECT_EQ(WriteObjectTree(*copy, context.Registry()), tree);
    EXPECT_EQ(copy->Tag(), "Player");
    EXPECT_EQ(copy->Layer(), layer::Vehicle);
    const Probe* a = original->GetComponent<Probe>();
    const Probe* b = copy->GetComponent<Probe>();
    EXPECT_EQ(b->Kind, a->Kind);
    EXPECT_EQ(b->Tint, a->Tint);
    EXPECT_EQ(b->Turn, a->Turn);
    EXPECT_EQ(b->Seats.size(), a->Seats.size());
    // Active and enabled are states of the object and the component, not fields listed in Probe's
    // VisitFields, so they are checked separately.
    EXPECT_FALSE(copy->GetTransform().Find("Body/Seat")->Object().ActiveSelf());
    EXPECT_FALSE(copy->GetTransform().Find("Body/Seat")->Object().GetComponent<Probe>()->Enabled());
}

}  // namespace
}  // namespace content_test
}  // namespace tess
