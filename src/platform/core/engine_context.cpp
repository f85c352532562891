/*
 * Runs the frame loop of one game and owns the lifetime of its scenes, objects and behaviours.
 * Requests made during callbacks (starts, destroys, scene loads) are mostly queued, and Tick
 * drains each queue at a fixed point of the frame. A behaviour goes from RefreshBehaviour (Awake,
 * OnEnable) through RunPendingStarts (Start) into running_, the list the frame callbacks walk.
 * Removal has two stages: handles expire and entries in the behaviour lists become null first, and
 * SweepDeadObjects frees the objects afterwards. Callbacks can change nearly everything here, so
 * loops walk swapped-out batches, handles or indices rather than live iterators.
 */
#include "platform/core/engine_context.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {
constexpr const char* kPersistentSceneName = "DontDestroyOnLoad";
constexpr const char* kDefaultSceneName = "Untitled";
}  // namespace

// The persistent scene is created first and is not unloaded, so it stays at the front of scenes_
// and searches reach it before other scenes.
EngineContext::EngineContext() {
    persistentScene_ = &CreateScene(kPersistentSceneName, -1);
    activeScene_ = &CreateScene(kDefaultSceneName, -1);
}

EngineContext::~EngineContext() {
    // Makes RefreshBehaviour return at once, so a destroy callback that adds or enables something
    // cannot trigger Awake or OnEnable during teardown.
    tearingDown_ = true;
    // Objects go first, while the services their destroy callbacks use still exist.
    for (auto& scene : scenes_) DestroyRoots(*scene);
    scenes_.clear();
    services_.clear();
}

// ---- Frame loop ------------------------------------------------------------------------

RoutineTime EngineContext::RoutineClock() const {
    return {clock_.Time(), clock_.UnscaledTime(), clock_.FrameCount()};
}

// The order matters: scene changes come before any service or behaviour sees the frame, and queued
// destroys come after LateUpdate, so an object destroyed in Update still exists for the rest of
// the callbacks. Starts run again after the fixed steps, so behaviours added during physics get
// Start before their first Update.
void EngineContext::Tick(float deltaSeconds) {
    clock_.BeginFrame(deltaSeconds);
    routines_.SetTime(RoutineClock());
    ApplySceneOperations();
    // The service loops use an index and read the size each time, so a service added from inside a
    // callback does not invalidate the walk.
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->EarlyUpdate();
    RunPendingStarts();
    const int steps = clock_.TakeFixedSteps();
    for (int i = 0; i < steps; ++i) RunFixedStep();
    RunPendingStarts();
    RunUpdates();
    routines_.ResumeReady(RoutineClock());
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->AfterUpdate();
    RunLateUpdates();
    ApplyDestroys();
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->EndOfFrame();
}

void EngineContext::RunFrames(int frames) {
    // Dividing by the time scale cancels the scaling: with a step of 0.02 s and a scale of 0.5,
    // each frame gets 0.04 s of real time, which is 0.02 s of game time. The lower bound keeps a
    // paused game (scale 0) from dividing by zero.
    for (int i = 0; i < frames; ++i) Tick(clock_.FixedDeltaTime() / std::max(clock_.TimeScale(), 1e-6f));
}

void EngineContext::RunSeconds(double seconds) {
    // Rounds to the nearest whole step, so a quotient of 49.9999 still runs 50 frames. Less than
    // half a step runs none.
    RunFrames(static_cast<int>(std::lround(seconds / clock_.FixedDeltaTime())));
}

// Repeats until the queue is empty, so behaviours enabled by a Start get their own Start in the
// same call. The swap sends those additions to a fresh vector instead of the one being walked.
void EngineContext::RunPendingStarts() {
    while (!pendingStarts_.empty()) {
        std::vector<Ref<Behaviour>> batch;
        batch.swap(pendingStarts_);
        for (const Ref<Behaviour>& ref : batch) {
            Behaviour* behaviour = ref.Get();
            if (!behaviour) continue;
            // Cleared even when Start is skipped below: a behaviour disabled before its Start must
            // be able to queue again when it is next enabled.
            behaviour->startQueued_ = false;
            if (behaviour->started_ || !behaviour->live_) continue;
            // Set before the call, so a Start that disables and re-enables its own behaviour does
            // not queue a second one.
            behaviour->started_ = true;
            runningStale_ = true;
            behaviour->Start();
        }
    }
}

