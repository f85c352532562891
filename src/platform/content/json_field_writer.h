#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "platform/core/fields.h"

namespace tess {

// Writes the fields of a behaviour or record into a JSON object, in the same format the
// reader takes, through the one VisitFields declaration. References are left out (a slot
// can be pointed at an object but not asked where it points), so a list of references is
// written empty.
class JsonFieldWriter final : public FieldVisitor {
public:
    JsonFieldWriter();

    // The object written so far; call once the visit is over.
    nlohmann::json Take();

    void Value(std::string_view name, bool& value) override;
    void Value(std::string_view name, int& value) override;
    void Value(std::string_view name, float& value) override;
    void Value(std::string_view name, double& value) override;
    void Value(std::string_view name, std::string& value) override;
    void Value(std::string_view name, Vector3& value) override;
    void Value(std::string_view name, Vector2& value) override;
    void Value(std::string_view name, Quaternion& value) override;
    void Value(std::string_view name, Color& value) override;
    void Enum(std::string_view name, int& value, const std::string_view* names,
              std::size_t count) override;
    void Reference(std::string_view name, RefSlot& slot) override;
    bool BeginList(std::string_view name, std::size_t& count) override;
    void EndList() override;
    bool BeginRecord(std::string_view name) override;
    void EndRecord() override;

private:
    // Adds a value under `name` of the current object, or appends it to the current list.
    nlohmann::json& Put(std::string_view name, nlohmann::json value);

    nlohmann::json root_;
    std::vector<nlohmann::json*> stack_;
};

}  // namespace tess
