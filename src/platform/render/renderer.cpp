/*
 * Draws a frame of the world with OpenGL. RenderFrame gathers the scene once into `items_`, reads
 * the lighting, renders one shadow map around the main camera, then takes the cameras in depth
 * order over the same items. The shadow pass and each camera refill the shared `drawList_`, so its
 * contents hold only until the next selection. Within a camera the order is clear or sky, opaque
 * batches, transparent batches, particles, ribbons, and later steps rely on GL state set by
 * earlier ones. GPU objects are made in the constructor or on first use, so a GL context has to be
 * current.
 */
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/animation/animator.h"
#include "platform/core/application.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/camera_view.h"
#include "platform/render/gl/gl_mesh.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/gl/gl_texture.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material_library.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/texture_synth.h"

namespace tess {

namespace {

// Separate units let DrawBatches bind the shadow map once per pass while the material texture
// changes with each batch.
constexpr int kTextureUnitMain = 0;
constexpr int kTextureUnitShadow = 1;

// One particle as uploaded, byte for byte: x, y, z and size, then the colour. The order has to
// match the {4, 4} layout given to `particleStream_`.
struct ParticleInstance {
    float positionSize[4];
    Color color;
};

// The numbers go to the lit shader as `uPattern` and must agree with it. Spelling them out keeps
// them fixed when the enum is reordered.
int PatternId(SurfacePattern p) {
    switch (p) {
        case SurfacePattern::None:
            return 0;
        case SurfacePattern::Road:
            return 1;
        case SurfacePattern::Windows:
            return 2;
        case SurfacePattern::GlassWindows:
            return 3;
        case SurfacePattern::Tiles:
            return 4;
        case SurfacePattern::Corrugated:
            return 5;
    }
    // Reached only by a value outside the enum, which is then drawn without a pattern.
    return 0;
}

int WaterId(MaterialKind kind) {
    if (kind == MaterialKind::WaterPerformant) return 1;
    if (kind == MaterialKind::WaterBeautiful) return 2;
    return 0;
}

// A mesh replaces the primitive, so the primitive kind counts only when the key has no mesh.
bool IsFlat(const BatchKey& key) {
    return !key.mesh &&
           (key.primitive == PrimitiveKind::Plane || key.primitive == PrimitiveKind::Quad);
}

// Layer 3 is in mask 8 (1 << 3). The range test has to come first, because shifting a 32-bit value
// by a negative amount or by 32 and more is undefined; such layers are in no mask.
bool InMask(std::uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && (mask & (1u << static_cast<unsigned>(layer))) != 0;
}

}  // namespace

// What RenderCamera works out once per camera and hands to its drawing steps, so they agree on
// eye, matrices and fog.
struct Renderer::CameraPass {
    Camera* camera = nullptr;
    CameraMatrices matrices;
    Vector3 eye;
    FogState fog;
    bool underwater = false;
};

// A program that fails to build does not stop the others; `error_` keeps the first message only.
Renderer::Renderer(ShaderDialect dialect) : alive_(std::make_shared<bool>(true)) {
    const auto build = [&](std::unique_ptr<GlProgram>& slot, const ShaderSource& source) {
        slot = std::make_unique<GlProgram>(source, dialect);
        if (!slot->Valid() && error_.empty()) error_ = slot->Error();
    };
    build(lit_, LitShader());
    build(shadow_, ShadowShader());
    build(sky_, SkyShader());
    build(particle_, ParticleShader());
    build(ribbon_, RibbonShader());
    // Filled in enum order, because DrawBatches uses the TextureKind value as the index.
    for (int kind = 0; kind < static_cast<int>(TextureKind::Count); ++kind) {
        textures_.push_back(
            std::make_unique<GlTexture>(MakeTexture(static_cast<TextureKind>(kind))));
    }
    // DrawBatches binds `shadowMap_` without a null check, even when no shadows are drawn, so a
    // map has to exist before the first frame.
    SetQuality(quality_);
    // No attributes: DrawSky issues three vertices without vertex data, but a vertex array still
    // has to be bound for the call.
    skyStream_ = std::make_unique<GlStream>(std::vector<int>{}, 0, false);
    particleCorners_ = std::make_unique<GlStream>(std::vector<int>{2}, 0, false);
    // Two triangles forming a square one unit wide around the origin, shared by all particle
    // instances.
    const float corners[12] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                               -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    particleCorners_->Upload(corners, sizeof(corners));
    particleStream_ = std::make_unique<GlStream>(std::vector<int>{4, 4}, 1, true);
    particleStream_->AttachStatic(*particleCorners_);
    ribbonStream_ = std::make_unique<GlStream>(std::vector<int>{3, 4}, 0, false);
}

// Releasing `alive_` makes the deleters set up in TargetFor do nothing for render textures that
// outlive the renderer.
Renderer::~Renderer() = default;

// `shadowMapSize_` is the size of the map that exists, which can differ from the quality's. Size 0
// keeps the old map, so going from 1024 to 0 and back to 1024 allocates nothing.
void Renderer::SetQuality(const RenderQuality& quality) {
    quality_ = quality;
    if (quality.shadowMapSize <= 0 || quality.shadowMapSize == shadowMapSize_) return;
    shadowMap_ = std::make_unique<GlFramebuffer>(GlFramebuffer::Kind::ShadowDepth,
                                                 quality.shadowMapSize, quality.shadowMapSize);
    shadowMapSize_ = quality.shadowMapSize;
}

// The overrides come first because the matrix cache reads them through a pointer while items are
// gathered. The last line frees GPU copies of content meshes that nobody owns any more.
void Renderer::Gather(EngineContext& context) {
    overrides_.clear();
    for (const Animator* animator : context.FindObjectsOfType<Animator>()) {
        CollectIKOverrides(*animator, overrides_);
    }
    WorldMatrixCache matrices(&overrides_);
    items_.clear();
    GatherRenderItems(context, matrices, items_);
    std::erase_if(meshes_, [](const auto& entry) { return entry.second.first.expired(); });
}

std::vector<Camera*> Renderer::ActiveCameras(EngineContext& context) const {
    std::vector<Camera*> cameras = context.FindObjectsOfType<Camera>();
    // A stable sort keeps cameras of equal depth in the order they were found, so which one draws
    // on top does not depend on the sort.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

void Renderer::RenderFrame(EngineContext& context, int width, int height) {
    stats_ = {};
    // Checked every frame, so a changed level takes effect on the next one; without an Application
    // the last quality set stays.
    if (const Application* app = context.Service<Application>())
        SetQuality(RenderQualityFor(app->QualityLevel()));
    time_ = static_cast<float>(context.Time().Time());
    // Meshes are wound for a left-handed view, where front faces appear clockwise; GL's default is
    // the opposite, and culling would remove the wrong side.
    glFrontFace(GL_CW);
    Gather(context);
    lighting_ = ReadLighting(context);
    const std::vector<Camera*> cameras = ActiveCameras(context);
    const Camera* main = nullptr;
    // The loop keeps the last match, so the screen camera with the highest depth wins. With only
    // off-screen cameras, the one with the lowest depth stands in.
    for (const Camera* c : cameras) {
        if (!c->targetTexture) main = c;
    }
    if (!main && !cameras.empty()) main = cameras.front();
    // Must come before the cameras, which sample this map. There is one per frame, placed for the
    // main camera and used by the others too.
    RenderShadowMap(main);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // With no camera nothing else would clear the screen, and old contents could show.
    if (cameras.empty()) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* camera : cameras) RenderCamera(context, *camera, width, height);
    stats_.cameras = cameras.size();
    // The last camera may have drawn into a texture, so the screen is bound again for whatever
    // draws next.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    // glClear obeys the depth mask, and the next frame's shadow pass clears before setting its own
    // mask, so it has to be left on.
    glDepthMask(GL_TRUE);
}

// Draws the depth of shadow casters as seen from the sun. On an early return `shadowsDrawn_` stays
// false, and DrawBatches then sets the shadow strength to 0 instead of using an outdated map.
void Renderer::RenderShadowMap(const Camera* mainCamera) {
    shadowsDrawn_ = false;
    if (!mainCamera || !lighting_.shadows || quality_.shadowMapSize <= 0 ||
        !shadowMap_->Complete())
        return;
    const Transform& t = mainCamera->GetTransform();
    const float radius = quality_.shadowRadius;
    // Most of what the camera sees lies ahead, so the centre is moved forward: a radius of 90 puts
    // it 54 metres in front.
    const Vector3 focus = t.Position() + t.Forward() * (radius * 0.6f);
    lightViewProjection_ = FitShadowView(focus, lighting_.sunDirection, radius, shadowMapSize_);
    ViewVolume view;
    view.eye = focus;
    view.viewProjection = lightViewProjection_;
    // A huge far distance keeps the far limit from dropping casters; the light's own matrix bounds
    // the selection.
    view.farClip = 1e9f;
    drawList_.Clear();
    SelectVisible(items_, view, drawList_);

    shadowMap_->Bind();
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Both sides are drawn, so flat and open shapes cast shadows whichever way they face the sun.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, more on steep slopes, so lit surfaces
    // do not shadow themselves in stripes.
    glPolygonOffset(2.0f, 4.0f);
    shadow_->Use();
    shadow_->Set("uViewProjection", lightViewProjection_);
    for (const auto& [key, batch] : drawList_.batches) {
        if (!key.castShadows || IsTransparent(MaterialFor(key.material))) continue;
        stats_.triangles += MeshFor(batch).DrawInstanced(batch.instances);
        ++stats_.drawCalls;
        ++stats_.shadowDrawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    shadowsDrawn_ = true;
}

// Null means the screen. The framebuffer belongs to the RenderTexture, and Resize drops it, so the
// next call here builds one in the new size.
GlFramebuffer* Renderer::TargetFor(Camera& camera) {
    RenderTexture* texture = camera.targetTexture;
    if (!texture) return nullptr;
    if (!texture->Gpu()) {
        auto made = std::make_unique<GlFramebuffer>(GlFramebuffer::Kind::Colour, texture->Width(),
                                                    texture->Height());
        const unsigned id = made->Texture();
        std::weak_ptr<bool> alive = alive_;
        std::shared_ptr<void> gpu(made.release(), [alive](void* p) {
            // Without the renderer the GL context is gone and took the objects with it.
            if (!alive.expired()) delete static_cast<GlFramebuffer*>(p);
        });
        texture->AttachGpu(std::move(gpu), id);
    }
    return static_cast<GlFramebuffer*>(texture->Gpu());
}

// A camera whose target is incomplete or empty is skipped before anything is changed on it;
// otherwise its `pixelSize` follows the target's size.
void Renderer::RenderCamera(EngineContext& context, Camera& camera, int screenWidth,
                            int screenHeight) {
    GlFramebuffer* target = TargetFor(camera);
    if (camera.targetTexture && (!target || !target->Complete())) return;
    const int width = target ? target->Width() : screenWidth;
    const int height = target ? target->Height() : screenHeight;
    if (width <= 0 || height <= 0) return;
    camera.pixelSize = {static_cast<float>(width), static_cast<float>(height)};

    CameraPass pass;
    pass.camera = &camera;
    pass.matrices = MatricesOf(camera, static_cast<float>(width) / static_cast<float>(height));
    pass.eye = camera.GetTransform().Position();
    // Reads `items_`, so Gather must have run this frame. The result picks the fog and, for a
    // solid background, replaces its colour with the fog's.
    pass.underwater = IsUnderWater(items_, pass.eye);
    pass.fog = FogFor(lighting_.settings, camera.fogEnabled, pass.underwater);

    if (target)
        target->Bind();
    else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }
    glDepthMask(GL_TRUE);
    // Skybox leaves the colour to DrawSky, which covers it. Depth keeps the picture of earlier
    // cameras and draws over it; Nothing also keeps their depth, so their geometry can still hide
    // this camera's.
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawSky(pass);
            break;
        case CameraClearFlags::SolidColor: {
            const Color c = pass.underwater ? pass.fog.color : camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    // Only the selection uses the shortened distances; the projection in `pass.matrices` was made
    // from the camera's unscaled settings.
    const ViewVolume view = LimitDrawDistance(ViewOf(camera), quality_);
    drawList_.Clear();
    SelectVisible(items_, view, drawList_);
    stats_.instances += drawList_.instanceCount;

    // Opaque surfaces go first to fill the depth buffer that the blended steps are tested against.
    // DrawParticles and DrawRibbons do not enable the depth test themselves but rely on
    // DrawBatches having done so.
    DrawBatches(pass, false);
    DrawBatches(pass, true);
    DrawParticles(context, pass);
    DrawRibbons(context, pass);
}

// Depth is neither tested nor written, so everything drawn afterwards lands in front of the sky.
// The inverse matrix turns screen positions back into world directions.
void Renderer::DrawSky(const CameraPass& pass) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_->Use();
    sky_->Set("uInverseViewProjection", pass.matrices.viewProjection.Inverse());
    sky_->Set("uSkyZenith", lighting_.settings.skyZenithColor);
    sky_->Set("uSkyHorizon", lighting_.settings.skyHorizonColor);
    sky_->Set("uSunDirection", lighting_.sunDirection);
    sky_->Set("uSunColor", lighting_.sunColor);
    sky_->Set("uFogColor", pass.fog.color);
    sky_->Set("uUnderwater", pass.underwater ? 1.0f : 0.0f);
    glBindVertexArray(skyStream_->Vao());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.drawCalls;
    stats_.triangles += 1;
    glDepthMask(GL_TRUE);
}

// Returns the GPU mesh of a batch, building it on first use. Content meshes are cached by address,
// so one edited in place keeps its old GPU copy.
GlMesh& Renderer::MeshFor(const DrawBatch& batch) {
    if (batch.key.mesh) {
        auto& entry = meshes_[batch.key.mesh];
        // A new mesh can be allocated at the address of a dead one; the expired check stops it
        // from being drawn with the old shape.
        if (!entry.second || entry.first.expired()) {
            entry.first = batch.mesh;
            entry.second = std::make_unique<GlMesh>(BuildTriangleMesh(*batch.key.mesh));
        }
        return *entry.second;
    }
    auto& mesh = primitives_[batch.key.primitive];
    if (!mesh) mesh = std::make_unique<GlMesh>(BuildPrimitiveMesh(batch.key.primitive));
    return *mesh;
}

// Runs twice per camera over the same list, each time skipping the batches of the other kind.
// Transparent ones test depth but do not write it, so they do not hide what is blended behind them
// later.
void Renderer::DrawBatches(const CameraPass& pass, bool transparent) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    lit_->Use();
    lit_->Set("uViewProjection", pass.matrices.viewProjection);
    lit_->Set("uLightViewProjection", lightViewProjection_);
    lit_->Set("uTexture", kTextureUnitMain);
    lit_->Set("uShadowMap", kTextureUnitShadow);
    lit_->Set("uSunDirection", lighting_.sunDirection);
    lit_->Set("uSunColor", lighting_.sunColor);
    lit_->Set("uAmbient", lighting_.settings.ambientLight);
    lit_->Set("uSkyZenith", lighting_.settings.skyZenithColor);
    lit_->Set("uSkyHorizon", lighting_.settings.skyHorizonColor);
    lit_->Set("uEye", pass.eye);
    lit_->Set("uFogColor", pass.fog.color);
    lit_->Set("uFogDensity", pass.fog.density);
    lit_->Set("uShadowStrength", shadowsDrawn_ ? lighting_.shadowStrength : 0.0f);
    // Taken from the map that exists, since the quality's size may be 0 and would divide by zero.
    lit_->Set("uShadowTexel", 1.0f / static_cast<float>(shadowMapSize_));
    lit_->Set("uTime", time_);
    shadowMap_->BindTexture(kTextureUnitShadow);
    for (const auto& [key, batch] : drawList_.batches) {
        const MaterialDesc& material = MaterialFor(key.material);
        if (IsTransparent(material) != transparent) continue;
        // Flat shapes have a single face and would vanish from behind; see-through ones show their
        // far side as well.
        if (transparent || IsFlat(key))
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        textures_[static_cast<std::size_t>(material.texture)]->Bind(kTextureUnitMain);
        lit_->Set("uPattern", PatternId(material.pattern));
        lit_->Set("uWater", WaterId(material.kind));
        lit_->Set("uTiling", material.tiling);
        lit_->Set("uSpecular", material.specular);
        lit_->Set("uTextureStrength", material.textureStrength);
        stats_.triangles += MeshFor(batch).DrawInstanced(batch.instances);
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
}

// Collects the particles of all systems this camera sees into one instanced draw: 300 particles
// cost one call and 600 triangles.
void Renderer::DrawParticles(EngineContext& context, const CameraPass& pass) {
    std::vector<ParticleInstance> instances;
    for (const ParticleSystem* system : context.FindObjectsOfType<ParticleSystem>()) {
        if (!InMask(pass.camera->cullingMask, system->Object().Layer())) continue;
        const std::vector<Particle>& particles = system->Particles();
        // With stride 4, ten particles give indices 0, 4 and 8, so three are drawn. The minimum of
        // 1 keeps the loop advancing.
        const std::size_t stride = static_cast<std::size_t>(std::max(quality_.particleStride, 1));
        for (std::size_t i = 0; i < particles.size(); i += stride) {
            const Particle& p = particles[i];
            instances.push_back({{p.position.x, p.position.y, p.position.z, system->SizeAt(p)},
                                 system->ColorAt(p)});
        }
    }
    if (instances.empty()) return;
    particleStream_->Upload(instances.data(), instances.size() * sizeof(ParticleInstance));
    // The camera's right and up axes span each square, so it faces the view however the camera is
    // turned.
    const Quaternion rotation = pass.camera->GetTransform().Rotation();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    particle_->Use();
    particle_->Set("uViewProjection", pass.matrices.viewProjection);
    particle_->Set("uCameraRight", rotation * Vector3::Right());
    particle_->Set("uCameraUp", rotation * Vector3::Up());
    particle_->Set("uEye", pass.eye);
    particle_->Set("uFogColor", pass.fog.color);
    particle_->Set("uFogDensity", pass.fog.density);
    glBindVertexArray(particleStream_->Vao());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(instances.size()));
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++stats_.drawCalls;
    stats_.triangles += instances.size() * 2;
}