void EngineContext::RefreshRunning() {
    if (!runningStale_) return;
    running_.clear();
    for (Behaviour* b : behaviours_) {
        if (!b || !b->live_ || !b->started_) continue;
        // Remembering the position lets SetLive null the entry without a search.
        b->runSlot_ = running_.size();
        running_.push_back(b);
    }
    runningStale_ = false;
}

void EngineContext::SetLive(Behaviour& b, bool live) {
    b.live_ = live;
    runningStale_ = true;
    // runSlot_ may be left over from an earlier list, so the entry is cleared only if it still
    // holds this behaviour. Clearing it at once stops a pass already under way from calling a
    // behaviour that was just disabled or destroyed.
    if (!live && b.runSlot_ < running_.size() && running_[b.runSlot_] == &b)
        running_[b.runSlot_] = nullptr;
}

// Behaviours that start running during the pass get their first call in the next one.
// Callbacks only null entries, so the list's storage stays put while it is walked.
template <void (Behaviour::*Callback)()>
void EngineContext::CallRunning() {
    RefreshRunning();
    Behaviour* const* const list = running_.data();
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Behaviour* b = list[i]) (b->*Callback)();
    }
}

// Fixed time advances last, so FixedUpdate and the services' FixedStep both run at the time the
// step began. Pending starts run inside each step, so a behaviour created in one step can take
// part in the next step of the same frame.
void EngineContext::RunFixedStep() {
    clock_.SetInFixedStep(true);
    RunPendingStarts();
    CallRunning<&Behaviour::FixedUpdate>();
    const float dt = clock_.FixedDeltaTime();
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->FixedStep(dt);
    clock_.AdvanceFixedTime();
    clock_.SetInFixedStep(false);
}

void EngineContext::RunUpdates() {
    CallRunning<&Behaviour::Update>();
}

void EngineContext::RunLateUpdates() {
    CallRunning<&Behaviour::LateUpdate>();
}

// ---- Objects ---------------------------------------------------------------------------

GameObject& EngineContext::CreateObject(std::string name, Transform* parent) {
    Scene& scene = parent ? parent->Object().GetScene() : *activeScene_;
    auto object = std::make_unique<GameObject>(*this, scene, std::move(name));
    GameObject& ref = *object;
    // The object lives on the heap, so the reference taken above stays valid after the move and
    // when the list grows.
    scene.objects_.push_back(std::move(object));
    if (parent) {
        ref.transform_->parent_ = parent;
        parent->children_.push_back(ref.transform_);
        // A new object is itself active, so its state in the hierarchy is just its parent's. Under
        // an inactive parent, its behaviours wait for Awake until the parent becomes active.
        ref.activeInHierarchy_ = parent->Object().ActiveInHierarchy();
    }
    return ref;
}

void EngineContext::OnComponentAdded(Component& component) {
    auto* behaviour = component.AsBehaviour();
    if (!behaviour) return;
    // Behaviours without frame callbacks stay out of behaviours_ and so out of every pass, but
    // RefreshBehaviour still gives them Awake, OnEnable and Start.
    if (behaviour->UsesFrameCallbacks()) {
        behaviour->slot_ = behaviours_.size();
        behaviours_.push_back(behaviour);
    }
    RefreshBehaviour(*behaviour);
}

