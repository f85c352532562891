/*
 * Starts an engine with in-memory preferences and an offline session, installs the game on it and,
 * by default, puts its own scene builder in front of the content's one. Scenes named after a world
 * are then built in code from the specs kept in worlds_, while other scenes still come from the
 * content. A test describes its world first, then calls StartMatch, then runs frames until the
 * state it waits for is reached. Time here is counted in fixed steps, not by the wall clock.
 */
#include "game/game_fixture.h"

#include "match/ffa_mode.h"
#include "match/game_components.h"
#include "match/game_manager.h"
#include "match/timed_match_mode.h"
#include "match/world.h"
#include "platform/content/content_library.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/storage/prefs_service.h"
#include "player/player.h"

namespace tess {

namespace {

// A name that parses to WorldType::None is no world either, so that scene is left to the content's
// builder.
bool IsWorldScene(std::string_view name) {
    WorldType type{};
    return WorldTypeFromName(name, type) && type != WorldType::None;
}

}  // namespace

GameObject& AddBox(EngineContext& context, std::string name, const Vector3& position,
                   const Vector3& size, const Vector3& euler, std::string_view tag) {
    GameObject& box = context.CreateObject(std::move(name));
    box.GetTransform().SetPositionAndRotation(position, Quaternion::Euler(euler));
    if (!tag.empty()) box.SetTag(std::string(tag));
    // The size goes to the collider and not to the transform's scale, so objects parented to the
    // box are not stretched.
    box.AddComponent<BoxCollider>().SetSize(size);
    return box;
}

namespace {

EngineOptions TestOptions() {
    EngineOptions options;
    options.memoryOnlyPrefs = true;
    return options;
}

}  // namespace

GameFixture::GameFixture(Worlds worlds)
    : engine_(TestOptions()),
      context_(engine_.Context()),
      prefs_(context_.Service<PrefsService>()->Store()),
      physics_(context_.Service<PhysicsWorld>()),
      session_(context_.Service<NetworkSession>()) {
    session_->SetOfflineMode(true);
    InstallGame(context_, engine_.Content());
    if (worlds == Worlds::Shipped) return;
    SceneBuilder fromContent = engine_.Content().MakeSceneBuilder();
    // The builder captures this and reads worlds_ at each load, so the fixture must stay at one
    // address. worlds_ is declared before engine_ and is therefore destroyed after it.
    context_.SetSceneBuilder(
        [this, fromContent](EngineContext& context, Scene& scene, std::string& error) {
            if (IsWorldScene(scene.Name())) return BuildWorld(context, scene, error);
            return fromContent(context, scene, error);
        });
}

GameFixture::~GameFixture() = default;

void GameFixture::SetWorld(WorldType type, std::vector<Vector3> spawns, WorldBuilder extra) {
    // The key is the scene name of the world. A second call for the same type replaces the whole
    // spec, and the change shows at the next load of that scene.
    worlds_[std::string(WorldTypeName(type))] = {std::move(spawns), std::move(extra), true};
}

void GameFixture::SetSilentWorld(WorldType type) {
    worlds_[std::string(WorldTypeName(type))] = {{}, {}, false};
}

void GameFixture::SetBrokenWorld(WorldType type) {
    // The values are spawns, extra, registers and builds. SetSilentWorld gives only the first
    // three, so its builds keeps the default true.
    worlds_[std::string(WorldTypeName(type))] = {{}, {}, false, false};
}

bool GameFixture::BuildWorld(EngineContext& context, Scene& scene, std::string& error) {
    WorldSpec layout{{{0, 0, 0}, {20, 0, 0}, {40, 0, 0}}, {}, true};
    if (const auto it = worlds_.find(scene.Name()); it != worlds_.end()) layout = it->second;
    // Refused before an object is created, so a failed load leaves no half-built ground behind.
    if (!layout.builds) {
        error = "layout.json: expected a list of blocks";
        return false;
    }
    // The box is 1 high and centred at y = -0.5, which puts its top at y = 0, the height of the
    // default spawn points.
    AddBox(context, "Ground", {0, -0.5f, 0}, {600, 1, 600}, {}, "Concrete");
    if (!layout.registers) return true;
    GameObject& object = context.CreateObject("World");
    World& world = object.AddComponent<World>();
    WorldTypeFromName(scene.Name(), world.TheWorld);
    int index = 0;
    for (const Vector3& at : layout.spawns) {
        GameObject& point =
            context.CreateObject("Spawn" + std::to_string(index++), &object.GetTransform());
        point.GetTransform().SetPosition(at);
        world.SpawnPos.emplace_back(&point.GetTransform());
    }
    // Runs last, so the test's own builder finds the ground and the spawn points already in place.
    if (layout.extra) layout.extra(context, world);
    return true;
}

void GameFixture::RunSeconds(double seconds) {
    // Adding 0.5 rounds to the nearest step. A quotient that comes out as 4.999 gives 5 frames,
    // where a plain cast would give 4.
    context_.RunFrames(static_cast<int>(seconds / Clock::kDefaultFixedDeltaTime + 0.5));
}

bool GameFixture::StartMatch(std::string_view lobbyType, MatchScripts scripts) {
    // Stored before the load, so that code run by the loading scene already finds the lobby type.
    prefs_.SetString("LobbyType", lobbyType);
    std::string error;
    if (!context_.LoadSceneNow("Match", false, &error)) return false;
    if (scripts == MatchScripts::Held) {
        for (FFAMode* mode : context_.FindObjectsOfType<FFAMode>(true)) mode->SetEnabled(false);
        for (TimedMatchMode* mode : context_.FindObjectsOfType<TimedMatchMode>(true))
            mode->SetEnabled(false);
    }
    return true;
}

// The condition is tested before each frame and once more after the last. One that already holds
// costs no frame, and one reached on the final frame still counts.
bool GameFixture::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    const int frames = static_cast<int>(maxSeconds / Clock::kDefaultFixedDeltaTime);
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        context_.RunFrames(1);
    }
    return done();
}

bool GameFixture::RunUntilSetUp(double maxSeconds) {
    return RunUntil([this] { return Hub() && Hub()->Init; }, maxSeconds);
}

GameManager* GameFixture::Hub() const {
    return GameManager::Instance(context_);
}

Player* GameFixture::LocalPlayer() const {
    const GameManager* hub = Hub();
    return hub ? hub->LocalCharacter() : nullptr;
}

int GameFixture::LogCount(std::string_view text) {
    int count = 0;
    for (const Log::Line& line : context_.GetLog().Lines()) {
        if (line.text.find(text) != std::string::npos) ++count;
    }
    return count;
}

}  // namespace tess
