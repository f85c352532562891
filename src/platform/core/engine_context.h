#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine_service.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

namespace tess {

// Progress of an asynchronous scene load or unload, polled by loading screens.
struct SceneOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool failed = false;
    std::string sceneName;
};

// Builds the objects of a named scene (the content loader). Returns false with a message
// when the scene cannot be built.
using SceneBuilder = std::function<bool(EngineContext&, Scene&, std::string& error)>;

// Everything one running game owns: scenes and their objects, the clock, the random
// source, the log, the engine services and the game's single instances. Tests create
// several contexts in one process to run several clients side by side.
class EngineContext {
public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    Clock& Time() { return clock_; }
    const Clock& Time() const { return clock_; }
    Log& GetLog() { return log_; }
    Random& Rng() { return random_; }
    ComponentRegistry& Registry() { return registry_; }
    RoutineScheduler& Routines() { return routines_; }

    // ---- Frame loop --------------------------------------------------------------
    // One frame of `deltaSeconds` real time (clamped); see docs/architecture.md for the order.
    void Tick(float deltaSeconds);
    // Headless: frames of exactly one physics step each.
    void RunFrames(int frames);
    void RunSeconds(double seconds);

    // ---- Objects -----------------------------------------------------------------
    // New active object in the active scene (or under `parent`, in the parent's scene).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Marks for removal at the end of the frame, or `delaySeconds` of game time later.
    void Destroy(GameObject& object, float delaySeconds = 0.0f);
    void Destroy(Component& component, float delaySeconds = 0.0f);
    // Removes at once; for loaders and tests, not for behaviours in the middle of a frame.
    void DestroyImmediate(GameObject& object);
    void DontDestroyOnLoad(GameObject& object);
    // Called by the content loader once a whole object tree is built: runs Awake/OnEnable.
    void BeginConstruction(GameObject& object) { object.constructing_ = true; }
    void FinishConstruction(GameObject& root);

    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    std::size_t ObjectCount() const;

    // ---- Scenes ------------------------------------------------------------------
    void SetBuildScenes(std::vector<std::string> namesByIndex) { buildScenes_ = std::move(namesByIndex); }
    void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    const std::vector<std::string>& BuildScenes() const { return buildScenes_; }
    // Replaces every loaded scene (except persistent objects) at the start of the next frame.
    std::shared_ptr<SceneOperation> LoadScene(int buildIndex);
    std::shared_ptr<SceneOperation> LoadScene(std::string_view name);
    // Adds a scene beside the loaded ones at the start of the next frame.
    std::shared_ptr<SceneOperation> LoadSceneAdditive(std::string_view name);
    std::shared_ptr<SceneOperation> UnloadScene(std::string_view name);
    // Loads a scene right now (for tests and tools); false with the message on failure.
    bool LoadSceneNow(std::string_view name, bool additive, std::string* error = nullptr);
    Scene* GetSceneByName(std::string_view name) const;
    Scene* ActiveScene() const { return activeScene_; }
    void SetActiveScene(Scene& scene) { activeScene_ = &scene; }
    std::vector<Scene*> LoadedScenes() const;
    // Holds the objects kept across scene loads (DontDestroyOnLoad).
    Scene& PersistentScene() const { return *persistentScene_; }
    // Changes whenever a scene is created or unloaded: for caches of what scenes hold.
    std::uint64_t SceneSetVersion() const { return sceneSetVersion_; }

    // ---- Single instances (the game's "static Instance" objects) -------------------
    template <class T>
    void SetInstance(T* instance);
    template <class T>
    T* Instance() const;

    // ---- Services ----------------------------------------------------------------
    template <class T>
    T& AddService(std::unique_ptr<T> service);
    template <class T>
    T* Service() const;

    // ---- Called by game objects and behaviours -------------------------------------
    void OnComponentAdded(Component& component);
    void RefreshBehaviour(Behaviour& behaviour);
    void MoveToScene(GameObject& object, Scene& scene);

private:
    struct TimedDestroy {
        double at;
        Ref<GameObject> object;
        Ref<Component> component;
    };
    struct PendingSceneOp {
        enum class Kind { Single, Additive, Unload } kind;
        std::string name;
        int buildIndex = -1;
        std::shared_ptr<SceneOperation> operation;
    };

