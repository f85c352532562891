/*
 * Works out the light and fog that the renderer applies in a frame. ReadLighting reduces the
 * scene's settings and sun to plain values, FitShadowView turns the sun's direction into the
 * shadow map's matrix, and IsUnderWater gives the flag that makes FogFor choose the underwater
 * look. Nothing is kept between calls.
 */
#include "platform/render/scene_lighting.h"

#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/material_library.h"

namespace tess {

namespace {

constexpr float kDefaultWaterDepth = 10.0f;
constexpr float kShadowDepthRange = 400.0f;

bool IsWaterSurface(const RenderItem& item) {
    const MaterialKind kind = MaterialFor(item.renderer->material).kind;
    return kind == MaterialKind::WaterPerformant || kind == MaterialKind::WaterBeautiful;
}

// The depth of the volume a surface tops: its parent's trigger box, as the world builds it.
float VolumeDepth(const RenderItem& item) {
    const Transform* parent = item.renderer->GetTransform().Parent();
    if (!parent) return kDefaultWaterDepth;
    const BoxCollider* box = parent->Object().GetComponent<BoxCollider>();
    return box ? box->Size().y : kDefaultWaterDepth;
}

}  // namespace

FrameLighting ReadLighting(EngineContext& context) {
    FrameLighting lighting;
    if (const RenderSettings* s = context.FindObjectOfType<RenderSettings>()) {
        // Copies just the SceneLook part, so the frame does not refer back to the scene object.
        lighting.settings = static_cast<const SceneLook&>(*s);
    }
    const Light* sun = context.FindObjectOfType<Light>();
    if (sun) {
        lighting.sunDirection = sun->GetTransform().Forward().Normalized();
        lighting.sunColor = {sun->color.r * sun->intensity, sun->color.g * sun->intensity,
                             sun->color.b * sun->intensity, 1};
        lighting.shadows = sun->shadows;
        lighting.shadowStrength = Clamp01(sun->shadowStrength);
    } else {
        const Light defaults;
        lighting.sunDirection =
            (Quaternion::Euler(52.0f, -35.0f, 0.0f) * Vector3::Forward()).Normalized();
        lighting.sunColor = defaults.color;
        lighting.shadowStrength = defaults.shadowStrength;
    }
    // A unit vector has squared length 1, so a value under 0.5 means there was no usable direction
    // to normalise.
    if (lighting.sunDirection.SqrMagnitude() < 0.5f) lighting.sunDirection = Vector3::Down();
    return lighting;
}

FogState FogFor(const SceneLook& settings, bool cameraFog, bool underwater) {
    // Water wins over both fog switches, so a camera with fog turned off still gets the underwater
    // fog.
    if (underwater)
        return {settings.underwaterFogColor, std::max(0.0f, settings.underwaterFogDensity)};
    if (!cameraFog || !settings.fog) return {settings.fogColor, 0.0f};
    return {settings.fogColor, std::max(0.0f, settings.fogDensity)};
}

bool IsUnderWater(const std::vector<RenderItem>& items, const Vector3& point) {
    for (const RenderItem& item : items) {
        if (!IsWaterSurface(item)) continue;
        const Vector3 local = item.model.Inverse().MultiplyPoint3x4(point);
        if (std::abs(local.x) > 0.5f || std::abs(local.z) > 0.5f) continue;
        // With the surface at y = 5 and a depth of 10, a point at y = -3 is 8 below and inside,
        // while y = -6 is 11 below and outside. A point exactly on the surface counts as dry.
        const float below = -(point.y - item.model.GetPosition().y);
        if (below > 0.0f && below <= VolumeDepth(item)) return true;
    }
    return false;
}

Matrix4x4 FitShadowView(const Vector3& focus, const Vector3& sunDirection, float radius,
                        int resolution) {
    // Up cannot serve as the reference when the sun is almost vertical, as the two would be nearly
    // parallel.
    const Quaternion facing = Quaternion::LookRotation(
        sunDirection, std::abs(sunDirection.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    const Matrix4x4 rotation = Matrix4x4::View(Vector3::Zero(), facing);
    Vector3 centre = rotation.MultiplyPoint3x4(focus);
    // A radius of 90 at 2048 texels gives about 0.088 units per texel, so a centre.x of 10 snaps
    // down to about 9.93. The view above has no translation, which keeps this grid fixed while the
    // focus moves.
    const float texel = 2.0f * radius / static_cast<float>(std::max(resolution, 1));
    centre.x = std::floor(centre.x / texel) * texel;
    centre.y = std::floor(centre.y / texel) * texel;
    const float half = kShadowDepthRange * 0.5f;
    const Matrix4x4 projection =
        Matrix4x4::Orthographic(centre.x - radius, centre.x + radius, centre.y - radius,
                                centre.y + radius, centre.z - half, centre.z + half);
    return projection * rotation;
}

}  // namespace tess
