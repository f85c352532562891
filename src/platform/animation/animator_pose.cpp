/*
 * Sums weighted clip samples for one layer at a time, then folds each sum into a running pose.
 * AddMotion records for each channel both the sum and the weight that contributed, its cover;
 * EndLayer fills the uncovered share from the rest pose, or from no change on additive layers, and
 * mixes the result over what earlier layers left. The order of layers therefore matters. Resize
 * must come first because it sizes the buffers the other steps index, and SetRest must follow it
 * because Resize resets the rest pose.
 */
#include "platform/animation/animator_pose.h"

#include <algorithm>

namespace tess {

namespace {

// Adds w * q to a running sum, on the sum's side of the double cover, so that blending
// q and -q (the same rotation) never cancels out.
void AddWeighted(Quaternion& sum, const Quaternion& q, float w) {
    // A sum that is still all zeros gives a dot product of 0, so the first rotation is added with
    // its own sign.
    const float sign = Quaternion::Dot(sum, q) < 0.0f ? -1.0f : 1.0f;
    sum.x += q.x * w * sign;
    sum.y += q.y * w * sign;
    sum.z += q.z * w * sign;
    sum.w += q.w * w * sign;
}

}  // namespace

void AnimatorPose::Resize(const AnimatorController& controller) {
    const std::size_t bones = controller.Bones().size();
    restPositions_.assign(bones, Vector3::Zero());
    restRotations_.assign(bones, Quaternion::Identity());
    positions_.assign(bones, Vector3::Zero());
    rotations_.assign(bones, Quaternion::Identity());
    positionAnimated_.assign(bones, 0);
    rotationAnimated_.assign(bones, 0);
    layerPositions_.assign(bones, Vector3::Zero());
    // The rotation sums start from zero, not identity, because an identity start would pull each
    // blend toward no rotation.
    layerRotations_.assign(bones, Quaternion{0, 0, 0, 0});
    positionCover_.assign(bones, 0.0f);
    rotationCover_.assign(bones, 0.0f);
    const std::vector<int>& curves = controller.CurveParameters();
    curveDefaults_.resize(curves.size());
    for (std::size_t i = 0; i < curves.size(); ++i) {
        curveDefaults_[i] = controller.parameters[static_cast<std::size_t>(curves[i])].defaultValue;
    }
    curveValues_ = curveDefaults_;
    layerCurves_.assign(curves.size(), 0.0f);
    curveCover_.assign(curves.size(), 0.0f);
}

// Bones outside the controller's table are ignored. The new rest pose reaches the output at the
// next Begin.
void AnimatorPose::SetRest(std::size_t bone, const Vector3& position, const Quaternion& rotation) {
    if (bone >= restPositions_.size()) return;
    restPositions_[bone] = position;
    restRotations_[bone] = rotation;
}

void AnimatorPose::Begin() {
    std::copy(restPositions_.begin(), restPositions_.end(), positions_.begin());
    std::copy(restRotations_.begin(), restRotations_.end(), rotations_.begin());
    std::fill(positionAnimated_.begin(), positionAnimated_.end(), 0);
    std::fill(rotationAnimated_.begin(), rotationAnimated_.end(), 0);
    std::copy(curveDefaults_.begin(), curveDefaults_.end(), curveValues_.begin());
}

// Without this reset, the previous layer's sums and cover would leak into this layer.
void AnimatorPose::BeginLayer() {
    std::fill(layerPositions_.begin(), layerPositions_.end(), Vector3::Zero());
    std::fill(layerRotations_.begin(), layerRotations_.end(), Quaternion{0, 0, 0, 0});
    std::fill(positionCover_.begin(), positionCover_.end(), 0.0f);
    std::fill(rotationCover_.begin(), rotationCover_.end(), 0.0f);
    std::fill(layerCurves_.begin(), layerCurves_.end(), 0.0f);
    std::fill(curveCover_.begin(), curveCover_.end(), 0.0f);
}

void AnimatorPose::AddMotion(const AnimatorMotion& motion, float localTime, float weight,
                             const AnimatorLayer& layer) {
    if (!(weight > 0.0f)) return;
    const bool additive = layer.blending == LayerBlending::Additive;
    const AnimationClip& clip = *motion.clip;
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const auto bone = static_cast<std::size_t>(motion.trackBones[i]);
        // The mask applies to bones only; the curves below are added whatever the mask says.
        if (!layer.boneInMask[bone]) continue;
        const BoneTrack& track = clip.tracks[i];
        if (!track.position.empty()) {
            Vector3 p = track.SamplePosition(localTime);
            // An additive layer stores the offset from the clip's reference pose, not the pose
            // itself.
            if (additive) p -= track.referencePosition;
            layerPositions_[bone] += p * weight;
            positionCover_[bone] += weight;
        }
        if (!track.rotation.empty()) {
            Quaternion q = track.SampleRotation(localTime);
            // This is the turn that leads from the reference to the sample. BlendBones multiplies
            // it on the right, so a bone standing at the reference rotation ends up exactly at q.
            if (additive) q = track.referenceRotation.Inverse() * q;
            AddWeighted(layerRotations_[bone], q, weight);
            rotationCover_[bone] += weight;
        }
    }
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        const int slot = motion.curveSlots[i];
        if (slot < 0) continue;
        layerCurves_[static_cast<std::size_t>(slot)] += clip.curves[i].Evaluate(localTime) * weight;
        curveCover_[static_cast<std::size_t>(slot)] += weight;
    }
}