// Compares what the behaviour should be with live_ and runs only the callbacks for the difference,
// so repeated calls with no change do nothing. Awake needs only an active object and runs once,
// even for a disabled behaviour; OnEnable needs both.
void EngineContext::RefreshBehaviour(Behaviour& b) {
    if (tearingDown_ || !b.IsAlive() || b.destroyPending_) return;
    GameObject& object = b.Object();
    // Objects still being built wait for FinishConstruction, so Awake does not run on a
    // half-filled tree.
    if (object.constructing_ || object.destroyPending_) return;
    if (object.ActiveInHierarchy() && !b.awoken_) {
        b.awoken_ = true;
        b.Awake();
        if (!b.IsAlive() || b.destroyPending_) return;
    }
    // Worked out after Awake, which may have disabled the behaviour or deactivated its object. It
    // may also have refreshed this behaviour already, in which case live_ matches and OnEnable is
    // not repeated.
    const bool shouldLive = b.enabled_ && b.awoken_ && object.ActiveInHierarchy();
    if (shouldLive && !b.live_) {
        SetLive(b, true);
        b.OnEnable();
        // If OnEnable turned the behaviour off again it is still queued here, and RunPendingStarts
        // drops it because live_ is false.
        if (!b.started_ && !b.startQueued_) {
            b.startQueued_ = true;
            pendingStarts_.push_back(&b);
        }
    } else if (!shouldLive && b.live_) {
        SetLive(b, false);
        b.OnDisable();
        // Disabling only the behaviour leaves its routines running; they stop when the object
        // itself becomes inactive.
        if (!object.ActiveInHierarchy()) StopRoutines(b);
    }
}

void EngineContext::FinishConstruction(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    // The flag is cleared on the whole tree before the first Awake, so an Awake that touches
    // another object of the tree finds it ready to be refreshed.
    for (GameObject* object : subtree) object->constructing_ = false;
    // Awake may remove objects of the tree: hold handles.
    const std::vector<Ref<GameObject>> handles(subtree.begin(), subtree.end());
    for (const Ref<GameObject>& handle : handles) {
        // The handle and the component count are read again on each turn, because the previous
        // Awake may have removed the object or added components.
        for (std::size_t i = 0;; ++i) {
            GameObject* object = handle.Get();
            if (!object || i >= object->components_.size()) break;
            if (auto* behaviour = object->components_[i]->AsBehaviour()) {
                RefreshBehaviour(*behaviour);
            }
        }
    }
}

// With a delay, destroyPending_ stays false until the time comes, so the object behaves normally
// and can still be found. An earlier Destroy without delay wins, and the timed handle then finds
// nothing.
void EngineContext::Destroy(GameObject& object, float delaySeconds) {
    if (!object.IsAlive() || object.destroyPending_) return;
    if (delaySeconds > 0.0f) {
        timedDestroys_.push_back({clock_.Time() + delaySeconds, &object, nullptr});
        return;
    }
    object.destroyPending_ = true;
    pendingObjectDestroys_.push_back(&object);
}

void EngineContext::Destroy(Component& component, float delaySeconds) {
    if (!component.IsAlive() || component.destroyPending_) return;
    // The parent and child links live in the Transform, and the subtree walks here follow it
    // without a null check, so an object must keep its Transform as long as it exists.
    if (dynamic_cast<Transform*>(&component)) {
        log_.Info("Destroying a Transform is not allowed; destroy its game object instead");
        return;
    }
    if (delaySeconds > 0.0f) {
        timedDestroys_.push_back({clock_.Time() + delaySeconds, nullptr, &component});
        return;
    }
    component.destroyPending_ = true;
    pendingComponentDestroys_.push_back(&component);
}

// Runs the destroy callbacks and the sweep inside the call instead of queuing. The nulls left in
// behaviours_ wait for a later compaction; RefreshRunning skips them until then.
void EngineContext::DestroyImmediate(GameObject& object) {
    if (!object.IsAlive()) return;
    DestroyObjectNow(object);
    SweepDeadObjects();
}

