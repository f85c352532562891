/*
 * Turns a camera's transform and fields into matrices and a ViewVolume, then uses that volume to
 * answer whether an object is in view. The answer comes from the draw list's own item and
 * visibility functions.
 */
#include "platform/render/camera_view.h"

#include <vector>

#include "platform/core/game_object.h"
#include "platform/render/bone_pose.h"
#include "platform/render/camera.h"

namespace tess {

CameraMatrices MatricesOf(const Camera& camera, float aspect) {
    CameraMatrices m;
    const Transform& t = camera.GetTransform();
    m.view = Matrix4x4::View(t.Position(), t.Rotation());
    // Keeps the depth range positive whatever the fields hold: near 0 and far 0 become 0.01 and
    // 0.11.
    const float nearClip = std::max(camera.nearClipPlane, 0.01f);
    const float farClip = std::max(camera.farClipPlane, nearClip + 0.1f);
    m.projection =
        Matrix4x4::Perspective(Clamp(camera.fieldOfView, 1.0f, 179.0f), aspect, nearClip, farClip);
    // The view is applied first, then the projection, so the order of the factors matters.
    m.viewProjection = m.projection * m.view;
    return m;
}

ViewVolume ViewOf(const Camera& camera) {
    ViewVolume view;
    view.eye = camera.GetTransform().Position();
    view.viewProjection = MatricesOf(camera, camera.Aspect()).viewProjection;
    view.cullingMask = camera.cullingMask;
    view.layerCullDistances = camera.layerCullDistances;
    view.farClip = camera.farClipPlane;
    return view;
}

bool IsVisibleTo(const Camera& camera, const GameObject& object) {
    if (!camera.IsActiveAndEnabled()) return false;
    const ViewVolume view = ViewOf(camera);
    std::vector<MeshRenderer*> renderers;
    object.GetComponentsInChildren<MeshRenderer>(renderers);
    // Shared by the renderers of this one call; the loop ends at the first visible one.
    WorldMatrixCache matrices;
    for (const MeshRenderer* r : renderers) {
        if (!r->IsActiveAndEnabled()) continue;
        if (IsVisible(MakeRenderItem(*r, matrices.Of(r->GetTransform())), view)) return true;
    }
    return false;
}

}  // namespace tess