    void RunPendingStarts();
    // Brings the list of running behaviours up to date before a pass over it.
    void RefreshRunning();
    void SetLive(Behaviour& behaviour, bool live);
    template <void (Behaviour::*Callback)()>
    void CallRunning();
    void RunFixedStep();
    void RunUpdates();
    void RunLateUpdates();
    void ApplyDestroys();
    void ApplySceneOperations();
    void DestroyObjectNow(GameObject& object);
    void DestroyRoots(const Scene& scene);
    void SweepDeadObjects();
    void StopRoutines(Behaviour& behaviour);
    void DestroyComponentNow(Component& component);
    void CollectSubtree(GameObject& object, std::vector<GameObject*>& out) const;
    void CompactBehaviours();
    void RemoveObjectFromScene(GameObject& object);
    Scene& CreateScene(std::string name, int buildIndex);
    bool BuildScene(Scene& scene, std::string& error);
    void UnloadSceneNow(Scene& scene);
    RoutineTime RoutineClock() const;
    std::shared_ptr<SceneOperation> Queue(PendingSceneOp::Kind kind, std::string name, int index);

    Clock clock_;
    Log log_;
    Random random_;
    ComponentRegistry registry_;

    // Declared before the scenes so that it outlives them: behaviours stop their
    // routines when destroyed.
    RoutineScheduler routines_;

    std::vector<std::unique_ptr<EngineService>> services_;
    std::unordered_map<std::type_index, EngineService*> serviceByType_;

    struct InstanceSlot {
        void* pointer = nullptr;
        std::weak_ptr<void> life;
    };
    std::unordered_map<std::type_index, InstanceSlot> instances_;

    std::vector<std::string> buildScenes_;
    SceneBuilder sceneBuilder_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* persistentScene_ = nullptr;
    std::vector<PendingSceneOp> sceneOps_;
    std::uint64_t sceneSetVersion_ = 0;

    // Every behaviour that has been added, in order; slots of removed ones are null until
    // the next compaction.
    std::vector<Behaviour*> behaviours_;
    bool behavioursHaveHoles_ = false;
    // The live, started ones among them, in the same order: what the frame callbacks walk.
    // A behaviour that stops running mid-pass leaves a null; the list is rebuilt before the
    // next pass after any change.
    std::vector<Behaviour*> running_;
    bool runningStale_ = false;
    std::vector<Ref<Behaviour>> pendingStarts_;
    std::vector<Ref<GameObject>> pendingObjectDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;
    std::vector<TimedDestroy> timedDestroys_;
    bool tearingDown_ = false;
};

template <class T>
T* EngineContext::FindObjectOfType(bool includeInactive) const {
    for (const auto& scene : scenes_) {
        for (const auto& object : scene->objects_) {
            if (object->destroyPending_ || !object->IsAlive()) continue;
            if (!includeInactive && !object->ActiveInHierarchy()) continue;
            if (T* found = object->GetComponent<T>()) {
                if constexpr (std::is_base_of_v<Behaviour, T>) {
                    if (!includeInactive && !found->Enabled()) continue;
                }
                return found;
            }
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> EngineContext::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& scene : scenes_) {
        for (const auto& object : scene->objects_) {
            if (object->destroyPending_ || !object->IsAlive()) continue;
            if (!includeInactive && !object->ActiveInHierarchy()) continue;
            std::vector<T*> own;
            object->GetComponents(own);
            for (T* found : own) {
                if constexpr (std::is_base_of_v<Behaviour, T>) {
                    if (!includeInactive && !found->Enabled()) continue;
                }
                out.push_back(found);
            }
        }
    }
    return out;
}

template <class T>
void EngineContext::SetInstance(T* instance) {
    InstanceSlot slot;
    slot.pointer = instance;
    if constexpr (std::is_base_of_v<EngineObject, T>) {
        if (instance) slot.life = instance->LifeToken();
    }
    instances_[std::type_index(typeid(T))] = std::move(slot);
}

template <class T>
T* EngineContext::Instance() const {
    const auto it = instances_.find(std::type_index(typeid(T)));
    if (it == instances_.end()) return nullptr;
    if constexpr (std::is_base_of_v<EngineObject, T>) {
        if (it->second.life.expired()) return nullptr;
    }
    return static_cast<T*>(it->second.pointer);
}

template <class T>
T& EngineContext::AddService(std::unique_ptr<T> service) {
    T& ref = *service;
    serviceByType_[std::type_index(typeid(T))] = service.get();
    services_.push_back(std::move(service));
    return ref;
}

template <class T>
T* EngineContext::Service() const {
    const auto it = serviceByType_.find(std::type_index(typeid(T)));
    return it == serviceByType_.end() ? nullptr : static_cast<T*>(it->second);
}

}  // namespace tess