// Lines and trails share one vertex list and one draw call. The strips are rebuilt for each camera
// because they turn towards its eye.
void Renderer::DrawRibbons(EngineContext& context, const CameraPass& pass) {
    std::vector<RibbonVertex> vertices;
    const std::uint32_t mask = pass.camera->cullingMask;
    for (const LineRenderer* line : context.FindObjectsOfType<LineRenderer>()) {
        if (!InMask(mask, line->Object().Layer())) continue;
        AppendRibbon(line->WorldPositions(), line->startWidth, line->endWidth, line->startColor,
                     line->endColor, pass.eye, vertices);
    }
    for (const TrailRenderer* trail : context.FindObjectsOfType<TrailRenderer>()) {
        if (!InMask(mask, trail->Object().Layer())) continue;
        std::vector<Vector3> points;
        // Starts at the object's present position and then walks the recorded points from the
        // back, so the start width and colour sit at the object and the end ones at the front of
        // the deque. A point that coincides with the object is skipped by AppendRibbon.
        points.push_back(trail->GetTransform().Position());
        for (auto it = trail->Points().rbegin(); it != trail->Points().rend(); ++it) {
            points.push_back(it->position);
        }
        AppendRibbon(points, trail->startWidth, trail->endWidth, trail->startColor, trail->endColor,
                     pass.eye, vertices);
    }
    if (vertices.empty()) return;
    // Uploaded as raw bytes, so RibbonVertex must match the {3, 4} layout given to the stream:
    // position, then colour.
    ribbonStream_->Upload(vertices.data(), vertices.size() * sizeof(RibbonVertex));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    ribbon_->Use();
    ribbon_->Set("uViewProjection", pass.matrices.viewProjection);
    ribbon_->Set("uEye", pass.eye);
    ribbon_->Set("uFogColor", pass.fog.color);
    ribbon_->Set("uFogDensity", pass.fog.density);
    glBindVertexArray(ribbonStream_->Vao());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++stats_.drawCalls;
    stats_.triangles += vertices.size() / 3;
}

// Reads the back buffer, so call it after RenderFrame and before the buffers are swapped, when the
// contents become undefined. A size of zero or less gives an empty image.
Image Renderer::ReadScreen(int width, int height) const {
    Image image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL returns the bottom row first, while images start at the top.
    FlipRows(image);
    // Blending leaves arbitrary alpha on the screen, which would make the picture see-through.
    // Alpha is every fourth byte: 3, 7, 11 and so on.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

}  // namespace tess
