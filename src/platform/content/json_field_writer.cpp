/*
 * Builds a JSON tree from a field visit, with a stack of pointers to the object or list being
 * filled. Values are added through Put to the container on top; Begin calls add an empty container
 * and push it, and End calls return to its parent. Take hands over the result and resets the
 * writer for another visit.
 */
#include "platform/content/json_field_writer.h"

#include <string>

#include "platform/content/json_values.h"

namespace tess {

JsonFieldWriter::JsonFieldWriter() : root_(nlohmann::json::object()) {
    stack_.push_back(&root_);
}

nlohmann::json JsonFieldWriter::Take() {
    stack_.assign(1, &root_);
    nlohmann::json out = std::move(root_);
    // The move leaves root_ null; a fresh object makes a visit without fields give {} and not
    // null.
    root_ = nlohmann::json::object();
    return out;
}

// The name is ignored inside a list. Appending may move the list's elements, which is harmless to
// stack_ because a list on top has no open child there.
nlohmann::json& JsonFieldWriter::Put(std::string_view name, nlohmann::json value) {
    nlohmann::json& top = *stack_.back();
    if (top.is_array()) {
        top.push_back(std::move(value));
        return top.back();
    }
    nlohmann::json& slot = top[std::string(name)];
    slot = std::move(value);
    return slot;
}

void JsonFieldWriter::Value(std::string_view name, bool& value) {
    Put(name, value);
}
void JsonFieldWriter::Value(std::string_view name, int& value) {
    Put(name, value);
}
void JsonFieldWriter::Value(std::string_view name, float& value) {
    Put(name, json_values::WriteFloat(value));
}
void JsonFieldWriter::Value(std::string_view name, double& value) {
    Put(name, value);
}
void JsonFieldWriter::Value(std::string_view name, std::string& value) {
    Put(name, value);
}
void JsonFieldWriter::Value(std::string_view name, Vector3& value) {
    Put(name, json_values::WriteVector3(value));
}
void JsonFieldWriter::Value(std::string_view name, Vector2& value) {
    Put(name, json_values::WriteVector2(value));
}
void JsonFieldWriter::Value(std::string_view name, Quaternion& value) {
    Put(name, json_values::WriteQuaternion(value));
}
void JsonFieldWriter::Value(std::string_view name, Color& value) {
    Put(name, json_values::WriteColor(value));
}

void JsonFieldWriter::Enum(std::string_view name, int& value, const std::string_view* names,
                           std::size_t count) {
    // A value outside the names is written as its number, which the reader refuses loudly
    // instead of quietly turning it into another value.
    if (value >= 0 && static_cast<std::size_t>(value) < count && !names[value].empty()) {
        Put(name, std::string(names[value]));
    } else {
        Put(name, value);
    }
}

void JsonFieldWriter::Reference(std::string_view, RefSlot&) {}

bool JsonFieldWriter::BeginList(std::string_view name, std::size_t&) {
    // A list without elements is still written as [], so reading it back sets the count to 0 and
    // does not keep a default length.
    stack_.push_back(&Put(name, nlohmann::json::array()));
    return true;
}

void JsonFieldWriter::EndList() {
    if (stack_.size() > 1) stack_.pop_back();
}

bool JsonFieldWriter::BeginRecord(std::string_view name) {
    stack_.push_back(&Put(name, nlohmann::json::object()));
    return true;
}

void JsonFieldWriter::EndRecord() {
    if (stack_.size() > 1) stack_.pop_back();
}

}  // namespace tess