void EngineContext::DestroyRoots(const Scene& scene) {
    // A destroy callback may remove other roots: hold handles, not pointers.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* root : scene.RootObjects()) roots.emplace_back(root);
    for (const Ref<GameObject>& root : roots) {
        if (GameObject* object = root.Get()) DestroyObjectNow(*object);
    }
    SweepDeadObjects();
}

void EngineContext::ApplyDestroys() {
    const double now = clock_.Time();
    std::vector<TimedDestroy> due;
    std::erase_if(timedDestroys_, [&](TimedDestroy& timed) {
        // An object destroyed at time 2.0 with a delay of 0.5 is due at 2.5, and a frame at
        // 2.499995 already counts.
        if (timed.at > now + 1e-5) return false;  // same float slack as routine waits
        due.push_back(std::move(timed));
        return true;
    });
    for (TimedDestroy& timed : due) {
        // Each entry holds either an object or a component. Without a delay, Destroy puts it on
        // the pending lists, which the loop below drains in this same frame.
        if (GameObject* object = timed.object.Get()) Destroy(*object);
        if (Component* component = timed.component.Get()) Destroy(*component);
    }
    // Destroy callbacks may destroy more; keep going until nothing is pending.
    while (!pendingComponentDestroys_.empty() || !pendingObjectDestroys_.empty()) {
        // Each round takes the components first, then the objects. Requests made by the callbacks
        // go to the emptied lists and are handled in the next round.
        std::vector<Ref<Component>> components;
        components.swap(pendingComponentDestroys_);
        for (const Ref<Component>& ref : components) {
            if (Component* component = ref.Get()) DestroyComponentNow(*component);
        }
        std::vector<Ref<GameObject>> objects;
        objects.swap(pendingObjectDestroys_);
        for (const Ref<GameObject>& ref : objects) {
            if (GameObject* object = ref.Get()) DestroyObjectNow(*object);
        }
    }
    SweepDeadObjects();
    CompactBehaviours();
}

// Lists a parent before its children, depth first: for A with children B and C, and D under B, the
// result is A, B, D, C.
void EngineContext::CollectSubtree(GameObject& object, std::vector<GameObject*>& out) const {
    out.push_back(&object);
    for (Transform* child : object.transform_->children_) CollectSubtree(child->Object(), out);
}

// Runs the callbacks for the whole tree, then expires its handles and detaches it, but frees
// nothing: the caller must follow with SweepDeadObjects.
void EngineContext::DestroyObjectNow(GameObject& object) {
    // A callback below may destroy this object (or part of it) again: the outer call does it.
    if (object.destroying_) return;
    const Ref<GameObject> self(object);
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    std::vector<Ref<GameObject>> handles(subtree.begin(), subtree.end());
    // Marked before any callback runs, so RefreshBehaviour leaves these objects alone and a
    // further Destroy on them is ignored.
    for (GameObject* o : subtree) {
        o->destroyPending_ = true;
        o->destroying_ = true;
    }
    const auto eachBehaviour = [&handles](const auto& call) {
        for (const Ref<GameObject>& handle : handles) {
            // Index loop with a liveness check each time: callbacks may add or remove.
            for (std::size_t i = 0;; ++i) {
                GameObject* o = handle.Get();
                if (!o || i >= o->components_.size()) break;
                if (auto* b = o->components_[i]->AsBehaviour()) call(*b);
            }
        }
    };
    // OnDisable reaches the whole tree before the first OnDestroy, so an OnDestroy does not meet
    // siblings or children that are still live.
    eachBehaviour([this](Behaviour& b) {
        if (b.live_) {
            SetLive(b, false);
            b.OnDisable();
        }
    });
    eachBehaviour([](Behaviour& b) {
        // A behaviour that never had Awake gets no OnDestroy. The flag is set before the call so
        // that a nested destroy cannot run it twice.
        if (b.awoken_ && !b.destroyCalled_) {
            b.destroyCalled_ = true;
            b.destroyPending_ = true;
            b.OnDestroy();
        }
    });
    // A callback may have destroyed an ancestor at once, which took this tree with it. The object
    // may then already be freed, so it must not be touched.
    if (!self) return;
    // Callbacks may have parented new objects under the tree; they go with it.
    subtree.clear();
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree) {
        for (const auto& component : o->components_) {
            if (auto* b = component->AsBehaviour()) {
                StopRoutines(*b);
                // Only the behaviour's own entry is cleared, since one without frame callbacks was
                // given no slot. Writing null instead of erasing keeps the slots of the others
                // correct until CompactBehaviours.
                if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
                    behaviours_[b->slot_] = nullptr;
                    behavioursHaveHoles_ = true;
                }
            }
            component->MarkDestroyed();
        }
        o->MarkDestroyed();
    }
    // Only the root needs cutting; the links inside the tree go away together with it.
    object.transform_->CutFromParent();
    // Scenes own the objects; the dead ones are dropped from the lists (which frees them) in
    // one sweep after the whole batch, so destroying n objects costs n, not n squared.
    for (GameObject* o : subtree) o->scene_->hasDead_ = true;
}

