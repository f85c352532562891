#pragma once

#include <unordered_map>

#include "platform/core/math.h"
#include "platform/render/matrix4.h"

namespace tess {

class Animator;
class Transform;

// World matrices that replace what a bone's transform chain says, for this frame's drawing
// only (the IK-solved limbs); children of an overridden bone follow it.
using PoseOverrides = std::unordered_map<const Transform*, Matrix4x4>;

// A limb of two bones in world space: where its joints are and how its bones are turned.
struct LimbChain {
    Vector3 root;  // the upper bone's origin (shoulder, hip)
    Vector3 mid;   // the lower bone's origin (elbow, knee)
    Vector3 end;   // the tip (wrist, ankle)
    Quaternion upperRotation;
    Quaternion lowerRotation;
};

struct LimbSolution {
    Vector3 mid;
    Vector3 end;
    Quaternion upperRotation;
    Quaternion lowerRotation;
};

// Two-bone inverse kinematics: turns the limb so that its tip moves `weight` of the way to
// `target` (as close as the bone lengths allow), bending in the plane the limb already
// bends in, or towards `bendHint` when it is straight.
LimbSolution SolveTwoBoneIK(const LimbChain& limb, const Vector3& target, float weight,
                            const Vector3& bendHint);

// The IK goals of an animator (hands and feet with a position weight above 0) solved on
// its model's bones, written as world matrices into `out`.
void CollectIKOverrides(const Animator& animator, PoseOverrides& out);

// Object-to-world matrices of transforms, remembering each for the frame (parents are
// shared by many pieces) and honouring pose overrides.
class WorldMatrixCache {
public:
    explicit WorldMatrixCache(const PoseOverrides* overrides = nullptr) : overrides_(overrides) {}
    const Matrix4x4& Of(const Transform& transform);
    void Clear() { cache_.clear(); }

private:
    const PoseOverrides* overrides_;
    std::unordered_map<const Transform*, Matrix4x4> cache_;
};

}  // namespace tess
