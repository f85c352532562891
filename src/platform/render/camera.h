#pragma once

#include <array>
#include <optional>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class RenderTexture;

// What a camera draws behind the scene before it draws the scene.
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::array<std::string_view, 4> Names = {"Skybox", "SolidColor", "Depth",
                                                              "Nothing"};
};

// A view into the world: data only. The window's renderer draws every enabled camera in
// ascending `depth`, into the screen or into `targetTexture`; game code moves its object
// and sets the fields. Headless, cameras are still useful for their projection helpers.
class Camera final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    // Layers drawn by this camera (bit i = layer i).
    std::uint32_t cullingMask = 0xffffffffu;
    // Per-layer draw distance in metres; 0 means the far clip plane.
    std::array<float, 32> layerCullDistances{};
    bool fogEnabled = true;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.45f, 0.62f, 0.85f, 1.0f};
    // Screen size in pixels the projection helpers use; the window keeps it current.
    Vector2 pixelSize{1280.0f, 720.0f};
    RenderTexture* targetTexture = nullptr;  // not owned; null draws to the screen

    float Aspect() const { return pixelSize.y > 0.0f ? pixelSize.x / pixelSize.y : 1.0f; }
    // Pixels from the bottom-left corner and the distance in front of the camera (z);
    // z <= 0 means the point is behind the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The world point at the given pixel and distance in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // The direction of the ray through a pixel, in world space (unit length).
    Vector3 ScreenPointToRayDirection(const Vector2& screen) const;
};

}  // namespace tess
