/*
 * Defines the scene object that owns its components, together with the templates that search for
 * components on one object, down through its children or up through its parents. The searches
 * build on GetComponent and GetComponents, which pass over destroyed and destroy-pending
 * components. Component's own lookups forward to the owner, and reference fields are filled
 * through the same search. The template bodies stand after the class because they need its
 * complete type.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/transform.h"

namespace tess {

class Scene;

// A named thing in a scene: a transform plus components. Created and destroyed only
// through the engine context, which owns it via its scene.
class GameObject final : public EngineObject {
public:
    // Also creates and attaches the transform, so GetTransform works from construction on.
    GameObject(EngineContext& context, Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    void SetLayerRecursively(int layer);

    // The object's own switch, which can be true while an inactive ancestor keeps
    // ActiveInHierarchy false.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& GetTransform() const { return *transform_; }
    Scene& GetScene() const { return *scene_; }
    EngineContext& Context() const { return *context_; }

    // Builds the T and passes it to the overload below, which takes ownership. The cast back needs
    // no check because the component was just created as a T.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component& AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // The raw list, including components that are destroyed or pending and that GetComponent would
    // skip. Adding or erasing a component while iterating over it invalidates the iterators.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    bool DestroyPending() const { return destroyPending_; }

private:
    friend class EngineContext;
    friend class Transform;
    friend class Scene;

    void OnParentChanged();
    void RefreshActiveInHierarchy();
    // Makes handles to this object read null and IsAlive return false, while the object itself
    // stays in memory.
    void MarkDestroyed() { ExpireHandles(); }
    // Removes one component for good (after its destroy callbacks ran).
    void EraseComponent(const Component* component);

    EngineContext* context_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    // SetLayer keeps this within 0 to 31.
    int layer_ = 0;
    bool activeSelf_ = true;
    // Cached result of activeSelf_ combined with the parent's flag; RefreshActiveInHierarchy
    // brings it up to date.
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    // Set while the context runs this object's destroy callbacks and removes it.
    bool destroying_ = false;
    // Set while a template is being built: no callbacks until the whole tree exists.
    bool constructing_ = false;
    // Points at the transform owned by components_, its first entry from construction. Erasing
    // that entry would leave this pointer dangling.
    Transform* transform_ = nullptr;
    // Kept in the order of adding, which decides which of several matching components GetComponent
    // returns.
    std::vector<std::unique_ptr<Component>> components_;
};

namespace detail {
// The component as a T, or null. A final class is told by its exact type, which costs a
// comparison where a dynamic_cast walks the class hierarchy; scene-wide searches do this
// for every component.
template <class T>
T* ComponentAs(Component* component) {
    // The component must not be null: typeid throws on a dereferenced null pointer, whereas
    // dynamic_cast would return null.
    if constexpr (std::is_final_v<T>) {
        return typeid(*component) == typeid(T) ? static_cast<T*>(component) : nullptr;
    } else {
        return dynamic_cast<T*>(component);
    }
}
}  // namespace detail

// Returns the first match in the order of adding, or null.
template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->IsAlive() && !c->DestroyPending()) {
            if (auto* typed = detail::ComponentAs<T>(c.get())) return typed;
        }
    }
    return nullptr;
}

// Appends to the list without clearing it, which lets GetComponentsInChildren gather a whole tree
// into one vector.
template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
        if (c->IsAlive() && !c->DestroyPending()) {
            if (auto* typed = detail::ComponentAs<T>(c.get())) out.push_back(typed);
        }
    }
}

// Searches depth first: this object, then each child's whole subtree in turn. If child A has a
// grandchild with a match and its sibling B has one directly, A's grandchild wins.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (const Transform* child : transform_->Children()) {
        if (T* found = child->Object().GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    // An inactive object ends the walk for its whole subtree, since nothing below it can be active
    // in the hierarchy.
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (const Transform* child : transform_->Children()) {
        child->Object().GetComponentsInChildren(out, includeInactive);
    }
}

template <class T>
T* GameObject::GetComponentInParent() const {
    // Starts at this object's own transform, so a component here wins over one on an ancestor.
    // Unlike the downward searches, it ignores whether objects are active.
    for (const Transform* t = transform_; t; t = t->Parent()) {
        if (T* found = t->Object().GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    // Uses owner_ unchecked, so the component must be attached to an object first.
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

template <class T>
bool detail::TypedRefSlot<T>::Assign(GameObject* target) {
    // A null target clears the reference and counts as success, so false is left to mean a missing
    // component.
    if (!target) {
        ref_ = nullptr;
        return true;
    }
    // GameObject is not a Component, so GetComponent could not be compiled for it; the choice has
    // to be made at compile time.
    if constexpr (std::is_same_v<T, GameObject>) {
        ref_ = target;
        return true;
    } else if constexpr (std::is_same_v<T, Transform>) {
        ref_ = &target->GetTransform();
        return true;
    } else {
        T* component = target->GetComponent<T>();
        // Assigned even when nothing was found, so a failed call leaves the reference null instead
        // of keeping its earlier target.
        ref_ = component;
        return component != nullptr;
    }
}

}  // namespace tess
