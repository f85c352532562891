/*
 * Converts JSON values into C++ and engine value types and back, checking type, length and range
 * on the way in. The readers write their result last, once the checks have passed, and on failure
 * put a reason in `error` that quotes the offending value through Describe. Numeric arrays go
 * through ReadFloats into a local buffer, then per element through ReadFloat and ReadDouble, so
 * the finite and range checks sit in one place. The writers build their arrays from WriteFloat,
 * which chooses doubles that ReadFloat turns back into the same float. The functions share no
 * state.
 */
#include "platform/content/json_values.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tess::json_values {

namespace {

// The constant false result lets a reader store the reason and give up in a single return
// statement.
bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// Builds messages such as: expected true or false, got 3.
bool Expected(std::string& error, const char* what, const nlohmann::json& got) {
    return Fail(error, std::string("expected ") + what + ", got " + Describe(got));
}

// Reads `count` finite floats from an array of exactly that length.
bool ReadFloats(const nlohmann::json& json, std::size_t count, float* out, const char* what,
                std::string& error) {
    // A wrong length is reported with the whole expected shape. A bad element gets its index in
    // front instead, as in "element 1: expected a number, got null". Elements before the bad one
    // are already written to `out` by then, so callers pass a scratch array and copy it only on
    // success.
    if (!json.is_array() || json.size() != count) return Expected(error, what, json);
    for (std::size_t i = 0; i < count; ++i) {
        if (!ReadFloat(json[i], out[i], error)) {
            error = "element " + std::to_string(i) + ": " + error;
            return false;
        }
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadHexColor(const std::string& text, Color& out, std::string& error) {
    // The length is tested before text[0] is read, so an empty string is rejected without being
    // indexed.
    const bool shape = text.size() == 7 || text.size() == 9;
    if (!shape || text[0] != '#') {
        return Fail(error, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + text + "\"");
    }
    // Alpha starts at 1, so the six-digit form comes out opaque. With "#ff8000" the loop runs
    // three times: ff gives 255/255 = 1, 80 gives 128/255 = about 0.502 and 00 gives 0, while
    // channels[3] keeps its 1.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]);
        const int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return Fail(error, "bad hex digit in colour \"" + text + "\"");
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

// Numbers and booleans are shown as written in JSON, strings in quotes and cut after 40 bytes, and
// containers only by kind, which keeps error messages on one short line.
std::string Describe(const nlohmann::json& json) {
    switch (json.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return json.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return json.dump();
        case nlohmann::json::value_t::string: {
            const auto& text = json.get_ref<const std::string&>();
            return "\"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"";
        }
        case nlohmann::json::value_t::array:
            return "an array of " + std::to_string(json.size());
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

bool ReadBool(const nlohmann::json& json, bool& out, std::string& error) {
    if (!json.is_boolean()) return Expected(error, "true or false", json);
    out = json.get<bool>();
    return true;
}

bool ReadInt(const nlohmann::json& json, int& out, std::string& error) {
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    if (json.is_number_integer() || json.is_number_unsigned()) {
        // is_number_integer is also true for unsigned values, so the unsigned case has to be split
        // off first. Read as int64, a value above the signed 64-bit range would wrap to a negative
        // number and could pass the range check.
        if (json.is_number_unsigned()) {
            const auto v = json.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(kMax))
                return Expected(error, "a 32-bit integer", json);
            out = static_cast<int>(v);
            return true;
        }
        const auto v = json.get<std::int64_t>();
        if (v < static_cast<std::int64_t>(kMin) || v > static_cast<std::int64_t>(kMax)) {
            return Expected(error, "a 32-bit integer", json);
        }
        out = static_cast<int>(v);
        return true;
    }
    // Tools sometimes write whole numbers as 3.0; anything with a fraction is a mistake.
    if (json.is_number_float()) {
        const double v = json.get<double>();
        // 3.0 is accepted as 3 and 3.5 is refused. NaN fails the trunc comparison and infinity the
        // range test, so the cast only sees values an int can hold.
        if (std::trunc(v) == v && v >= kMin && v <= kMax) {
            out = static_cast<int>(v);
            return true;
        }
    }
    return Expected(error, "an integer", json);
}

bool ReadDouble(const nlohmann::json& json, double& out, std::string& error) {
    if (!json.is_number()) return Expected(error, "a number", json);
    // Integers are accepted too; above 2^53 they may be rounded to the nearest double.
    const double v = json.get<double>();
    if (!std::isfinite(v)) return Expected(error, "a finite number", json);
    out = v;
    return true;
}

bool ReadFloat(const nlohmann::json& json, float& out, std::string& error) {
    double v = 0.0;
    if (!ReadDouble(json, v, error)) return false;
    // Doubles just above the largest float still round to it (its shortest text does).
    constexpr double kMax = std::numeric_limits<float>::max();
    constexpr double kRoundsToMax = 3.4028235677973366e38;
    // The limit is the midpoint between the largest float and 2^128, from which rounding would
    // give infinity. 3.4028235e38, the text WriteFloat uses for the largest float, lies above kMax
    // as a double but below this limit, so it is accepted and becomes kMax with its sign kept.
    if (std::abs(v) >= kRoundsToMax) return Expected(error, "a number in float range", json);
    out = std::abs(v) > kMax
              ? std::copysign(std::numeric_limits<float>::max(), static_cast<float>(v))
              : static_cast<float>(v);
    return true;
}

bool ReadString(const nlohmann::json& json, std::string& out, std::string& error) {
    if (!json.is_string()) return Expected(error, "a string", json);
    out = json.get<std::string>();
    return true;
}

bool ReadVector3(const nlohmann::json& json, Vector3& out, std::string& error) {
    float v[3];
    if (!ReadFloats(json, 3, v, "[x, y, z]", error)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool ReadVector2(const nlohmann::json& json, Vector2& out, std::string& error) {
    float v[2];
    if (!ReadFloats(json, 2, v, "[x, y]", error)) return false;
    out = {v[0], v[1]};
    return true;
}

bool ReadQuaternion(const nlohmann::json& json, Quaternion& out, std::string& error) {
    // The array length alone selects the form: three numbers are Euler degrees, four are
    // quaternion components. Other lengths fall through to the second ReadFloats, whose message
    // names both forms.
    if (json.is_array() && json.size() == 3) {
        float e[3];
        if (!ReadFloats(json, 3, e, "[x, y, z] Euler degrees", error)) return false;
        out = Quaternion::Euler(e[0], e[1], e[2]);
        return true;
    }
    float q[4];
    if (!ReadFloats(json, 4, q, "[x, y, z] Euler degrees or a quaternion [x, y, z, w]", error)) {
        return false;
    }
    // The squares are summed in double because large float components would overflow to infinity
    // in float.
    const double length = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] +
                                    double(q[2]) * q[2] + double(q[3]) * q[3]);
    if (length < 1e-6) return Fail(error, "quaternion of zero length");
    const Quaternion read{q[0], q[1], q[2], q[3]};
    // Unit quaternions as written are kept bit for bit, so a write and read give the same value.
    out = std::abs(length - 1.0) < 1e-6 ? read : read.Normalized();
    return true;
}

bool ReadColor(const nlohmann::json& json, Color& out, std::string& error) {
    if (json.is_string()) return ReadHexColor(json.get<std::string>(), out, error);
    // Array channels are taken as given, with no scaling by 255 and no clamp to 0..1.
    if (json.is_array() && json.size() == 3) {
        float c[3];
        if (!ReadFloats(json, 3, c, "[r, g, b]", error)) return false;
        out = {c[0], c[1], c[2], 1.0f};
        return true;
    }
    float c[4];
    if (!ReadFloats(json, 4, c, "a colour [r, g, b, a] or \"#rrggbbaa\"", error)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

nlohmann::json WriteFloat(float value) {
    // JSON has no notation for NaN or infinity, so they become null.
    if (!std::isfinite(value)) return nullptr;
    char buffer[32];
    // to_chars gives the shortest text for the float, and parsing that text as a double yields the
    // value whose own shortest text is the same. A direct cast of 0.1f to double would print all
    // the digits of the float's rounding error.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0.0;
    std::from_chars(buffer, result.ptr, shortest);
    return shortest;
}

nlohmann::json WriteVector3(const Vector3& v) {
    return nlohmann::json::array({WriteFloat(v.x), WriteFloat(v.y), WriteFloat(v.z)});
}

nlohmann::json WriteVector2(const Vector2& v) {
    return nlohmann::json::array({WriteFloat(v.x), WriteFloat(v.y)});
}

nlohmann::json WriteQuaternion(const Quaternion& q) {
    return nlohmann::json::array(
        {WriteFloat(q.x), WriteFloat(q.y), WriteFloat(q.z), WriteFloat(q.w)});
}

nlohmann::json WriteColor(const Color& c) {
    return nlohmann::json::array(
        {WriteFloat(c.r), WriteFloat(c.g), WriteFloat(c.b), WriteFloat(c.a)});
}

}  // namespace tess::json_values
