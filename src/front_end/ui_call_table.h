#pragma once

#include <span>
#include <string_view>
#include <variant>

#include "platform/core/format.h"

namespace tess {

// One call that a widget may make by name on a behaviour (its "onClick" entry in content):
// a method taking nothing, the call's text argument, or a whole number written as it.
template <class T>
struct UiCallEntry {
    using Plain = void (T::*)();
    using WithText = void (T::*)(std::string_view);
    using WithNumber = void (T::*)(int);

    std::string_view method;
    std::variant<Plain, WithText, WithNumber> handler;
};

// Runs the entry named `method`; false (the call stays unanswered) for an unknown name or a
// number argument that is not a whole number.
template <class T>
bool RunUiCall(T& self, std::span<const UiCallEntry<T>> table, std::string_view method,
               std::string_view argument) {
    for (const UiCallEntry<T>& entry : table) {
        if (entry.method != method) continue;
        if (const auto* plain = std::get_if<typename UiCallEntry<T>::Plain>(&entry.handler)) {
            (self.**plain)();
        } else if (const auto* text =
                       std::get_if<typename UiCallEntry<T>::WithText>(&entry.handler)) {
            (self.**text)(argument);
        } else {
            int number = 0;
            if (!ParseInt(argument, number)) return false;
            (self.*std::get<typename UiCallEntry<T>::WithNumber>(entry.handler))(number);
        }
        return true;
    }
    return false;
}

}  // namespace tess
