/*
 * Checks the vehicle update by writing a VehicleStreamState into a StreamWriter and reading it
 * back from the same values. The driver, weapon, bike and aircraft parts are optional, and the
 * reader finds out from the stream itself which ones it carries. Weapon values out of range are
 * flagged while the rest is still read, but an update with the wrong number or type of values is
 * refused as a whole.
 */
#include "vehicles/vehicle_stream.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/net/packed_values.h"

namespace tess {
namespace {

// The numbers differ from field to field, so two fields swapped between writer and reader show up.
// The has flags are left for each test to set.
VehicleStreamState Sample() {
    VehicleStreamState s;
    s.X = -0.25f;
    s.V = 0.75f;
    s.HandBrake = true;
    s.Velocity = 12.5f;
    s.Fuel = 42.0f;
    s.HitType = 2;
    s.WeaponRot = {10, 20, 30};
    s.HitPos = {1, 2, 3};
    s.HitNormal = {0, 1, 0};
    s.IsAction = true;
    s.ActiveWeapon = 1;
    s.IsSpawnEnter = true;
    s.Pos = {100, 0.5f, -40};
    s.Rot = {0, 270, 0};
    s.MainRot = {0, 0, 15};
    s.IsCrashed = true;
    s.Throttle = -0.5f;
    return s;
}

struct Variant {
    std::string name;
    bool driver, weapon, bike, aircraft;
    std::size_t values;
};

class VehicleStreamVariants : public ::testing::TestWithParam<Variant> {};

TEST_P(VehicleStreamVariants, ReadsBackWhatWasWrittenWhateverBlocksItCarries) {
    const Variant& v = GetParam();
    VehicleStreamState sent = Sample();
    sent.hasDriver = v.driver;
    sent.hasWeapon = v.weapon;
    sent.hasBike = v.bike;
    sent.hasAircraft = v.aircraft;
    StreamWriter writer(64);
    WriteVehicleStream(sent, writer);
    ASSERT_FALSE(writer.Failed());
    // Pins the layout. A parked car is 1 + 3 + 1 + 1 = 6 values and a driven one 5 + 1 + 3 + 1 + 1
    // = 11. With a weapon, 6 values replace its 1 marker, which makes 16.
    EXPECT_EQ(writer.Count(), v.values);
    StreamReader reader(writer.Values());
    VehicleStreamRead read;
    ASSERT_TRUE(ReadVehicleStream(reader, {2}, read));
    const VehicleStreamState& got = read.state;
    EXPECT_EQ(got.hasDriver, v.driver);
    // The weapon travels inside the driver block, so an armed but parked car reads back as having
    // no weapon.
    EXPECT_EQ(got.hasWeapon, v.driver && v.weapon);
    EXPECT_EQ(got.hasBike, v.bike);
    EXPECT_EQ(got.hasAircraft, v.aircraft);
    if (v.driver) {
        EXPECT_EQ(got.V, sent.V);
        EXPECT_EQ(got.Fuel, sent.Fuel);
        EXPECT_EQ(got.HandBrake, sent.HandBrake);
    }
    if (v.driver && v.weapon) {
        EXPECT_TRUE(read.hitTypeValid);
        EXPECT_TRUE(read.activeWeaponValid);
        EXPECT_EQ(got.HitPos, sent.HitPos);
    }
    EXPECT_EQ(got.Pos, sent.Pos);
    EXPECT_EQ(got.Rot, sent.Rot);
    EXPECT_EQ(got.IsSpawnEnter, sent.IsSpawnEnter);
    if (v.bike) {
        EXPECT_EQ(got.MainRot, sent.MainRot);
    }
    if (v.aircraft) {
        EXPECT_EQ(got.Throttle, sent.Throttle);
    }
}

// Values: driver block 5 (+1 for the weapon marker) or 1 marker; 3 always; bike 2 or 1;
// aircraft 1 either way.
INSTANTIATE_TEST_SUITE_P(Variants, VehicleStreamVariants,
                         ::testing::Values(Variant{"ParkedCar", false, false, false, false, 6},
                                           Variant{"DrivenCar", true, false, false, false, 11},
                                           Variant{"ArmedCar", true, true, false, false, 16},
                                           Variant{"ParkedArmedCar", false, true, false, false, 6},
                                           Variant{"RiddenBike", true, false, true, false, 12},
                                           Variant{"ParkedAircraft", false, false, false, true, 6},
                                           Variant{"FlownAircraft", true, false, false, true, 11}),
                         [](const auto& info) { return info.param.name; });

TEST(VehicleStream, OutOfRangeWeaponValuesAreFlaggedNotTaken) {
    struct Case {
        std::int32_t hitType, activeWeapon;
        bool hitOk, weaponOk;
    };
    // HitType is valid from 0 to 5. ActiveWeapon must lie below the 2 passed to the reader, so 1
    // passes while 2 and -1 do not. Each flag answers only for its own value, and the read itself
    // still succeeds.
    for (const Case c : {Case{5, 1, true, true}, Case{6, 1, false, true}, Case{-1, 0, false, true},
                         Case{0, 2, true, false}, Case{0, -1, true, false}}) {
        VehicleStreamState sent = Sample();
        // Both are needed, since without a driver the weapon values are not written at all.
        sent.hasDriver = sent.hasWeapon = true;
        sent.HitType = c.hitType;
        sent.ActiveWeapon = c.activeWeapon;
        StreamWriter writer(64);
        WriteVehicleStream(sent, writer);
        StreamReader reader(writer.Values());
        VehicleStreamRead read;
        ASSERT_TRUE(ReadVehicleStream(reader, {2}, read));
        EXPECT_EQ(read.hitTypeValid, c.hitOk) << c.hitType;
        EXPECT_EQ(read.activeWeaponValid, c.weaponOk) << c.activeWeapon;
    }
}

TEST(VehicleStream, RefusesUpdatesOfTheWrongShape) {
    VehicleStreamState sent = Sample();
    sent.hasDriver = true;
    StreamWriter full(64);
    WriteVehicleStream(sent, full);
    // Unpacked into single values so that each case below can change just one thing before the
    // list is packed again.
    const std::vector<NetValue> values = net::UnpackValues(full.Values());
    // Packs the list anew and tells whether the reader turns it down. A limit of 0 weapons is
    // enough, because this update carries none.
    const auto refused = [](const std::vector<NetValue>& list) {
        StreamWriter writer(64);
        for (const NetValue& value : list) writer.Write(value);
        StreamReader reader(writer.Values());
        VehicleStreamRead read;
        return !ReadVehicleStream(reader, {0}, read);
    };
    // One value short and one value too many are both refused, so the reader has to use up the
    // list exactly.
    std::vector<NetValue> truncated(values.begin(), values.end() - 1);
    EXPECT_TRUE(refused(truncated));
    std::vector<NetValue> extra = values;
    extra.emplace_back(1.0f);
    EXPECT_TRUE(refused(extra));
    std::vector<NetValue> wrongType = values;
    wrongType[0] = std::string("fast");
    EXPECT_TRUE(refused(wrongType));
    EXPECT_TRUE(refused({}));
    // The control case: the untouched list survives unpacking and repacking, so the refusals above
    // come from the changes made to it.
    EXPECT_FALSE(refused(values));
}

}  // namespace
}  // namespace tess
