/*
 * Turns a live object and everything below it into JSON by recursion: one call writes an object's
 * own settings, then its components, then its children. At object level, keys other than the name
 * are written only when they hold something that differs from the default, and empty arrays are
 * dropped.
 */
#include "platform/content/object_tree_writer.h"

#include <string>

#include "platform/content/json_field_writer.h"
#include "platform/content/json_values.h"
#include "platform/core/layers.h"

namespace tess {

namespace {

// Takes a mutable component because VisitFields is not const: the visit that lets the loader fill
// fields is used here to read them.
nlohmann::json WriteComponent(Component& component, std::string_view type) {
    JsonFieldWriter writer;
    component.VisitFields(writer);
    nlohmann::json fields = writer.Take();
    nlohmann::json entry = nlohmann::json::object();
    entry["type"] = std::string(type);
    // Plain components have no enabled flag; for them the cast gives null and no key is written.
    if (const auto* behaviour = dynamic_cast<const Behaviour*>(&component);
        behaviour && !behaviour->Enabled()) {
        entry["enabled"] = false;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it)
        entry[it.key()] = std::move(it.value());
    return entry;
}

}  // namespace

nlohmann::json WriteObjectTree(const GameObject& object, const ComponentRegistry& registry) {
    nlohmann::json out = nlohmann::json::object();
    out["name"] = object.Name();
    if (object.Tag() != "Untagged") out["tag"] = object.Tag();
    // Layers are written by name, so layer 0 and a layer without a name both produce no key.
    if (object.Layer() != 0 && !LayerToName(object.Layer()).empty()) {
        out["layer"] = std::string(LayerToName(object.Layer()));
    }
    if (!object.ActiveSelf()) out["active"] = false;
    const Transform& transform = object.GetTransform();
    if (transform.LocalPosition() != Vector3::Zero()) {
        out["position"] = json_values::WriteVector3(transform.LocalPosition());
    }
    if (transform.LocalRotation() != Quaternion::Identity()) {
        out["rotation"] = json_values::WriteQuaternion(transform.LocalRotation());
    }
    if (transform.LocalScale() != Vector3::One()) {
        out["scale"] = json_values::WriteVector3(transform.LocalScale());
    }
    nlohmann::json components = nlohmann::json::array();
    for (const auto& component : object.Components()) {
        if (!component->IsAlive() || component->DestroyPending()) continue;
        // NameOf matches the exact runtime type: a class derived from a registered kind has no
        // name unless it was registered itself.
        const std::string_view type = registry.NameOf(*component);
        if (type.empty()) continue;
        components.push_back(WriteComponent(*component, type));
    }
    if (!components.empty()) out["components"] = std::move(components);
    nlohmann::json children = nlohmann::json::array();
    for (const Transform* child : transform.Children()) {
        children.push_back(WriteObjectTree(child->Object(), registry));
    }
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

}  // namespace tess
