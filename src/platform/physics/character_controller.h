#pragma once

#include <cstdint>

#include "platform/physics/collider.h"

namespace tess {

class CharacterController;

// What the capsule touched during its last Move; a bit set.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

// One collider that a Move ran into, delivered to OnControllerColliderHit of the behaviours on
// the controller's object once per collider per Move.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    GameObject* object = nullptr;    // the collider's own object
    Rigidbody* rigidbody = nullptr;  // the body the collider moves with, or null
    Vector3 point;                   // world contact point on the collider
    Vector3 normal;                  // surface normal at the contact, toward the capsule
    Vector3 moveDirection;           // unit direction of the motion that made the contact
    float moveLength = 0.0f;         // distance moved in this Move before the contact
};

// An upright capsule moved by game code with Move(displacement): it slides along what it runs
// into, climbs steps up to stepOffset, does not walk up slopes steeper than slopeLimit
// degrees (it slides down them), and keeps skinWidth off every surface. It is a collider of
// its own for everything else: rays hit it, dynamic bodies bounce off it (it does not push
// them), triggers see it. It ignores colliders in its own object's hierarchy and triggers.
class CharacterController final : public Collider {
public:
    CharacterController() : Collider(ColliderShape::Controller) {}
    void VisitFields(FieldVisitor& v) override;

    // Moves by `displacement` (metres, world axes) and returns what it touched. Does nothing
    // while disabled, inactive or outside a physics world.
    CollisionFlags Move(const Vector3& displacement);
    bool IsGrounded() const { return HasFlag(flags_, CollisionFlags::Below); }
    CollisionFlags Flags() const { return flags_; }
    // Motion of the last Move divided by the frame time it ran in.
    Vector3 Velocity() const { return velocity_; }

    float Height() const { return height_; }
    void SetHeight(float height);
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float StepOffset() const { return stepOffset_; }
    void SetStepOffset(float offset) { stepOffset_ = offset > 0.0f ? offset : 0.0f; }
    float SlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees) { slopeLimit_ = Clamp(degrees, 0.0f, 180.0f); }
    float SkinWidth() const { return skinWidth_; }
    void SetSkinWidth(float width) { skinWidth_ = width > 0.0001f ? width : 0.0001f; }
    float MinMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float distance) {
        minMoveDistance_ = distance > 0.0f ? distance : 0.0f;
    }
    // Off: other bodies, controllers and queries no longer meet the capsule; Move still works.
    bool DetectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect);

private:
    friend class PhysicsWorld;
    friend class CapsuleMover;

    float height_ = 2.0f;
    float radius_ = 0.5f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.08f;
    float minMoveDistance_ = 0.001f;
    bool detectCollisions_ = true;

    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_;
};

}  // namespace tess