// Frees objects whose handles have expired, so raw pointers to them are invalid afterwards. Run it
// after a batch's callbacks, not among them.
void EngineContext::SweepDeadObjects() {
    for (const auto& scene : scenes_) {
        if (!scene->hasDead_) continue;
        scene->hasDead_ = false;
        std::erase_if(scene->objects_,
                      [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); });
    }
}

void EngineContext::StopRoutines(Behaviour& behaviour) {
    // The flag spares the scheduler a call for behaviours that never started a routine.
    if (behaviour.routinesStarted_) routines_.StopOwner(&behaviour);
}

// The same callback order as for a whole object, for one component. Expiring the handles and
// leaving the object's list come last; the component must not be used after that.
void EngineContext::DestroyComponentNow(Component& component) {
    if (auto* b = component.AsBehaviour()) {
        if (b->live_) {
            SetLive(*b, false);
            b->OnDisable();
        }
        if (b->awoken_ && !b->destroyCalled_) {
            b->destroyCalled_ = true;
            b->OnDestroy();
        }
        StopRoutines(*b);
        if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
            behaviours_[b->slot_] = nullptr;
            behavioursHaveHoles_ = true;
        }
    }
    component.MarkDestroyed();
    component.Object().EraseComponent(&component);
}

// Closes the gaps in order and renumbers: [A, null, C] becomes [A, C], and C's slot goes from 2 to
// 1. running_ has slots of its own and is not affected.
void EngineContext::CompactBehaviours() {
    if (!behavioursHaveHoles_) return;
    std::erase(behaviours_, nullptr);
    for (std::size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->slot_ = i;
    behavioursHaveHoles_ = false;
}

void EngineContext::MoveToScene(GameObject& object, Scene& scene) {
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree) {
        Scene& from = *o->scene_;
        // Skipping objects already in the target also guarantees two different lists below, so
        // adding to one cannot invalidate the iterator into the other. Only ownership moves;
        // addresses and handles stay valid.
        if (&from == &scene) continue;
        auto it = std::find_if(from.objects_.begin(), from.objects_.end(),
                               [o](const std::unique_ptr<GameObject>& p) { return p.get() == o; });
        if (it == from.objects_.end()) continue;
        scene.objects_.push_back(std::move(*it));
        from.objects_.erase(it);
        o->scene_ = &scene;
    }
}

// Moves the whole tree from its root, because a scene is unloaded through its root objects: a
// child kept alone would still be destroyed with its parent.
void EngineContext::DontDestroyOnLoad(GameObject& object) {
    Transform& root = object.GetTransform().Root();
    MoveToScene(root.Object(), *persistentScene_);
}

// The first match wins, persistent objects before others. Inactive objects and those waiting for
// removal at the end of the frame are skipped.
GameObject* EngineContext::Find(std::string_view name) const {
    for (const auto& scene : scenes_) {
        for (const auto& object : scene->objects_) {
            if (object->ActiveInHierarchy() && !object->destroyPending_ && object->Name() == name) {
                return object.get();
            }
        }
    }
    return nullptr;
}

