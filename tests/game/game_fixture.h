#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "match/world_type.h"
#include "platform/core/engine_context.h"
#include "platform/core/math.h"
#include "platform/engine.h"
#include "platform/network/network_session.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/prefs.h"

namespace tess {

class GameManager;
class Player;
class World;

// A headless game on the engine set-up (preferences in memory, the network session offline),
// with worlds built in code so that a test controls the ground.
class GameFixture {
public:
    using WorldBuilder = std::function<void(EngineContext&, World&)>;
    // Worlds built in code by default, or the shipped world scenes.
    enum class Worlds { Built, Shipped };

    explicit GameFixture(Worlds worlds = Worlds::Built);
    ~GameFixture();

    EngineContext& Context() { return context_; }
    Prefs& GetPrefs() { return prefs_; }
    NetworkSession& Session() { return *session_; }
    PhysicsWorld& Physics() { return *physics_; }

    // World scenes of this name are a flat ground with a World of `spawns` spawn points, then
    // `extra` adds what the test needs. Unknown world names get the same with three points.
    void SetWorld(WorldType type, std::vector<Vector3> spawns, WorldBuilder extra = {});
    // A world scene that builds its ground but never registers a World.
    void SetSilentWorld(WorldType type);
    // A world scene whose layout cannot be built: its load fails.
    void SetBrokenWorld(WorldType type);

    // Whether the modes' match scripts run, or are held so that a test starts the match
    // (sets `IsGameStarted`) itself.
    enum class MatchScripts { Run, Held };

    // Stores "LobbyType" and loads the match scene, the way the lobby hands over.
    bool StartMatch(std::string_view lobbyType, MatchScripts scripts = MatchScripts::Run);
    // Runs frames until the hub has finished its set-up (false after `maxSeconds`).
    bool RunUntilSetUp(double maxSeconds = 10.0);
    bool RunUntil(const std::function<bool()>& done, double maxSeconds);
    void RunSeconds(double seconds);

    GameManager* Hub() const;
    Player* LocalPlayer() const;
    // Lines of the engine log containing `text`.
    int LogCount(std::string_view text);

private:
    struct WorldSpec {
        std::vector<Vector3> spawns;
        WorldBuilder extra;
        bool registers = true;
        bool builds = true;
    };
    bool BuildWorld(EngineContext& context, Scene& scene, std::string& error);

    std::map<std::string, WorldSpec, std::less<>> worlds_;
    Engine engine_;
    EngineContext& context_;
    Prefs& prefs_;
    PhysicsWorld* physics_ = nullptr;
    NetworkSession* session_ = nullptr;
};

// A static box collider (ground, ramps, steps, roofs) at `position`, turned by `euler`.
GameObject& AddBox(EngineContext& context, std::string name, const Vector3& position,
                   const Vector3& size, const Vector3& euler = {}, std::string_view tag = {});

}  // namespace tess
