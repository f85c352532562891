#pragma once

#include <cstdint>
#include <vector>

#include "platform/animation/animator_controller.h"

namespace tess {

// The blended pose of one animator: local position and rotation per controller bone, plus
// the values of curve-driven parameters. Buffers are sized once per controller, so a frame
// allocates nothing.
//
// Per frame: Begin; then for each layer BeginLayer, AddMotion for every playing clip with
// its weight inside the layer (they sum to 1), EndLayer with the layer's weight.
class AnimatorPose {
public:
    void Resize(const AnimatorController& controller);
    void SetRest(std::size_t bone, const Vector3& position, const Quaternion& rotation);

    void Begin();
    void BeginLayer();
    void AddMotion(const AnimatorMotion& motion, float localTime, float weight, const AnimatorLayer& layer);
    void EndLayer(const AnimatorLayer& layer, float layerWeight, bool baseLayer);

    std::size_t BoneCount() const { return positions_.size(); }
    const std::vector<Vector3>& Positions() const { return positions_; }
    const std::vector<Quaternion>& Rotations() const { return rotations_; }
    // Whether some layer moved the bone's position or rotation this frame.
    bool PositionAnimated(std::size_t bone) const { return positionAnimated_[bone] != 0; }
    bool RotationAnimated(std::size_t bone) const { return rotationAnimated_[bone] != 0; }
    // Per entry of the controller's CurveParameters.
    const std::vector<float>& CurveValues() const { return curveValues_; }

private:
    void BlendBones(const AnimatorLayer& layer, float layerWeight, bool baseLayer);
    void BlendCurves(float layerWeight, bool baseLayer);

    std::vector<Vector3> restPositions_;
    std::vector<Quaternion> restRotations_;
    std::vector<Vector3> positions_;
    std::vector<Quaternion> rotations_;
    std::vector<std::uint8_t> positionAnimated_;
    std::vector<std::uint8_t> rotationAnimated_;

    // One layer's sums: weighted values and the weight that covered each channel.
    std::vector<Vector3> layerPositions_;
    std::vector<Quaternion> layerRotations_;
    std::vector<float> positionCover_;
    std::vector<float> rotationCover_;

    std::vector<float> curveDefaults_;
    std::vector<float> curveValues_;
    std::vector<float> layerCurves_;
    std::vector<float> curveCover_;
};

}  // namespace tess
