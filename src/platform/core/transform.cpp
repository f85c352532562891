/*
 * Keeps position, rotation and scale relative to the parent and works out world values on demand
 * by climbing parent_. World setters convert to local values first, so moving a parent carries its
 * children without rewriting them. SetParent and CutFromParent keep three things in step: parent_,
 * the parent's children_, and observedBelow_, the number of observers on a transform and its
 * descendants. NotifyObservers tells the transform's own observers and then passes the change
 * down.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace tess {

namespace {

// A zero scale on an axis gives 0 there instead of infinity or NaN, so InverseTransformPoint loses
// that coordinate.
Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
    auto div = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : 0.0f; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

}  // namespace

Vector3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::Rotation() const {
    return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q);
}

// Writes both values before a single Changed() call, so the change is announced once and with the
// pose complete.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q.Normalized();
    Changed();
}

// Multiplies per axis and ignores rotation between levels: a parent of (2, 2, 2) over a local (1,
// 3, 1) gives (2, 6, 2).
Vector3 Transform::LossyScale() const {
    return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    const Vector3 direction = target - Position();
    // Closer than 1e-6 there is no usable direction, so the rotation is kept.
    if (direction.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, up));
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion q = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // With q on the right the turn is about the transform's own axes; on the left, as below,
        // it is about the world's.
        SetLocalRotation(localRotation_ * q);
    } else {
        SetRotation(q * Rotation());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = Quaternion::AngleAxis(degrees, axis);
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    // Scale, rotate, then move: at (10, 0, 0) with scale 2 and no rotation, (1, 0, 0) lands on
    // (12, 0, 0). InverseTransformPoint undoes these steps in reverse.
    return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return SafeDivide(Rotation().Inverse() * (world - Position()), LossyScale());
}

Vector3 Transform::TransformVector(const Vector3& local) const {
    return Rotation() * Vector3::Scale(LossyScale(), local);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // Taken before the links change, since these values are computed through the old parent.
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = LossyScale();
    if (parent_) {
        // Takes this subtree's observers off the old ancestors, so it must run before parent_ is
        // replaced.
        parent_->AddObservedCount(-observedBelow_);
        parent_->RemoveChild(this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->AddObservedCount(observedBelow_);
    }
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
        localRotation_ = parent_ ? (parent_->Rotation().Inverse() * rotation).Normalized()
                                 : rotation.Normalized();
        localScale_ = parent_ ? SafeDivide(scale, parent_->LossyScale()) : scale;
    }
    Changed();
    Object().OnParentChanged();
}

// Each SetParent(nullptr) erases the child from children_, which ends the loop; iterators into the
// list would be invalidated on the way.
void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr);
}

void Transform::RemoveChild(const Transform* child) { std::erase(children_, child); }

// Unlike SetParent, this keeps no world pose and calls neither Changed() nor OnParentChanged().
void Transform::CutFromParent() {
    if (!parent_) return;
    parent_->AddObservedCount(-observedBelow_);
    parent_->RemoveChild(this);
    parent_ = nullptr;
}

// Stores a plain pointer, so the observer has to be removed before it dies. One added twice is
// told twice and needs two removals.
void Transform::AddObserver(TransformObserver& observer) {
    observers_.push_back(&observer);
    AddObservedCount(1);
}

void Transform::RemoveObserver(TransformObserver& observer) {
    const auto it = std::find(observers_.begin(), observers_.end(), &observer);
    if (it == observers_.end()) return;
    observers_.erase(it);
    AddObservedCount(-1);
}

void Transform::AddObservedCount(std::int64_t delta) {
    for (Transform* t = this; t; t = t->parent_) t->observedBelow_ += delta;
}

void Transform::NotifyObservers() {
    // Index loops: an observer only takes note, but stays safe if it adds another.
    for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnTransformChanged(*this);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->Changed();
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    // The index applies to the list without this transform: moving A to 1 in A, B, C gives B, A,
    // C. An index out of range puts it last.
    std::erase(siblings, this);
    const int size = static_cast<int>(siblings.size());
    const int at = (index < 0 || index > size) ? size : index;
    siblings.insert(siblings.begin() + at, this);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

// Follows the path one level per name, taking the first child that matches: Arm/Hand looks for
// Hand only directly under Arm. An empty path returns this transform, a missing name null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->Object().Name() == name) {
                next = child;
                break;
            }
        }
        current = next;
    }
    return const_cast<Transform*>(current);
}

// Searches depth first, so a match deep under the first child wins over a direct child further on.
// The transform itself is not tested.
Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* child : children_) {
        if (child->Object().Name() == name) return child;
        if (Transform* found = child->FindDeep(name)) return found;
    }
    return nullptr;
}

}  // namespace tess
