/*
 * Keeps a game object's layer, active state, components and scene in step, and forwards component
 * and behaviour calls to the owning object or the context. SetActive and OnParentChanged both end
 * in RefreshActiveInHierarchy, which recomputes the cached flag, reports this object's behaviours
 * to the context when the flag changed, and then repeats the work for the children.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/engine_context.h"

namespace tess {

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

EngineContext& Component::Context() const { return owner_->Context(); }

bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // A destroyed behaviour still records the flag, but the context is no longer told about it.
    if (IsAlive()) Context().RefreshBehaviour(*this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // An inactive behaviour cannot start routines, as they would never be resumed.
    if (!IsAlive() || !Object().ActiveInHierarchy()) return RoutineHandle(std::make_shared<RoutineState>(RoutineState{true}));
    routinesStarted_ = true;
    // The owner pointer is what StopAllRoutines later passes to find these routines; the life
    // token goes along because the pointer alone cannot tell whether the behaviour still exists.
    return Context().Routines().Start(this, LifeToken(), std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) { Context().Routines().Stop(handle); }

void Behaviour::StopAllRoutines() { Context().Routines().StopOwner(this); }

GameObject::GameObject(EngineContext& context, Scene& scene, std::string name)
    : context_(&context), scene_(&scene), name_(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    transform->Attach(*this);
    // Taken before the move below empties the unique_ptr; the transform itself stays at the same
    // address.
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    // Out-of-range layers fall back to 0, so both -1 and 32 store 0. This keeps the value usable
    // as a bit position in a 32-bit mask.
    const int valid = (layer >= 0 && layer < 32) ? layer : 0;
    if (valid == layer_) return;
    layer_ = valid;
    // Whoever watches this object's transform (the physics world) reads its layer too.
    transform_->Changed();
}

void GameObject::SetLayerRecursively(int layer) {
    // SetLayer may return early for this object, but the children are visited regardless, since
    // their layers can differ.
    SetLayer(layer);
    for (Transform* child : transform_->Children()) child->Object().SetLayerRecursively(layer);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void GameObject::OnParentChanged() {
    Transform* parent = transform_->Parent();
    // The object follows its new parent into that parent's scene before activity is refreshed. An
    // object left without a parent stays in its current scene.
    if (parent && &parent->Object().GetScene() != scene_) {
        context_->MoveToScene(*this, parent->Object().GetScene());
    }
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_->Parent();
    // Reads the parent's cached flag, so parents must be refreshed before their children. An
    // object with activeSelf_ true under an inactive parent gets false here.
    const bool active = activeSelf_ && (!parent || parent->Object().ActiveInHierarchy());
    if (active != activeInHierarchy_) {
        // Stored before the callbacks below, so code they run already sees the new state through
        // ActiveInHierarchy.
        activeInHierarchy_ = active;
        if (!constructing_) {
            // Index loop: a callback may add components to this object.
            for (std::size_t i = 0; i < components_.size(); ++i) {
                if (auto* behaviour = components_[i]->AsBehaviour()) {
                    context_->RefreshBehaviour(*behaviour);
                }
            }
        }
    }
    // Children follow even when this object's flag did not change, because a child
    // may have been reparented under it.
    // Handles: a callback above may have removed a child.
    const std::vector<Ref<Transform>> children(transform_->Children().begin(), transform_->Children().end());
    for (const Ref<Transform>& child : children) {
        if (Transform* live = child.Get()) live->Object().RefreshActiveInHierarchy();
    }
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    // Attached and stored before the context hears of it, so the component has its owner and can
    // be found by lookups during that call.
    ref.Attach(*this);
    components_.push_back(std::move(component));
    context_->OnComponentAdded(ref);
    return ref;
}

void GameObject::EraseComponent(const Component* component) {
    std::erase_if(components_, [component](const std::unique_ptr<Component>& c) {
        return c.get() == component;
    });
}

Scene::~Scene() = default;

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_) {
        // Destroyed objects can still be in the list, so they are filtered out here.
        if (!object->GetTransform().Parent() && object->IsAlive()) roots.push_back(object.get());
    }
    return roots;
}

}  // namespace tess