void AnimatorPose::BlendBones(const AnimatorLayer& layer, float layerWeight, bool baseLayer) {
    const bool additive = layer.blending == LayerBlending::Additive;
    for (std::size_t b = 0; b < positions_.size(); ++b) {
        // A channel no clip covered keeps the pose from the layers below and is not marked as
        // animated.
        if (positionCover_[b] > 0.0f) {
            // Clips of the layer that leave the channel alone pull it toward the rest pose.
            const float rest = std::max(0.0f, 1.0f - positionCover_[b]);
            // If a clip at weight 0.6 puts a bone at x = 10 and the layer's other clip has no
            // track for it, a rest position of x = 5 gives 6 + 5 * 0.4 = 8.
            const Vector3 value = layerPositions_[b] + (additive ? Vector3::Zero() : restPositions_[b] * rest);
            if (additive) {
                positions_[b] += value * layerWeight;
            } else {
                positions_[b] = baseLayer ? value : Vector3::LerpUnclamped(positions_[b], value, layerWeight);
            }
            positionAnimated_[b] = 1;
        }
        if (rotationCover_[b] > 0.0f) {
            Quaternion sum = layerRotations_[b];
            const float rest = std::max(0.0f, 1.0f - rotationCover_[b]);
            if (rest > 0.0f) AddWeighted(sum, additive ? Quaternion::Identity() : restRotations_[b], rest);
            // A weighted sum of unit quaternions is generally shorter than 1 and must be
            // normalized before it can serve as a rotation.
            const Quaternion value = sum.Normalized();
            if (additive) {
                // Slerp from identity scales the extra turn by the layer weight; at weight 0.5
                // half of it is applied.
                rotations_[b] = (rotations_[b] * Quaternion::Slerp(Quaternion::Identity(), value, layerWeight))
                                    .Normalized();
            } else {
                rotations_[b] = baseLayer ? value : Quaternion::Slerp(rotations_[b], value, layerWeight);
            }
            rotationAnimated_[b] = 1;
        }
    }
}

void AnimatorPose::BlendCurves(float layerWeight, bool baseLayer) {
    for (std::size_t i = 0; i < curveValues_.size(); ++i) {
        // Upper layers leave curves they do not cover alone, while the base layer writes each one,
        // falling back to its default. With a default of 1, a curve value of 3 at cover 0.5 gives
        // 1.5 + 0.5 = 2.
        if (!baseLayer && !(curveCover_[i] > 0.0f)) continue;
        const float rest = std::max(0.0f, 1.0f - curveCover_[i]);
        const float value = layerCurves_[i] + curveDefaults_[i] * rest;
        curveValues_[i] = baseLayer ? value : LerpUnclamped(curveValues_[i], value, layerWeight);
    }
}

void AnimatorPose::EndLayer(const AnimatorLayer& layer, float layerWeight, bool baseLayer) {
    // The base layer ignores its weight and counts in full.
    if (baseLayer) layerWeight = 1.0f;
    if (!(layerWeight > 0.0f)) return;
    BlendBones(layer, layerWeight, baseLayer);
    BlendCurves(layerWeight, baseLayer);
}

}  // namespace tess
