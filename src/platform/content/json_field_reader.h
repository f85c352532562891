#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fields.h"

namespace tess {

// Reads designer-set values from one JSON object through a VisitFields declaration, so no
// behaviour hand-writes its own parsing. The first problem stops the read and is kept as
// one message naming the field ("field \"Seats[1].Name\": expected a string, got 3").
//
// Content loads run two passes over each component: Values fills everything but the
// references and checks every key; References, run once the whole object tree exists,
// points each reference field at its target through the resolver.
class JsonFieldReader final : public FieldVisitor {
public:
    enum class Pass { Values, References };
    // Points `slot` at what the JSON value (a path string or null) names; returns "" or the
    // reason it could not.
    using Resolver = std::function<std::string(const nlohmann::json& value, RefSlot& slot)>;

    struct Options {
        Pass pass = Pass::Values;
        // Records saved by an older or newer build may carry fields this one no longer has.
        bool ignoreUnknownFields = false;
        // Plain records (preferences, catalogues) have no object tree to point into.
        bool allowReferences = true;
        // Keys of the top object that belong to the loader, not to fields ("type").
        std::span<const std::string_view> reservedKeys;
        Resolver resolver;
    };

    JsonFieldReader(const nlohmann::json& object, Options options);

    // Call after VisitFields: reports top-level keys that no field read. False on any error.
    bool Finish();
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    // The values pass met a reference key, so the object needs a references pass.
    bool SawReferences() const { return sawReferences_; }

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
    struct Frame {
        const nlohmann::json* value;
        std::string label;  // field path of this record or list; "" for the top object
        bool list = false;
        std::size_t next = 0;  // next element of a list
        std::vector<const nlohmann::json*> consumed;
    };

    // The JSON value for the field `name` of the current record (or the next list element),
    // or null when the content does not set it.
    const nlohmann::json* Take(std::string_view name);
    std::string LeafLabel(std::string_view name) const;
    void Fail(std::string_view name, const std::string& why);
    bool CheckUnknown(const Frame& frame);
    bool IsReserved(std::string_view key) const;
    template <class T, class Read>
    void ReadLeaf(std::string_view name, T& value, Read read);

    Options options_;
    std::vector<Frame> frames_;
    std::string error_;
    bool failed_ = false;
    bool sawReferences_ = false;
};

}  // namespace tess
