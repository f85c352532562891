#pragma once

#include <string_view>

#include "platform/core/engine_object.h"

namespace tess {

class Behaviour;
class EngineContext;
class FieldVisitor;
class GameObject;
class Transform;

// Anything attached to a game object. Plain components (colliders, rigid bodies) hold
// data that an engine service reads; behaviours add the frame callbacks.
class Component : public EngineObject {
public:
    GameObject& Object() const { return *owner_; }
    Transform& GetTransform() const;
    EngineContext& Context() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Designer-set fields, declared once; the content loader fills them.
    virtual void VisitFields(FieldVisitor&) {}

    // This component as a behaviour, or null: a virtual call where the engine's loops over
    // components would otherwise pay for a dynamic_cast on each.
    virtual Behaviour* AsBehaviour() { return nullptr; }

public:
    // True from the moment Destroy is called until the object is really removed.
    bool DestroyPending() const { return destroyPending_; }

private:
    friend class GameObject;
    friend class EngineContext;
    void Attach(GameObject& owner) { owner_ = &owner; }
    // Called by the context when the component is really removed.
    void MarkDestroyed() { ExpireHandles(); }

    GameObject* owner_ = nullptr;
    bool destroyPending_ = false;
};

}  // namespace tess