GameObject* EngineContext::FindWithTag(std::string_view tag) const {
    for (const auto& scene : scenes_) {
        for (const auto& object : scene->objects_) {
            if (object->ActiveInHierarchy() && !object->destroyPending_ && object->CompareTag(tag)) {
                return object.get();
            }
        }
    }
    return nullptr;
}

std::vector<GameObject*> EngineContext::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& scene : scenes_) {
        for (const auto& object : scene->objects_) {
            if (object->ActiveInHierarchy() && !object->destroyPending_ && object->CompareTag(tag)) {
                found.push_back(object.get());
            }
        }
    }
    return found;
}

// Counts what the scenes own, including inactive and persistent objects and those marked for
// removal but not yet swept.
std::size_t EngineContext::ObjectCount() const {
    std::size_t count = 0;
    for (const auto& scene : scenes_) count += scene->objects_.size();
    return count;
}

// ---- Scenes ----------------------------------------------------------------------------

Scene& EngineContext::CreateScene(std::string name, int buildIndex) {
    ++sceneSetVersion_;
    scenes_.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
    return *scenes_.back();
}

std::shared_ptr<SceneOperation> EngineContext::Queue(PendingSceneOp::Kind kind, std::string name,
                                                     int index) {
    auto operation = std::make_shared<SceneOperation>();
    // Copied here because the next line moves the name into the queue. Caller and queue share the
    // operation, so the caller may drop its pointer without affecting the load.
    operation->sceneName = name;
    sceneOps_.push_back({kind, std::move(name), index, operation});
    return operation;
}

std::shared_ptr<SceneOperation> EngineContext::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        log_.Info("LoadScene: no scene at build index " + std::to_string(buildIndex));
        auto failed = std::make_shared<SceneOperation>();
        // Already done when returned, so a caller polling isDone does not wait for a load that was
        // never queued.
        failed->failed = failed->isDone = true;
        return failed;
    }
    return Queue(PendingSceneOp::Kind::Single, buildScenes_[static_cast<std::size_t>(buildIndex)],
                 buildIndex);
}

std::shared_ptr<SceneOperation> EngineContext::LoadScene(std::string_view name) {
    const auto it = std::find(buildScenes_.begin(), buildScenes_.end(), name);
    // A name outside the build list gets index -1 and is still queued; whether it can be built is
    // left to the scene builder.
    const int index = it == buildScenes_.end() ? -1 : static_cast<int>(it - buildScenes_.begin());
    return Queue(PendingSceneOp::Kind::Single, std::string(name), index);
}

std::shared_ptr<SceneOperation> EngineContext::LoadSceneAdditive(std::string_view name) {
    const auto it = std::find(buildScenes_.begin(), buildScenes_.end(), name);
    const int index = it == buildScenes_.end() ? -1 : static_cast<int>(it - buildScenes_.begin());
    return Queue(PendingSceneOp::Kind::Additive, std::string(name), index);
}

std::shared_ptr<SceneOperation> EngineContext::UnloadScene(std::string_view name) {
    return Queue(PendingSceneOp::Kind::Unload, std::string(name), -1);
}

void EngineContext::ApplySceneOperations() {
    std::vector<PendingSceneOp> ops;
    // Operations queued by callbacks during this pass land in the emptied list and wait for the
    // next frame.
    ops.swap(sceneOps_);
    for (PendingSceneOp& op : ops) {
        if (op.kind == PendingSceneOp::Kind::Unload) {
            if (Scene* scene = GetSceneByName(op.name)) UnloadSceneNow(*scene);
            else op.operation->failed = true;
        } else {
            std::string error;
            if (op.kind == PendingSceneOp::Kind::Single) {
                // A separate list of pointers, since UnloadSceneNow erases from scenes_. The
                // persistent scene is not in it.
                std::vector<Scene*> old = LoadedScenes();
                for (Scene* scene : old) UnloadSceneNow(*scene);
            }
            Scene& scene = CreateScene(op.name, op.buildIndex);
            if (op.kind == PendingSceneOp::Kind::Single || activeScene_ == nullptr) activeScene_ = &scene;
            if (!BuildScene(scene, error)) {
                op.operation->failed = true;
                log_.Error("Scene \"" + op.name + "\" failed to load: " + error);
            }
        }
        // Failed operations also end with full progress and isDone set, so callers have to check
        // failed as well.
        op.operation->progress = 1.0f;
        op.operation->isDone = true;
    }
}

