/*
 * Lists the mesh renderer's fields for visitors and registers the render components by name.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/component_registry.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"

namespace tess {

// The shared `mesh` pointer is not visited, so whoever wants a triangle mesh has to set it in
// code.
void MeshRenderer::VisitFields(FieldVisitor& v) {
    v.Field("primitive", primitive);
    v.Field("size", size);
    v.Field("center", center);
    v.Field("baseColor", baseColor);
    v.Field("hasEmission", hasEmission);
    v.Field("emissionColor", emissionColor);
    v.Field("material", material);
    v.Field("castShadows", castShadows);
    v.Field("textureOffset", textureOffset);
}

// The strings are the names content files use, so renaming a class must leave its string alone or
// existing content stops matching.
void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<Light>("Light");
    registry.Register<RenderSettings>("RenderSettings");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<TrailRenderer>("TrailRenderer");
    registry.Register<LineRenderer>("LineRenderer");
}

}  // namespace tess
