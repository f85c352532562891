#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/math.h"

namespace tess {

// Conversions between content JSON and the engine's value types, shared by the field
// reader, the field writer and the object tree loader. Readers return false with a short
// reason ("expected a number, got string") and leave the value untouched.
namespace json_values {

bool ReadBool(const nlohmann::json& json, bool& out, std::string& error);
bool ReadInt(const nlohmann::json& json, int& out, std::string& error);
bool ReadFloat(const nlohmann::json& json, float& out, std::string& error);
bool ReadDouble(const nlohmann::json& json, double& out, std::string& error);
bool ReadString(const nlohmann::json& json, std::string& out, std::string& error);
// [x, y, z]
bool ReadVector3(const nlohmann::json& json, Vector3& out, std::string& error);
// [x, y]
bool ReadVector2(const nlohmann::json& json, Vector2& out, std::string& error);
// [x, y, z] Euler degrees or [x, y, z, w]; the result is normalised.
bool ReadQuaternion(const nlohmann::json& json, Quaternion& out, std::string& error);
// [r, g, b, a], [r, g, b] (opaque), "#rrggbbaa" or "#rrggbb".
bool ReadColor(const nlohmann::json& json, Color& out, std::string& error);

// Floats are written as the shortest decimal that reads back to the same float, so files
// say 0.1 rather than 0.10000000149011612.
nlohmann::json WriteFloat(float value);
nlohmann::json WriteVector3(const Vector3& value);
nlohmann::json WriteVector2(const Vector2& value);
// Always the four components, so that a round trip is exact.
nlohmann::json WriteQuaternion(const Quaternion& value);
nlohmann::json WriteColor(const Color& value);

// "a string", "an array": for messages.
std::string Describe(const nlohmann::json& json);

}  // namespace json_values
}  // namespace tess
