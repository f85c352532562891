#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/core/engine_context.h"
#include "platform/net/net_settings.h"

namespace tess {

class ContentLibrary;

struct EngineOptions {
    std::filesystem::path dataDir;     // empty: the player's data folder (XDG)
    std::filesystem::path contentDir;  // empty: the content folder of this build
    std::uint64_t seed = 1;
    bool memoryOnlyPrefs = false;      // tests: nothing written to disk
    bool echoLog = false;
    // Sound goes to the SDL audio device (the windowed game); otherwise it is mixed and dropped.
    bool audioDevice = false;
    // The network session's server, rates and nickname; members follow the master's scene,
    // late joiners included.
    NetSettings network = [] {
        NetSettings settings;
        settings.automatically_sync_scene = true;
        return settings;
    }();
};

// One running game's engine: a context with every headless service in place (physics,
// animation, preferences, the network session, the content library) and the engine's own
// component kinds registered. Game code adds its own kinds to Registry() afterwards.
class Engine {
public:
    explicit Engine(const EngineOptions& options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    EngineContext& Context() { return *context_; }
    ContentLibrary& Content() { return *content_; }

private:
    // Declared first so that it outlives the context, whose objects came from it.
    std::unique_ptr<ContentLibrary> content_;
    std::unique_ptr<EngineContext> context_;
};

}  // namespace tess
