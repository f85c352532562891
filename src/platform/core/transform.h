#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace tess {

enum class Space { World, Self };

class Transform;

// Told when the world pose of a watched transform may have changed: its own local values,
// a parent's, or its place in the hierarchy. Called in the middle of whatever moved it, so
// an observer only takes note and does its work later.
class TransformObserver {
public:
    virtual void OnTransformChanged(Transform& changed) = 0;

protected:
    ~TransformObserver() = default;
};

// Position, rotation and scale of a game object relative to its parent. Every game
// object has exactly one, created with it. World values are derived from the parent
// chain on request, so a parent moving never leaves a child stale. Whoever caches a world
// pose watches the transform (AddObserver) and hears of every change to it or above it;
// walking down to tell them costs nothing below a transform that nobody watches.
class Transform final : public Component {
public:
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Changed();
    }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = q.Normalized();
        Changed();
    }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        Changed();
    }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    void SetForward(const Vector3& forward) { SetRotation(Quaternion::LookRotation(forward)); }

    void LookAt(const Vector3& target, const Vector3& up = Vector3::Up());
    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const {
        return Rotation().Inverse() * world;
    }
    Vector3 TransformVector(const Vector3& local) const;

    Transform* Parent() const { return parent_; }
    Transform& Root();
    // Keeps the world pose by default, as reparenting in a scene editor does.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void DetachChildren();
    std::size_t ChildCount() const { return children_.size(); }
    Transform& Child(std::size_t index) const { return *children_[index]; }
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    bool IsChildOf(const Transform& ancestor) const;
    // Finds a descendant by a slash-separated path of names ("Body/Wheel FL").
    Transform* Find(std::string_view path) const;
    // Depth-first search for a descendant with this name.
    Transform* FindDeep(std::string_view name) const;

    // The observer hears of changes until removed; it must be removed before it dies.
    void AddObserver(TransformObserver& observer);
    void RemoveObserver(TransformObserver& observer);
    // Tells the observers of this transform and below that something they read changed
    // (for state outside the pose, such as the object's layer).
    void Changed() {
        if (observedBelow_ != 0) NotifyObservers();
    }

private:
    friend class GameObject;
    friend class EngineContext;
    void RemoveChild(const Transform* child);
    // Unhooks from the parent without a notification, for an object being destroyed.
    void CutFromParent();
    void NotifyObservers();
    void AddObservedCount(std::int64_t delta);

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::vector<TransformObserver*> observers_;
    // Observers on this transform and all below it: changes are told only where this is set.
    std::int64_t observedBelow_ = 0;
};

}  // namespace tess