bool EngineContext::BuildScene(Scene& scene, std::string& error) {
    // Set before the builder runs and kept if it fails: the scene then remains with whatever was
    // built so far.
    scene.loaded_ = true;
    if (!sceneBuilder_) {
        error = "no scene builder is installed (no content was installed in this context)";
        return false;
    }
    Scene* previousActive = activeScene_;
    // Objects a builder creates land in the scene being built.
    activeScene_ = &scene;
    const bool ok = sceneBuilder_(*this, scene, error);
    // The builder may have unloaded the previous active scene: only go back to it if it is
    // still one of ours.
    const bool previousStillLoaded =
        std::any_of(scenes_.begin(), scenes_.end(),
                    [&](const std::unique_ptr<Scene>& s) { return s.get() == previousActive; });
    // An additive load hands the active role back to the earlier scene. A single load made the new
    // scene active beforehand, so there is nothing to restore.
    if (previousActive && previousActive != &scene && previousStillLoaded) activeScene_ = previousActive;
    return ok;
}

// Follows the same steps as a queued load, but inside the call: without additive, every object
// outside the persistent scene is destroyed before this returns.
bool EngineContext::LoadSceneNow(std::string_view name, bool additive, std::string* error) {
    const auto it = std::find(buildScenes_.begin(), buildScenes_.end(), name);
    const int index = it == buildScenes_.end() ? -1 : static_cast<int>(it - buildScenes_.begin());
    if (!additive) {
        std::vector<Scene*> old = LoadedScenes();
        for (Scene* scene : old) UnloadSceneNow(*scene);
    }
    Scene& scene = CreateScene(std::string(name), index);
    if (!additive || activeScene_ == nullptr) activeScene_ = &scene;
    std::string message;
    const bool ok = BuildScene(scene, message);
    if (!ok) log_.Error("Scene \"" + std::string(name) + "\" failed to load: " + message);
    // Written on success too, replacing any text the caller had there.
    if (error) *error = message;
    return ok;
}

void EngineContext::UnloadSceneNow(Scene& scene) {
    if (&scene == persistentScene_) return;
    scene.unloading_ = true;
    // The destroy callbacks need the scene to exist, so its objects go before it is erased below.
    // After the erase, the reference serves only for comparing addresses.
    DestroyRoots(scene);
    CompactBehaviours();
    std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
    ++sceneSetVersion_;
    if (activeScene_ == &scene) {
        // The oldest remaining ordinary scene takes over: with Menu and Level loaded, unloading an
        // active Level activates Menu. The persistent scene is the last resort, so activeScene_
        // does not stay null.
        activeScene_ = nullptr;
        for (const auto& s : scenes_) {
            if (s.get() != persistentScene_) {
                activeScene_ = s.get();
                break;
            }
        }
        if (!activeScene_) activeScene_ = persistentScene_;
    }
}

// Loading the same name additively twice gives two scenes; this returns the older one.
Scene* EngineContext::GetSceneByName(std::string_view name) const {
    for (const auto& scene : scenes_) {
        if (scene->Name() == name) return scene.get();
    }
    return nullptr;
}

std::vector<Scene*> EngineContext::LoadedScenes() const {
    std::vector<Scene*> loaded;
    for (const auto& scene : scenes_) {
        if (scene.get() != persistentScene_) loaded.push_back(scene.get());
    }
    return loaded;
}

}  // namespace tess
