#pragma once

#include <concepts>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/content/json_field_reader.h"
#include "platform/content/json_field_writer.h"
#include "platform/core/fields.h"

namespace tess {

// Plain records (anything with VisitFields) to and from JSON through the same field
// declaration the content loader uses: records kept as JSON strings in the preference
// store, and catalogue files that list records.

struct RecordReadOptions {
    // For records saved by another build; content files keep the strict default.
    bool ignoreUnknownFields = false;
};

// Parses JSON text; false with "malformed JSON: parse error at line L, column C: ..." on
// error, or for a number no double holds (1e400) 'field "a.b[2]": number 1e400 is out of
// range (line L, column C)'. Never throws.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

template <VisitableRecord R>
nlohmann::json ToJson(R& record) {
    JsonFieldWriter writer;
    record.VisitFields(writer);
    return writer.Take();
}

// VisitFields is not const, so a const record is written from a copy.
template <VisitableRecord R>
requires std::copy_constructible<R> nlohmann::json ToJson(const R& record) {
    R copy(record);
    return ToJson(copy);
}

template <class R>
std::string ToJsonText(R&& record) {
    return ToJson(std::forward<R>(record)).dump();
}

// Reads a record; on failure the record keeps its previous values (when it can be copied)
// and `error` names the field.
template <VisitableRecord R>
bool FromJson(R& record, const nlohmann::json& json, std::string& error,
              RecordReadOptions options = {}) {
    JsonFieldReader::Options readerOptions;
    readerOptions.ignoreUnknownFields = options.ignoreUnknownFields;
    readerOptions.allowReferences = false;
    JsonFieldReader reader(json, std::move(readerOptions));
    if constexpr (std::is_copy_constructible_v<R> && std::is_move_assignable_v<R>) {
        R staged(record);
        if (!reader.Failed()) staged.VisitFields(reader);
        if (!reader.Finish()) {
            error = reader.Error();
            return false;
        }
        record = std::move(staged);
        return true;
    } else {
        if (!reader.Failed()) record.VisitFields(reader);
        if (!reader.Finish()) {
            error = reader.Error();
            return false;
        }
        return true;
    }
}

template <VisitableRecord R>
bool FromJsonText(R& record, std::string_view text, std::string& error,
                  RecordReadOptions options = {}) {
    nlohmann::json json;
    return ParseJsonText(text, json, error) && FromJson(record, json, error, options);
}

// A catalogue is a JSON list of records; each entry starts from a default record.
template <VisitableRecord R>
requires std::default_initializable<R>
bool ReadCatalogue(const nlohmann::json& list, std::vector<R>& out, std::string& error) {
    if (!list.is_array()) {
        error = "expected a list of entries";
        return false;
    }
    std::vector<R> entries;
    entries.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        R entry{};
        if (!FromJson(entry, list[i], error)) {
            error = "entry " + std::to_string(i) + ": " + error;
            return false;
        }
        entries.push_back(std::move(entry));
    }
    out = std::move(entries);
    return true;
}

}  // namespace tess
