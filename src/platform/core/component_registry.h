#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/core/component.h"

namespace tess {

// Component kinds by the names content files use ("BoxCollider", "GameManager").
// Each subsystem registers its kinds once when the engine context is built.
class ComponentRegistry {
public:
    template <class T>
    void Register(std::string name) {
        names_[std::type_index(typeid(T))] = name;
        factories_[std::move(name)] = [] { return std::unique_ptr<Component>(new T()); };
    }

    // Empty for an unknown name.
    std::unique_ptr<Component> Create(std::string_view name) const {
        const auto it = factories_.find(name);
        return it == factories_.end() ? nullptr : it->second();
    }
    bool Has(std::string_view name) const { return factories_.find(name) != factories_.end(); }
    // The registered name of a component's kind, or "" when it was never registered.
    std::string_view NameOf(const Component& component) const {
        const auto it = names_.find(std::type_index(typeid(component)));
        return it == names_.end() ? std::string_view{} : std::string_view(it->second);
    }

private:
    std::map<std::string, std::function<std::unique_ptr<Component>()>, std::less<>> factories_;
    std::unordered_map<std::type_index, std::string> names_;
};

}  // namespace tess
