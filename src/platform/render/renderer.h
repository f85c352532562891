#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/bone_pose.h"
#include "platform/render/camera_view.h"
#include "platform/render/draw_list.h"
#include "platform/render/image.h"
#include "platform/render/render_quality.h"
#include "platform/render/scene_lighting.h"
#include "platform/render/shader_sources.h"

namespace tess {

class Camera;
class EngineContext;
class GlFramebuffer;
class GlMesh;
class GlProgram;
class GlStream;
class GlTexture;

// What the last frame cost.
struct RenderStats {
    std::size_t drawCalls = 0;
    std::size_t triangles = 0;
    std::size_t instances = 0;
    std::size_t cameras = 0;
    std::size_t shadowDrawCalls = 0;
};

// Draws the loaded scenes through every enabled camera, in ascending depth, on OpenGL 3.3
// core. Per frame: gather the mesh renderers once (IK-posed characters included), render
// the sun's shadow map around the first screen camera, then for each camera: sky, opaque
// batches, water and other see-through batches, particles, trails and lines, as far and as
// finely as the quality level allows. Needs a current GL context for its whole life.
class Renderer {
public:
    explicit Renderer(ShaderDialect dialect = ShaderDialect::Desktop330);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when a shader failed to build; Error() says which and why.
    bool Ready() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // The screen is `width` x `height` pixels (the drawable size of the window).
    void RenderFrame(EngineContext& context, int width, int height);
    const RenderStats& LastFrame() const { return stats_; }
    // The screen's pixels as drawn so far this frame, top row first.
    Image ReadScreen(int width, int height) const;

    // Each frame takes the quality level of the context's application, where it has one.
    void SetQuality(const RenderQuality& quality);
    const RenderQuality& Quality() const { return quality_; }

private:
    struct CameraPass;
    void Gather(EngineContext& context);
    std::vector<Camera*> ActiveCameras(EngineContext& context) const;
    void RenderShadowMap(const Camera* mainCamera);
    void RenderCamera(EngineContext& context, Camera& camera, int screenWidth, int screenHeight);
    void DrawSky(const CameraPass& pass);
    void DrawBatches(const CameraPass& pass, bool transparent);
    void DrawParticles(EngineContext& context, const CameraPass& pass);
    void DrawRibbons(EngineContext& context, const CameraPass& pass);
    GlMesh& MeshFor(const DrawBatch& batch);
    GlFramebuffer* TargetFor(Camera& camera);

    std::string error_;
    std::shared_ptr<bool> alive_;  // render textures' GPU sides check it before freeing
    std::unique_ptr<GlProgram> lit_, shadow_, sky_, particle_, ribbon_;
    std::map<PrimitiveKind, std::unique_ptr<GlMesh>> primitives_;
    std::map<const TriangleMesh*,
             std::pair<std::weak_ptr<const TriangleMesh>, std::unique_ptr<GlMesh>>>
        meshes_;
    std::vector<std::unique_ptr<GlTexture>> textures_;  // by TextureKind
    std::unique_ptr<GlFramebuffer> shadowMap_;
    std::unique_ptr<GlStream> skyStream_, particleCorners_, particleStream_, ribbonStream_;

    PoseOverrides overrides_;
    std::vector<RenderItem> items_;
    DrawList drawList_;
    FrameLighting lighting_;
    Matrix4x4 lightViewProjection_;
    RenderQuality quality_;
    int shadowMapSize_ = 0;  // of shadowMap_, which stays when shadows are switched off
    bool shadowsDrawn_ = false;
    float time_ = 0.0f;
    RenderStats stats_;
};

}  // namespace tess
