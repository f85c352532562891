/*
 * Bends arms and legs towards an animator's IK goals and works out world matrices that include the
 * result. Each limb is read from its bone transforms, solved as a triangle and stored as two
 * override matrices, so the transforms themselves stay untouched. The matrix cache looks at those
 * overrides before walking up the parents, which carries hands, feet and other children along.
 * Overrides must therefore be collected before the cache is first asked, as a remembered matrix
 * stays until Clear.
 */
#include "platform/render/bone_pose.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"

namespace tess {

namespace {

constexpr float kEpsilon = 1e-4f;

struct LimbBones {
    AvatarIKGoal goal;
    HumanBone upper;
    HumanBone lower;
    HumanBone tip;
    bool bendsForward;  // knees bend forward, elbows back
};

constexpr LimbBones kLimbs[] = {
    {AvatarIKGoal::LeftFoot, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot,
     true},
    {AvatarIKGoal::RightFoot, HumanBone::RightUpperLeg, HumanBone::RightLowerLeg,
     HumanBone::RightFoot, true},
    {AvatarIKGoal::LeftHand, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand,
     false},
    {AvatarIKGoal::RightHand, HumanBone::RightUpperArm, HumanBone::RightLowerArm,
     HumanBone::RightHand, false},
};

// The limb's tip in the lower bone's space: the tip bone if the model has one, else the
// far end of the lower bone's box (its centre sits half way down the bone).
Vector3 LocalTip(const Animator& animator, const LimbBones& limb, const Transform& lower,
                 float upperLength) {
    // Only a direct child counts, because its local position is then already in the lower bone's
    // space.
    if (const Transform* tip = animator.GetBoneTransform(limb.tip);
        tip && tip->Parent() == &lower) {
        return tip->LocalPosition();
    }
    // The limit applies to the squared length, so a centre within 0.01 of the origin counts as
    // unset.
    if (const MeshRenderer* r = lower.Object().GetComponent<MeshRenderer>();
        r && r->center.SqrMagnitude() > kEpsilon) {
        return r->center * 2.0f;
    }
    return {0.0f, -upperLength, 0.0f};
}

// Removes the part of v along axis; axis must have unit length.
Vector3 Orthogonal(const Vector3& v, const Vector3& axis) {
    return v - axis * Vector3::Dot(v, axis);
}

}  // namespace

LimbSolution SolveTwoBoneIK(const LimbChain& limb, const Vector3& target, float weight,
                            const Vector3& bendHint) {
    LimbSolution s{limb.mid, limb.end, limb.upperRotation, limb.lowerRotation};
    const float w = Clamp01(weight);
    if (w <= 0.0f || !target.IsFinite()) return s;
    const float a = Vector3::Distance(limb.root, limb.mid);
    const float b = Vector3::Distance(limb.mid, limb.end);
    if (a < kEpsilon || b < kEpsilon) return s;

    // Blending the tip's position rather than the joint angles still gives a point to solve for,
    // so both bones keep their length at partial weights.
    const Vector3 goal = Vector3::LerpUnclamped(limb.end, target, w);
    Vector3 toGoal = goal - limb.root;
    // A goal on the root gives no direction, so the limb keeps its present direction and reach.
    if (toGoal.SqrMagnitude() < kEpsilon * kEpsilon) toGoal = limb.end - limb.root;
    const Vector3 dir = toGoal.Normalized();
    // Keeps the three lengths a valid triangle and d above zero for the division below. Bones of
    // 0.4 and 0.3 allow about 0.1001 to 0.6999, so a goal 2 away leaves the limb almost straight.
    const float d = Clamp(toGoal.Magnitude(), std::abs(a - b) + kEpsilon, a + b - kEpsilon);

    Vector3 bend = Orthogonal(limb.mid - limb.root, dir);
    if (bend.SqrMagnitude() < 1e-6f) bend = Orthogonal(bendHint, dir);
    if (bend.SqrMagnitude() < 1e-6f) bend = Orthogonal(Vector3::Forward(), dir);
    bend = bend.Normalized();

    // Law of cosines: the middle joint lies this far along the root-to-goal line and height off
    // it. With a = 3, b = 4 and d = 5, along is 1.8 and height 2.4.
    const float along = (a * a - b * b + d * d) / (2.0f * d);
    const float height = std::sqrt(std::max(0.0f, a * a - along * along));
    s.mid = limb.root + dir * along + bend * height;
    s.end = limb.root + dir * d;

    const Quaternion turnUpper =
        Quaternion::FromToRotation(limb.mid - limb.root, s.mid - limb.root);
    // The lower bone is first carried along by the upper one's turn, so turnLower holds only the
    // rotation still missing and must be applied after turnUpper.
    const Vector3 lowerAfter = turnUpper * (limb.end - limb.mid);
    const Quaternion turnLower = Quaternion::FromToRotation(lowerAfter, s.end - s.mid);
    s.upperRotation = (turnUpper * limb.upperRotation).Normalized();
    s.lowerRotation = (turnLower * turnUpper * limb.lowerRotation).Normalized();
    return s;
}

void CollectIKOverrides(const Animator& animator, PoseOverrides& out) {
    for (const LimbBones& limb : kLimbs) {
        const IKGoal& goal = animator.Goal(limb.goal);
        if (goal.positionWeight <= 0.0f) continue;
        const Transform* upper = animator.GetBoneTransform(limb.upper);
        const Transform* lower = animator.GetBoneTransform(limb.lower);
        if (!upper || !lower || lower->Parent() != upper) continue;
        LimbChain chain;
        chain.root = upper->Position();
        chain.mid = lower->Position();
        chain.upperRotation = upper->Rotation();
        chain.lowerRotation = lower->Rotation();
        const float upperLength = Vector3::Distance(chain.root, chain.mid);
        chain.end = lower->TransformPoint(LocalTip(animator, limb, *lower, upperLength));
        // The hint comes from the parent because the upper bone's own forward swings with the
        // limb.
        const Transform& body = upper->Parent() ? *upper->Parent() : *upper;
        const Vector3 hint = body.Forward() * (limb.bendsForward ? 1.0f : -1.0f);
        const LimbSolution s = SolveTwoBoneIK(chain, goal.position, goal.positionWeight, hint);
        out[upper] = Matrix4x4::TRS(chain.root, s.upperRotation, upper->LossyScale());
        out[lower] = Matrix4x4::TRS(s.mid, s.lowerRotation, lower->LossyScale());
    }
}

// The reference stays valid while further entries are added, since unordered_map does not move its
// elements, but not past Clear.
const Matrix4x4& WorldMatrixCache::Of(const Transform& transform) {
    if (const auto it = cache_.find(&transform); it != cache_.end()) return it->second;
    Matrix4x4 world;
    if (overrides_) {
        if (const auto o = overrides_->find(&transform); o != overrides_->end()) {
            return cache_[&transform] = o->second;
        }
    }
    const Matrix4x4 local = Matrix4x4::TRS(transform.LocalPosition(), transform.LocalRotation(),
                                           transform.LocalScale());
    // The recursion stops at a root, an overridden bone or a transform already remembered.
    world = transform.Parent() ? Of(*transform.Parent()) * local : local;
    return cache_[&transform] = world;
}

}  // namespace tess
