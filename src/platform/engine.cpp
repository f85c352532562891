/*
 * Builds a running engine in one constructor: the content library and context come first, then the
 * log and random seed settings, the component kinds, the services and finally the installed
 * content. The services live in that one context, and several receive it while being built. The
 * options decide where content and preferences are found and whether sound reaches a device.
 */
#include "platform/engine.h"

#include "platform/animation/animation_system.h"
#include "platform/audio/audio_components.h"
#include "platform/content/content_library.h"
#include "platform/input/input_service.h"
#include "platform/network/network_session.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/prefs_service.h"
#include "platform/ui/ui_components.h"

namespace tess {

namespace {

// memoryOnlyPrefs wins over dataDir, so no directory is looked up in that mode; otherwise an empty
// dataDir falls back to DefaultDataDir().
std::unique_ptr<Prefs> OpenPrefs(const EngineOptions& options, Log& log) {
    if (options.memoryOnlyPrefs) return Prefs::InMemory();
    const std::filesystem::path dir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    return Prefs::Open(dir / kPrefsFileName, log);
}

void RegisterEngineComponents(ComponentRegistry& registry) {
    RegisterPhysicsComponents(registry);
    RegisterAnimationComponents(registry);
    RegisterRenderComponents(registry);
    registry.Register<NetworkView>("NetworkView");
    RegisterUiComponents(registry);
    RegisterAudioComponents(registry);
}

}  // namespace

Engine::Engine(const EngineOptions& options)
    : content_(std::make_unique<ContentLibrary>(
          options.contentDir.empty() ? ContentLibrary::DefaultRoot() : options.contentDir)),
      context_(std::make_unique<EngineContext>()) {
    EngineContext& context = *context_;
    context.GetLog().SetEcho(options.echoLog);
    context.Rng().Seed(options.seed);
    RegisterEngineComponents(context.Registry());

    context.AddService(std::make_unique<PhysicsWorld>());
    context.AddService(std::make_unique<InputService>(context));
    AddAnimationSystem(context, content_->Root() / "animation");
    AddUiService(context);
    AddAudioService(context, options.audioDevice ? AudioOutput::Device : AudioOutput::Null);
    context.AddService(std::make_unique<PrefsService>(OpenPrefs(options, context.GetLog())));
    auto& session = context.AddService(std::make_unique<NetworkSession>(context, options.network));
    // The lambda keeps a reference to the context, which is heap-allocated and owned by this
    // engine, so it stays at one address until the engine is destroyed.
    session.SetSpawner([&context](std::string_view resource, const Vector3& p, const Quaternion& r) {
        return Instantiate(context, resource, p, r);
    });

    std::string error;
    // A content failure is logged and construction still completes, so the caller sees it only in
    // the log.
    if (!InstallContent(context, *content_, &error)) context.GetLog().Error("Content: " + error);
}

// Defaulted here because unique_ptr needs the complete ContentLibrary type to delete it, and the
// header only forward-declares that class.
Engine::~Engine() = default;

}  // namespace tess
