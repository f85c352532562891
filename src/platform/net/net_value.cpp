/*
 * Names the kinds of NetValue and tests whether a value is free of NaN and infinity.
 */
#include "platform/net/net_value.h"

#include <cmath>

namespace tess {

std::string_view NetValueTypeName(NetValueType type) {
    switch (type) {
        case NetValueType::None:
            return "none";
        case NetValueType::Bool:
            return "bool";
        case NetValueType::Int:
            return "int";
        case NetValueType::Float:
            return "float";
        case NetValueType::Vector3:
            return "vector3";
        case NetValueType::Quaternion:
            return "quaternion";
        case NetValueType::String:
            return "string";
    }
    // A variant left valueless by an exception has index -1, which TypeOf narrows to 255 and which
    // ends here.
    return "?";
}

// Only the three alternatives built from floats can fail; none, bool, int and string pass.
bool IsFiniteValue(const NetValue& value) {
    if (const auto* f = std::get_if<float>(&value)) return std::isfinite(*f);
    if (const auto* v = std::get_if<Vector3>(&value)) return v->IsFinite();
    if (const auto* q = std::get_if<Quaternion>(&value)) return q->IsFinite();
    return true;
}

}  // namespace tess
