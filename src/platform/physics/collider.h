#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace tess {

class GameObject;
class PhysicsProxy;
class PhysicsWorld;
class Rigidbody;

// The primitive a collider stands for; fixed per class.
enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule, Mesh, Controller };

// One point of a contact, seen from the side that receives it.
struct ContactPoint {
    Vector3 point;            // world position, midway between the two surfaces
    Vector3 normal;           // unit, from the other collider toward this one
    float separation = 0.0f;  // gap between the surfaces; negative while they overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact between two colliders as delivered to OnCollisionEnter/Stay/Exit of one side.
// Every field but thisCollider describes the OTHER side.
struct Collision {
    Collider* collider = nullptr;
    GameObject* object = nullptr;    // the other collider's own object (its tag, its layer)
    Rigidbody* rigidbody = nullptr;  // the body the other collider moves with; null if static
    Collider* thisCollider = nullptr;
    // Velocity of the other side minus this side's at the first contact point, taken before
    // the step resolved the contact, so an impact reports its closing speed.
    Vector3 relativeVelocity;
    // Total impulse the solver applied to this side during the step.
    Vector3 impulse;
    std::vector<ContactPoint> contacts;  // empty on exit
};

// Axis-aligned box in world space.
struct Bounds {
    Vector3 min;
    Vector3 max;
    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Size() const { return max - min; }
    Vector3 Extents() const { return Size() * 0.5f; }
};

// Base of every collider. It joins the world's PhysicsWorld while it is enabled on an active
// object: as part of the nearest Rigidbody at or above its object (one compound body), or as
// a static collider that follows its transform when that moves. Shape sizes are scaled by the
// transform's lossy scale. While enabled it watches its transform, so that the world pushes
// a static collider only when it (or a parent) moved.
class Collider : public Behaviour, public TransformObserver {
public:
    ~Collider() override;
    bool UsesFrameCallbacks() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformChanged(Transform& changed) override;
    void VisitFields(FieldVisitor& v) override;

    ColliderShape Shape() const { return shape_; }
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Bullet multiplies the values of the two sides of a contact.
    float Friction() const { return friction_; }
    void SetFriction(float friction);
    float Bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);
    // Offset of the shape in the object's local axes (not used by mesh colliders).
    Vector3 Center() const { return center_; }
    void SetCenter(const Vector3& center);

    // The body this collider moves with, or null when it is static or not in a world.
    Rigidbody* AttachedRigidbody() const;
    // World-space box around the collider as the physics world holds it; a point at the
    // transform's position while the collider is not in a world.
    Bounds GetBounds() const;
    bool InWorld() const { return world_ != nullptr; }
    // The physics module's handle of the Bullet object this collider is part of.
    PhysicsProxy* Proxy() const { return proxy_; }

protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}
    // Has the world rebuild the shape after a field changed.
    void ShapeChanged();
    PhysicsWorld* World() const { return world_; }
    void VisitCenter(FieldVisitor& v);

private:
    friend class PhysicsWorld;

    const ColliderShape shape_;
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    Vector3 center_;
    PhysicsWorld* world_ = nullptr;
    // The Bullet object it is part of: its own, or its body's compound.
    PhysicsProxy* proxy_ = nullptr;
    bool watching_ = false;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    void VisitFields(FieldVisitor& v) override;
    Vector3 Size() const { return size_; }
    void SetSize(const Vector3& size);

private:
    Vector3 size_ = Vector3::One();
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    void VisitFields(FieldVisitor& v) override;
    float Radius() const { return radius_; }
    void SetRadius(float radius);

private:
    float radius_ = 0.5f;
};

// A capsule along one local axis: 0 = x, 1 = y, 2 = z. Height is the full length, caps included.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    void VisitFields(FieldVisitor& v) override;
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    int Direction() const { return direction_; }
    void SetDirection(int axis);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A triangle mesh: vertices in the object's local space and a list of vertex indices, three
// per triangle. Triangles with an index out of range are skipped. Faces are one-sided for ray
// casts: the front is the side from which the three corners run clockwise. Bullet does not
// collide moving concave shapes, so on a Rigidbody a mesh only takes part in queries,
// triggers and contacts with dynamic bodies, as a shape that follows the body.
class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderShape::Mesh) {}
    void VisitFields(FieldVisitor& v) override;
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    const std::vector<Vector3>& Vertices() const { return vertices_; }
    const std::vector<int>& Triangles() const { return triangles_; }

private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
};

}  // namespace tess
