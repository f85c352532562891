#pragma once

#include "platform/render/draw_list.h"
#include "platform/render/matrix4.h"

namespace tess {

class Camera;
class GameObject;

// View and projection of a camera for a target of the given aspect.
struct CameraMatrices {
    Matrix4x4 view;
    Matrix4x4 projection;
    Matrix4x4 viewProjection;
};
CameraMatrices MatricesOf(const Camera& camera, float aspect);

// What a camera can see: its frustum (at its pixel size), mask and layer distances.
ViewVolume ViewOf(const Camera& camera);
// Whether any live renderer on the object or below it is in the camera's view, by the
// rules the renderer draws with. False for a disabled camera.
bool IsVisibleTo(const Camera& camera, const GameObject& object);

}  // namespace tess
