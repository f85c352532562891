/*
 * Writes a vehicle update to a stream and reads it back, refusing messages of the wrong shape.
 * Writer and reader walk the same field order, so a change to one must be matched in the other.
 * The reader calls BlockStart to learn whether an optional block came, then reads its values;
 * range checks run last and only set flags.
 */
#include "vehicles/vehicle_stream.h"

#include "platform/net/packed_values.h"

namespace tess {

namespace {

// The surfaces a shot can hit: BulletHit.Type None 0 to Water 5.
constexpr std::int32_t kLastHitType = 5;

bool Finite(float v) {
    return IsFinite(v);
}
bool Finite(const Vector3& v) {
    return v.IsFinite();
}

// Floats and vectors must also be finite; for other types a successful read is enough.
template <class T>
bool ReadFinite(StreamReader& stream, T& out) {
    if (!stream.Read(out)) return false;
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, Vector3>) return Finite(out);
    return true;
}

// A block is either its values or one none value; true in `present` when the values came.
bool BlockStart(StreamReader& stream, bool& present) {
    // The peek separates a message that has ended, which is an error, from one that holds a none
    // value.
    const auto type = stream.PeekType();
    if (!type) return false;
    present = !stream.ReadNone();
    return true;
}

bool ReadDriver(StreamReader& s, VehicleStreamState& st) {
    return ReadFinite(s, st.X) && ReadFinite(s, st.V) && s.Read(st.HandBrake) &&
           ReadFinite(s, st.Velocity) && ReadFinite(s, st.Fuel);
}

bool ReadWeapon(StreamReader& s, VehicleStreamState& st) {
    return s.Read(st.HitType) && ReadFinite(s, st.WeaponRot) && ReadFinite(s, st.HitPos) &&
           ReadFinite(s, st.HitNormal) && s.Read(st.IsAction) && s.Read(st.ActiveWeapon);
}

}  // namespace

void WriteVehicleStream(const VehicleStreamState& st, StreamWriter& s) {
    if (st.hasDriver) {
        s.Write(st.X);
        s.Write(st.V);
        s.Write(st.HandBrake);
        s.Write(st.Velocity);
        s.Write(st.Fuel);
        if (st.hasWeapon) {
            s.Write(st.HitType);
            s.Write(st.WeaponRot);
            s.Write(st.HitPos);
            s.Write(st.HitNormal);
            s.Write(st.IsAction);
            s.Write(st.ActiveWeapon);
        } else {
            s.WriteNone();
        }
    } else {
        // This single none stands for driver and weapon together, so hasWeapon has no effect
        // without a driver.
        s.WriteNone();
    }
    s.Write(st.IsSpawnEnter);
    s.Write(st.Pos);
    s.Write(st.Rot);
    if (st.hasBike) {
        s.Write(st.MainRot);
        s.Write(st.IsCrashed);
    } else {
        s.WriteNone();
    }
    if (st.hasAircraft) {
        s.Write(st.Throttle);
    } else {
        s.WriteNone();
    }
}

bool ReadVehicleStream(StreamReader& s, const VehicleStreamLimits& limits, VehicleStreamRead& out) {
    VehicleStreamState& st = out.state;
    // Clears values of an earlier read, so fields of an absent block hold their defaults.
    st = {};
    if (!BlockStart(s, st.hasDriver)) return false;
    if (st.hasDriver) {
        // The weapon marker exists only inside the driver block; looking for it without a driver
        // would consume IsSpawnEnter's place.
        if (!ReadDriver(s, st) || !BlockStart(s, st.hasWeapon)) return false;
        if (st.hasWeapon && !ReadWeapon(s, st)) return false;
    }
    if (!s.Read(st.IsSpawnEnter) || !ReadFinite(s, st.Pos) || !ReadFinite(s, st.Rot)) return false;
    if (!BlockStart(s, st.hasBike)) return false;
    if (st.hasBike && !(ReadFinite(s, st.MainRot) && s.Read(st.IsCrashed))) return false;
    if (!BlockStart(s, st.hasAircraft)) return false;
    if (st.hasAircraft && !ReadFinite(s, st.Throttle)) return false;
    if (s.Remaining() != 0) return false;
    // An out-of-range value does not reject the update. With weaponCount 2, ActiveWeapon 2 clears
    // only its own flag.
    out.hitTypeValid = st.hasWeapon && st.HitType >= 0 && st.HitType <= kLastHitType;
    out.activeWeaponValid =
        st.hasWeapon && st.ActiveWeapon >= 0 && st.ActiveWeapon < limits.weaponCount;
    return true;
}

}  // namespace tess
