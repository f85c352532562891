/*
 * Fills the fields of a visited object from one JSON object, keeping a stack of frames for the
 * record or list being read. Field calls get their JSON through Take, which looks up a key in a
 * record or steps to the next element of a list; a missing value leaves the field as it was. Begin
 * calls push a frame and End calls pop it. The first failure sets failed_, after which Take
 * returns null and later fields stay untouched, so Finish has to come last to check the top object
 * and give the result.
 */
#include "platform/content/json_field_reader.h"

#include <algorithm>

#include "platform/content/json_values.h"

namespace tess {

// The frames hold pointers into `object`, so it must outlive the reader. The top frame is pushed
// even for a non-object, which keeps frames_.front() valid.
JsonFieldReader::JsonFieldReader(const nlohmann::json& object, Options options)
    : options_(std::move(options)) {
    frames_.push_back({&object, "", false, 0, {}});
    if (!object.is_object()) {
        failed_ = true;
        error_ = "expected an object of fields, got " + json_values::Describe(object);
    }
}

bool JsonFieldReader::IsReserved(std::string_view key) const {
    return std::find(options_.reservedKeys.begin(), options_.reservedKeys.end(), key) !=
           options_.reservedKeys.end();
}

const nlohmann::json* JsonFieldReader::Take(std::string_view name) {
    if (failed_ || frames_.empty()) return nullptr;
    Frame& top = frames_.back();
    if (top.list) {
        // A references pass keeps the list length of the values passes, which may be
        // longer than this JSON list (a later override lengthened it).
        if (top.next >= top.value->size()) {
            // The cursor still advances: with two JSON elements and a list of three, the third
            // call moves `next` from 2 to 3 and leaves that element alone.
            ++top.next;
            return nullptr;
        }
        return &(*top.value)[top.next++];
    }
    // Reserved keys count only at the top, so a nested record may have a field of its own called
    // "type".
    if (frames_.size() == 1 && IsReserved(name)) return nullptr;
    const auto it = top.value->find(name);
    if (it == top.value->end()) return nullptr;
    // Marked as read by address, even if the value later proves to have the wrong type;
    // CheckUnknown compares these addresses.
    top.consumed.push_back(&*it);
    return &*it;
}

std::string JsonFieldReader::LeafLabel(std::string_view name) const {
    const Frame& top = frames_.back();
    // Take has already moved past the element, hence the minus one: label "Seats" with `next` at 2
    // gives "Seats[1]". A record opened there takes that as its label, so its Name field reads
    // "Seats[1].Name".
    if (top.list) return top.label + "[" + std::to_string(top.next - 1) + "]";
    return top.label.empty() ? std::string(name) : top.label + "." + std::string(name);
}

void JsonFieldReader::Fail(std::string_view name, const std::string& why) {
    if (failed_) return;
    failed_ = true;
    error_ = "field \"" + LeafLabel(name) + "\": " + why;
}

template <class T, class Read>
void JsonFieldReader::ReadLeaf(std::string_view name, T& value, Read read) {
    // Take runs before the pass is checked, so list positions advance in the references pass too.
    const nlohmann::json* json = Take(name);
    if (!json || options_.pass != Pass::Values) return;
    std::string why;
    if (!read(*json, value, why)) Fail(name, why);
}

void JsonFieldReader::Value(std::string_view name, bool& value) {
    ReadLeaf(name, value, json_values::ReadBool);
}
void JsonFieldReader::Value(std::string_view name, int& value) {
    ReadLeaf(name, value, json_values::ReadInt);
}
void JsonFieldReader::Value(std::string_view name, float& value) {
    ReadLeaf(name, value, json_values::ReadFloat);
}
void JsonFieldReader::Value(std::string_view name, double& value) {
    ReadLeaf(name, value, json_values::ReadDouble);
}
void JsonFieldReader::Value(std::string_view name, std::string& value) {
    ReadLeaf(name, value, json_values::ReadString);
}
void JsonFieldReader::Value(std::string_view name, Vector3& value) {
    ReadLeaf(name, value, json_values::ReadVector3);
}
void JsonFieldReader::Value(std::string_view name, Vector2& value) {
    ReadLeaf(name, value, json_values::ReadVector2);
}
void JsonFieldReader::Value(std::string_view name, Quaternion& value) {
    ReadLeaf(name, value, json_values::ReadQuaternion);
}
void JsonFieldReader::Value(std::string_view name, Color& value) {
    ReadLeaf(name, value, json_values::ReadColor);
}

void JsonFieldReader::Enum(std::string_view name, int& value, const std::string_view* names,
                           std::size_t count) {
    const nlohmann::json* json = Take(name);
    if (!json || options_.pass != Pass::Values) return;
    std::string choices;
    for (std::size_t i = 0; i < count; ++i) {
        // Empty names are gaps in the enum: they can't be chosen but still hold their index. With
        // names "A", "", "C", the text "C" stores 2 and the choices read "A, C".
        if (names[i].empty()) continue;
        if (json->is_string() && json->get_ref<const std::string&>() == names[i]) {
            value = static_cast<int>(i);
            return;
        }
        choices += (choices.empty() ? "" : ", ") + std::string(names[i]);
    }
    if (!json->is_string()) {
        Fail(name, "expected a value name (" + choices + "), got " + json_values::Describe(*json));
    } else {
        Fail(name, "unknown value " + json_values::Describe(*json) + " (expected one of " +
                       choices + ")");
    }
}

void JsonFieldReader::Reference(std::string_view name, RefSlot& slot) {
    const nlohmann::json* json = Take(name);
    if (!json) return;
    if (!options_.allowReferences) {
        Fail(name, "a plain record cannot hold a reference");
        return;
    }
    // Checked in both passes, so a reference of the wrong type already fails in the values pass,
    // before any resolver runs.
    if (!json->is_null() && !json->is_string()) {
        Fail(name, "expected a path string or null, got " + json_values::Describe(*json));
        return;
    }
    if (options_.pass == Pass::Values) {
        sawReferences_ = true;
        return;
    }
    if (!options_.resolver) return;
    const std::string why = options_.resolver(*json, slot);
    if (!why.empty()) Fail(name, why);
}

// On false no frame was pushed and `count` is unchanged, so a matching EndList would close the
// enclosing frame instead.
bool JsonFieldReader::BeginList(std::string_view name, std::size_t& count) {
    const nlohmann::json* json = Take(name);
    if (!json) return false;
    if (!json->is_array()) {
        Fail(name, "expected a list, got " + json_values::Describe(*json));
        return false;
    }
    // Only the values pass sets the length; see Take for the references pass.
    if (options_.pass == Pass::Values) count = json->size();
    frames_.push_back({json, LeafLabel(name), true, 0, {}});
    return true;
}

void JsonFieldReader::EndList() {
    if (frames_.size() > 1) frames_.pop_back();
}

bool JsonFieldReader::BeginRecord(std::string_view name) {
    const nlohmann::json* json = Take(name);
    if (!json) return false;
    if (!json->is_object()) {
        Fail(name, "expected an object, got " + json_values::Describe(*json));
        return false;
    }
    frames_.push_back({json, LeafLabel(name), false, 0, {}});
    return true;
}

void JsonFieldReader::EndRecord() {
    if (frames_.size() <= 1) return;
    // After a failure Take stops marking keys, so this check would report valid fields as unknown
    // and replace the first error.
    if (!failed_) CheckUnknown(frames_.back());
    frames_.pop_back();
}

bool JsonFieldReader::CheckUnknown(const Frame& frame) {
    if (options_.pass != Pass::Values || options_.ignoreUnknownFields) return true;
    // The top frame is recognised by its address, since an empty label alone would not tell it
    // from a nested record with an empty name.
    const bool top = &frame == &frames_.front();
    for (auto it = frame.value->begin(); it != frame.value->end(); ++it) {
        if (top && IsReserved(it.key())) continue;
        const bool read =
            std::find(frame.consumed.begin(), frame.consumed.end(), &*it) != frame.consumed.end();
        if (read) continue;
        failed_ = true;
        error_ =
            "unknown field \"" + (frame.label.empty() ? "" : frame.label + ".") + it.key() + "\"";
        return false;
    }
    return true;
}

bool JsonFieldReader::Finish() {
    if (failed_) return false;
    return CheckUnknown(frames_.front());
}

}  // namespace tess
