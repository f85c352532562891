#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace tess {

// Typed, checked access to one object of a world layout. Layouts are content that a
// designer edits by hand, so a wrong type or an out-of-range number is reported with
// its place ("features[3].size") instead of throwing; the reader then returns the default.
class LayoutReader {
public:
    LayoutReader(const nlohmann::json& node, std::string path, std::vector<std::string>& errors);

    bool IsObject() const { return node_.is_object(); }
    bool Has(std::string_view key) const;
    const std::string& Path() const { return path_; }
    void Error(std::string_view message) const;

    float Number(std::string_view key, float def, float min, float max) const;
    float RequiredNumber(std::string_view key, float min, float max) const;
    int Integer(std::string_view key, int def, int min, int max) const;
    bool Flag(std::string_view key, bool def) const;
    std::string Text(std::string_view key, std::string_view def) const;
    // [x, y, z]; with `allowXZ`, also [x, z] with y = `def.y`.
    Vector3 Vec3(std::string_view key, const Vector3& def, bool allowXZ = false) const;
    Vector2 Vec2(std::string_view key, const Vector2& def) const;
    // A size: every component must be positive.
    Vector3 Size3(std::string_view key, const Vector3& def) const;
    Vector2 Size2(std::string_view key, const Vector2& def) const;
    // [r, g, b] or [r, g, b, a], each 0..1.
    Color Colour(std::string_view key, const Color& def) const;
    // A list of colours; `def` when absent.
    std::vector<Color> Colours(std::string_view key, const std::vector<Color>& def) const;
    // A layer by name; `def` when absent.
    int Layer(std::string_view key, int def) const;

    // The nested object under `key` (an empty object reader when absent).
    LayoutReader Child(std::string_view key) const;
    // The objects of the array under `key`.
    std::vector<LayoutReader> Items(std::string_view key) const;
    // The raw value, or null when absent.
    const nlohmann::json* Raw(std::string_view key) const;

private:
    std::string At(std::string_view key) const;
    bool ReadFloats(std::string_view key, float* out, std::size_t minCount, std::size_t maxCount,
                    std::size_t& count) const;

    const nlohmann::json& node_;
    std::string path_;
    std::vector<std::string>& errors_;
};

}  // namespace tess
