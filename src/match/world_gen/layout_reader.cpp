/*
 * Reads typed values out of one JSON object and checks each against the type and range the caller
 * expects. A lookup goes through Raw; an absent key yields the default silently, while a wrong
 * value adds a message with its path to the error list and then yields a fallback. Callers can
 * therefore read a whole layout without stopping and look at the list once at the end. Nested
 * readers extend the path and share that list. Readers hold references to the JSON and the list,
 * so both must outlive them.
 */
#include "match/world_gen/layout_reader.h"

#include <cmath>
#include <limits>

#include "platform/core/layers.h"

namespace tess {
namespace {

// Static because a reader keeps a reference to its node: Child hands this object out, and a
// temporary would be gone by the time the reader is used.
const nlohmann::json& EmptyObject() {
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}

std::string Describe(float v) {
    // std::to_string writes six decimals, so 2.500000 becomes "2.5". For 100.000000 the zeros go
    // only as far as the point, which is then removed too, leaving "100".
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// A JSON number as a float; false for one no float holds (converting it would be undefined).
bool AsFloat(const nlohmann::json& v, float& out) {
    // Read as a double first, so that 1e39, a valid double beyond the range of float, is caught
    // before the cast.
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace

LayoutReader::LayoutReader(const nlohmann::json& node, std::string path,
                           std::vector<std::string>& errors)
    : node_(node), path_(std::move(path)), errors_(errors) {}

bool LayoutReader::Has(std::string_view key) const {
    return Raw(key) != nullptr;
}

void LayoutReader::Error(std::string_view message) const {
    errors_.push_back(path_ + ": " + std::string(message));
}

// With an empty path the key stands alone, without a leading dot.
std::string LayoutReader::At(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

// Null means the key is absent or the node is not an object. A key whose value is JSON null is
// present, so the typed readers report it as a wrong type instead of using the default silently.
const nlohmann::json* LayoutReader::Raw(std::string_view key) const {
    if (!node_.is_object()) return nullptr;
    const auto it = node_.find(key);
    return it == node_.end() ? nullptr : &*it;
}

// Both bounds are allowed values. The default is returned without a range check, so a caller may
// pass one outside [min, max] to recognise an absent key.
float LayoutReader::Number(std::string_view key, float def, float min, float max) const {
    const nlohmann::json* v = Raw(key);
    if (!v) return def;
    if (!v->is_number()) {
        errors_.push_back(At(key) + ": expected a number");
        return def;
    }
    float f = 0;
    if (!AsFloat(*v, f)) {
        // Prints the JSON text itself, as there is no float to describe.
        errors_.push_back(At(key) + ": " + v->dump() + " is outside [" + Describe(min) + ", " +
                          Describe(max) + "]");
        return def;
    }
    if (f < min || f > max) {
        errors_.push_back(At(key) + ": " + Describe(f) + " is outside [" + Describe(min) + ", " +
                          Describe(max) + "]");
        return def;
    }
    return f;
}

// Falls back to `min` on a missing or wrong value, so the caller still works with a number in
// range while the recorded error marks the layout as bad.
float LayoutReader::RequiredNumber(std::string_view key, float min, float max) const {
    if (!Has(key)) {
        errors_.push_back(At(key) + ": missing");
        return min;
    }
    return Number(key, min, min, max);
}

int LayoutReader::Integer(std::string_view key, int def, int min, int max) const {
    const nlohmann::json* v = Raw(key);
    if (!v) return def;
    // A number written with a fraction part is refused even when it is whole, such as 4.0.
    if (!v->is_number_integer()) {
        errors_.push_back(At(key) + ": expected a whole number");
        return def;
    }
    // The range is checked in the wide type before narrowing; otherwise 4294967297 could turn into
    // 1 and pass.
    const auto i = v->get<long long>();
    if (i < min || i > max) {
        errors_.push_back(At(key) + ": " + std::to_string(i) + " is outside [" +
                          std::to_string(min) + ", " + std::to_string(max) + "]");
        return def;
    }
    return static_cast<int>(i);
}

bool LayoutReader::Flag(std::string_view key, bool def) const {
    const nlohmann::json* v = Raw(key);
    if (!v) return def;
    if (!v->is_boolean()) {
        errors_.push_back(At(key) + ": expected true or false");
        return def;
    }
    return v->get<bool>();
}

std::string LayoutReader::Text(std::string_view key, std::string_view def) const {
    const nlohmann::json* v = Raw(key);
    if (!v) return std::string(def);
    if (!v->is_string()) {
        errors_.push_back(At(key) + ": expected a string");
        return std::string(def);
    }
    return v->get<std::string>();
}

// `out` must have room for `maxCount` floats; the size is checked before anything is written. An
// absent key returns false without an error, a malformed array returns false with one. On false,
// `out` may be partly written and `count` is unchanged, so callers must not use them.
bool LayoutReader::ReadFloats(std::string_view key, float* out, std::size_t minCount,
                              std::size_t maxCount, std::size_t& count) const {
    const nlohmann::json* v = Raw(key);
    if (!v) return false;
    const auto fail = [&] {
        errors_.push_back(At(key) + ": expected an array of " + std::to_string(minCount) +
                          (maxCount != minCount ? " to " + std::to_string(maxCount) : "") +
                          " numbers");
        return false;
    };
    if (!v->is_array() || v->size() < minCount || v->size() > maxCount) return fail();
    for (std::size_t i = 0; i < v->size(); ++i) {
        if (!(*v)[i].is_number() || !AsFloat((*v)[i], out[i])) return fail();
    }
    count = v->size();
    return true;
}

Vector3 LayoutReader::Vec3(std::string_view key, const Vector3& def, bool allowXZ) const {
    float f[3];
    std::size_t n = 0;
    if (!ReadFloats(key, f, allowXZ ? 2 : 3, 3, n)) return def;
    // With [5, 7] and a default y of 0 the result is (5, 0, 7).
    return n == 2 ? Vector3{f[0], def.y, f[1]} : Vector3{f[0], f[1], f[2]};
}

Vector2 LayoutReader::Vec2(std::string_view key, const Vector2& def) const {
    float f[2];
    std::size_t n = 0;
    if (!ReadFloats(key, f, 2, 2, n)) return def;
    return {f[0], f[1]};
}

// The default passes through the same check, so it must be positive too, or an absent key is
// reported as an error.
Vector3 LayoutReader::Size3(std::string_view key, const Vector3& def) const {
    const Vector3 s = Vec3(key, def);
    if (s.x <= 0 || s.y <= 0 || s.z <= 0) {
        errors_.push_back(At(key) + ": every size must be positive");
        return def;
    }
    return s;
}

Vector2 LayoutReader::Size2(std::string_view key, const Vector2& def) const {
    const Vector2 s = Vec2(key, def);
    if (s.x <= 0 || s.y <= 0) {
        errors_.push_back(At(key) + ": every size must be positive");
        return def;
    }
    return s;
}

Color LayoutReader::Colour(std::string_view key, const Color& def) const {
    // Alpha starts at 1, so a colour given with three components is opaque.
    float f[4] = {0, 0, 0, 1};
    std::size_t n = 0;
    if (!ReadFloats(key, f, 3, 4, n)) return def;
    for (std::size_t i = 0; i < n; ++i) {
        if (f[i] < 0 || f[i] > 1) {
            errors_.push_back(At(key) + ": colour components must lie in [0, 1]");
            return def;
        }
    }
    return {f[0], f[1], f[2], f[3]};
}

std::vector<Color> LayoutReader::Colours(std::string_view key,
                                         const std::vector<Color>& def) const {
    const nlohmann::json* v = Raw(key);
    if (!v) return def;
    if (!v->is_array() || v->empty()) {
        errors_.push_back(At(key) + ": expected a non-empty array of colours");
        return def;
    }
    std::vector<Color> out;
    for (std::size_t i = 0; i < v->size(); ++i) {
        // Wrapping the entry in a one-key object lets Colour do the checks. The wrapper must
        // outlive `item`, which refers to it. A bad entry is reported and replaced by a default
        // colour, so the list keeps its length.
        nlohmann::json wrapper = {{"c", (*v)[i]}};
        LayoutReader item(wrapper, At(key) + "[" + std::to_string(i) + "]", errors_);
        out.push_back(item.Colour("c", Color{}));
    }
    return out;
}

int LayoutReader::Layer(std::string_view key, int def) const {
    if (!Has(key)) return def;
    const std::string name = Text(key, "");
    const int index = NameToLayer(name);
    if (index < 0) {
        errors_.push_back(At(key) + ": unknown layer \"" + name + "\"");
        return def;
    }
    return index;
}

// An absent or wrongly typed child reads as an empty object, so optional reads on it give their
// defaults. Use Has first where absence must be told apart.
LayoutReader LayoutReader::Child(std::string_view key) const {
    const nlohmann::json* v = Raw(key);
    if (v && !v->is_object()) {
        errors_.push_back(At(key) + ": expected an object");
        v = nullptr;
    }
    return LayoutReader(v ? *v : EmptyObject(), At(key), errors_);
}

std::vector<LayoutReader> LayoutReader::Items(std::string_view key) const {
    std::vector<LayoutReader> out;
    const nlohmann::json* v = Raw(key);
    if (!v) return out;
    if (!v->is_array()) {
        errors_.push_back(At(key) + ": expected an array");
        return out;
    }
    for (std::size_t i = 0; i < v->size(); ++i) {
        // Uses the index in the JSON array, which can differ from the index in the result because
        // entries that are not objects are skipped.
        const std::string where = At(key) + "[" + std::to_string(i) + "]";
        if (!(*v)[i].is_object()) {
            errors_.push_back(where + ": expected an object");
            continue;
        }
        out.emplace_back((*v)[i], where, errors_);
    }
    return out;
}

}  // namespace tess
