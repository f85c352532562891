/*
 * Drives EngineContext through short scripted frames and checks which callbacks objects receive,
 * in what order, and when destroyed things disappear. Behaviours defined here write labelled
 * entries into a journal or bump counters, and the tests compare these with exact expected
 * results. The usual path is to create objects, attach behaviours, clear the journal of setup
 * callbacks, run frames or trigger a removal, and then read the journal and the Ref handles. A
 * journal that teardown can still write to has to be declared before its context, because locals
 * are destroyed in reverse order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine_context.h"

namespace tess {
namespace {

// Records every callback it receives into a shared journal.
class Recorder : public Behaviour {
public:
    // With no journal the recorder still counts updates, so tests that only need the counter can
    // attach it without arguments.
    explicit Recorder(std::vector<std::string>* journal = nullptr, std::string label = "r")
        : journal_(journal), label_(std::move(label)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    int updates = 0;

private:
    void Note(const char* what) {
        // Joins label and callback name with a dot, so label "v" and "Awake" give "v.Awake".
        // Expected lists in the tests depend on this exact format.
        if (journal_) journal_->push_back(label_ + "." + what);
    }
    std::vector<std::string>* journal_;
    std::string label_;
};

class Counter : public Behaviour {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

TEST(Lifecycle, FirstFrameRunsCallbacksInOrder) {
    std::vector<std::string> journal;  // outlives the context, whose teardown still reports
    EngineContext context;
    GameObject& object = context.CreateObject("A");
    object.AddComponent<Recorder>(&journal);
    // Both callbacks have run by the time AddComponent returns, before any frame. Start waits for
    // the first frame, which is why it shows up only in the second list.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    journal.clear();
    context.RunFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
    std::vector<std::string> journal;  // outlives the context, whose teardown still reports
    EngineContext context;
    GameObject& parent = context.CreateObject("Parent");
    parent.SetActive(false);
    // The child is active itself; only its parent is off. ActiveInHierarchy is therefore false
    // although nobody called SetActive on the child.
    GameObject& child = context.CreateObject("Child", &parent.GetTransform());
    child.AddComponent<Recorder>(&journal);
    context.RunFrames(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    parent.SetActive(true);
    // Waking happens inside SetActive, with no frame in between. Start is still missing from the
    // list because no frame has run since.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    parent.SetActive(false);
    EXPECT_EQ(journal.back(), "r.OnDisable");
}

TEST(Lifecycle, DisabledBehaviourGetsNoUpdatesButStaysAwake) {
    EngineContext context;
    auto& recorder = context.CreateObject("A").AddComponent<Recorder>();
    recorder.SetEnabled(false);
    context.RunFrames(3);
    EXPECT_EQ(recorder.updates, 0);
    recorder.SetEnabled(true);
    context.RunFrames(2);
    // Only the two frames after re-enabling count; the three frames spent disabled are not made up
    // for.
    EXPECT_EQ(recorder.updates, 2);
}

// A behaviour earlier in the order switches a later one off during Update, and on again a
// frame later: the later one misses that very pass, and comes back in its place in the order.
TEST(Lifecycle, SwitchedOffDuringAPassIsSkippedAndComesBackInItsPlace) {
    struct Case {
        const char* how;
        // A plain function pointer is enough because the lambdas below capture nothing; the target
        // comes in as a parameter.
        void (*set)(Recorder& target, bool on);
    };
    const Case cases[] = {
        {"enabled flag", [](Recorder& target, bool on) { target.SetEnabled(on); }},
        {"object active", [](Recorder& target, bool on) { target.Object().SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        class Switcher : public Behaviour {
        public:
            // Starts as a callable that does nothing, because calling an empty std::function
            // throws and Update already runs in the first frame.
            std::function<void()> onUpdate = [] {};
            void Update() override { onUpdate(); }
        };
        std::vector<std::string> journal;
        EngineContext context;
        // Creation order A, B, C is the update order the expected lists rely on: the switcher has
        // to run before "b" in the same pass.
        auto& switcher = context.CreateObject("A").AddComponent<Switcher>();
        auto& b = context.CreateObject("B").AddComponent<Recorder>(&journal, "b");
        context.CreateObject("C").AddComponent<Recorder>(&journal, "c");
        // Gets Start out of the way, so that the later lists hold only per-frame callbacks.
        context.RunFrames(1);

        switcher.onUpdate = [&] { c.set(b, false); };
        journal.clear();
        context.RunFrames(1);
        // FixedUpdate comes before Update, so "b" still gets it. The switch then happens inside
        // A's Update: "b.OnDisable" is logged at once, and "b" misses both Update and LateUpdate
        // of this frame while "c" carries on.
        EXPECT_EQ(journal, (std::vector<std::string>{"b.FixedUpdate", "c.FixedUpdate",
                                                     "b.OnDisable", "c.Update", "c.LateUpdate"}));

        switcher.onUpdate = [&] { c.set(b, true); };
        // The frame that switches "b" back on is not checked itself; the journal is cleared
        // afterwards and the next full frame is compared.
        context.RunFrames(1);
        switcher.onUpdate = [] {};
        journal.clear();
        context.RunFrames(1);
        // "b" stands ahead of "c" in every pass again. Had re-enabling appended it to the end of
        // the order, "c" would come first.
        EXPECT_EQ(journal, (std::vector<std::string>{"b.FixedUpdate", "c.FixedUpdate", "b.Update",
                                                     "c.Update", "b.LateUpdate", "c.LateUpdate"}));
    }
}

TEST(Destroy, IsDeferredToTheEndOfTheFrame) {
    std::vector<std::string> journal;  // outlives the context, whose teardown still reports
    EngineContext context;
    GameObject& victim = context.CreateObject("Victim");
    victim.AddComponent<Recorder>(&journal, "v");

    // Destroys the victim during Update; the victim must still run its LateUpdate this frame.
    class Killer : public Behaviour {
    public:
        Ref<GameObject> target;
        void Update() override {
            if (GameObject* t = target.Get()) Context().Destroy(*t);
        }
    };
    auto& killer = context.CreateObject("Killer").AddComponent<Killer>();
    killer.target = &victim;
    // The Ref is what can be asked after the frame; the plain reference to the victim no longer
    // refers to a live object by then.
    Ref<GameObject> handle = &victim;

    context.RunFrames(1);
    EXPECT_FALSE(handle);
    // Only the end of the journal matters here. Before these three entries come Awake, OnEnable,
    // Start, FixedUpdate and Update, so there are eight in total and stepping back three stays in
    // range.
    const std::vector<std::string> tail(journal.end() - 3, journal.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"v.LateUpdate", "v.OnDisable", "v.OnDestroy"}));
    EXPECT_EQ(context.Find("Victim"), nullptr);
}

TEST(Destroy, AfterDelayHappensOnTheFrameTheTimeIsReached) {
    EngineContext context;
    GameObject& object = context.CreateObject("Timed");
    Ref<GameObject> handle = &object;
    context.Destroy(object, 0.1f);  // five physics steps of 0.02 s
    // Four frames reach 0.08 s, short of the delay, and two more reach 0.12 s, past it. Frame
    // five, right at 0.10 s, is left unchecked, so float rounding cannot decide the result.
    context.RunFrames(4);
    EXPECT_TRUE(handle);
    context.RunFrames(2);
    EXPECT_FALSE(handle);
}

TEST(Destroy, TakesChildrenAndExpiresEveryHandle) {
    EngineContext context;
    GameObject& root = context.CreateObject("Root");
    GameObject& child = context.CreateObject("Child", &root.GetTransform());
    auto& counter = child.AddComponent<Counter>();
    Ref<GameObject> childHandle = &child;
    Ref<Counter> componentHandle = &counter;
    Ref<Transform> transformHandle = &child.GetTransform();
    // Only the root is handed over. The child, its Counter and its Transform have to go with it,
    // and each kind of handle must notice.
    context.Destroy(root);
    context.RunFrames(1);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(componentHandle);
    EXPECT_FALSE(transformHandle);
    EXPECT_EQ(context.ObjectCount(), 0u);
}

// Thousands of roots with a child each, every other root taking a partner with it from its
// OnDestroy: each way of removing them all leaves nothing and calls each OnDestroy once.
TEST(Destroy, ManyObjectsLeaveNothingBehindAndEachOnDestroyRunsOnce) {
    // Counts its own OnDestroy calls in a slot owned by the test, because the component itself is
    // gone when the count is read.
    class Tally : public Behaviour {
    public:
        // Has to be set right after AddComponent, since OnDestroy writes through it without a null
        // check.
        int* destroyed = nullptr;
        Ref<GameObject> partner;
        void OnDestroy() override {
            ++*destroyed;
            // The partner may have been removed already, in which case the Ref reads null and
            // nothing is requested.
            if (GameObject* p = partner.Get()) Context().Destroy(*p);
        }
    };
    struct Case {
        const char* how;
        // Takes the roots as raw pointers, which are valid only until the first removal.
        void (*remove)(EngineContext& context, const std::vector<GameObject*>& roots);
    };
    const Case cases[] = {
        {"Destroy, then a frame",
         [](EngineContext& context, const std::vector<GameObject*>& roots) {
             // Every root is requested here, partners included, so a partner can be requested
             // again from an OnDestroy. Its count must still end at one.
             for (GameObject* root : roots) context.Destroy(*root);
             context.RunFrames(1);
         }},
        {"scene unload",
         [](EngineContext& context, const std::vector<GameObject*>&) {
             context.UnloadScene(context.ActiveScene()->Name());
             context.RunFrames(1);
         }},
        {"DestroyImmediate", [](EngineContext& context, const std::vector<GameObject*>& roots) {
             // Turns the raw pointers into Refs before anything is removed. Removing one root can
             // take its partner along, and a Ref then reads null where a raw pointer would dangle.
             std::vector<Ref<GameObject>> handles(roots.begin(), roots.end());
             for (const Ref<GameObject>& root : handles) {
                 if (GameObject* live = root.Get()) context.DestroyImmediate(*live);
             }
         }}};
    constexpr int kRoots = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        EngineContext context;
        // Root i uses slot 2 * i and its child slot 2 * i + 1, so root 3 has slots 6 and 7. The
        // vector gets its full size up front, because the components keep pointers to its elements
        // and growth would move them.
        std::vector<int> destroyed(kRoots * 2, 0);
        std::vector<GameObject*> roots;
        for (int i = 0; i < kRoots; ++i) {
            GameObject& root = context.CreateObject("Root");
            GameObject& child = context.CreateObject("Child", &root.GetTransform());
            root.AddComponent<Tally>().destroyed = &destroyed[2 * i];
            child.AddComponent<Tally>().destroyed = &destroyed[2 * i + 1];
            roots.push_back(&root);
        }
        // Pairs the roots as (0, 1), (2, 3) and so on. The bound i + 1 < kRoots keeps the partner
        // index inside the vector.
        for (int i = 0; i + 1 < kRoots; i += 2)
            roots[i]->GetComponent<Tally>()->partner = roots[i + 1];
        context.RunFrames(1);
        // Children count as objects too, hence 8000 for 4000 roots. This is an ASSERT because the
        // removal checks mean nothing if the setup is incomplete.
        ASSERT_EQ(context.ObjectCount(), static_cast<std::size_t>(kRoots * 2));

        c.remove(context, roots);
        EXPECT_EQ(context.ObjectCount(), 0u);
        // Counts the slots that hold exactly 1, so both a skipped OnDestroy (0) and a repeated one
        // (2) lower the number and fail.
        EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), 1), kRoots * 2);
    }
}

TEST(Destroy, ComponentAloneLeavesItsObject) {
    EngineContext context;
    GameObject& object = context.CreateObject("Holder");
    auto& counter = object.AddComponent<Counter>();
    Ref<Counter> handle = &counter;
    context.Destroy(counter);
    EXPECT_EQ(object.GetComponent<Counter>(), nullptr);  // gone from lookups at once
    context.RunFrames(1);
    EXPECT_FALSE(handle);
    // Compares addresses, so the holder must be the same object and not merely one with the same
    // name.
    EXPECT_EQ(context.Find("Holder"), &object);
}

TEST(Destroy, ObjectsDestroyedInOnDestroyAreRemovedInTheSameFrame) {
    EngineContext context;
    class Chain : public Behaviour {
    public:
        Ref<GameObject> next;
        void OnDestroy() override {
            // This request arrives while the frame is already removing objects. One RunFrames(1)
            // has to be enough for both, so the removal must also pick up requests made while it
            // runs.
            if (GameObject* n = next.Get()) Context().Destroy(*n);
        }
    };
    GameObject& first = context.CreateObject("First");
    GameObject& second = context.CreateObject("Second");
    first.AddComponent<Chain>().next = &second;
    Ref<GameObject> secondHandle = &second;
    context.Destroy(first);
    context.RunFrames(1);
    EXPECT_FALSE(secondHandle);
}

// Removes another object at once from its own OnDestroy, as a manager tearing down its parts.
class RemovesOther : public Behaviour {
public:
    Ref<GameObject> other;
    void OnDestroy() override {
        // DestroyImmediate, unlike Destroy, removes the target before this call returns, so
        // whoever is walking over the objects finds one missing afterwards.
        if (GameObject* o = other.Get()) Context().DestroyImmediate(*o);
    }
};

// Requests a component's destruction from its own OnDestroy.
class RequestsDestroy : public Behaviour {
public:
    Ref<Component> target;
    void OnDestroy() override {
        // Destroy only files a request, so the target is still pending while the teardown that
        // called this OnDestroy goes on to reach it.
        if (Component* c = target.Get()) Context().Destroy(*c);
    }
};

// The ways an object can go before a requested component removal is carried out.
enum class TakeDown { DestroyImmediate, UnloadScene, ContextTeardown, SiblingOnDestroy };

struct PendingDestroyCase {
    // Becomes the suffix of the test name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    TakeDown how;
};

class PendingComponentDestroy : public ::testing::TestWithParam<PendingDestroyCase> {};

// A component whose Destroy() is still pending gets its OnDestroy when its object goes first.
TEST_P(PendingComponentDestroy, StillGetsOnDestroyOnce) {
    const PendingDestroyCase& c = GetParam();
    std::vector<std::string> journal;
    {
        // Lives in an inner block so that its destructor runs before the journal is compared. For
        // ContextTeardown that destructor is the whole action under test.
        EngineContext context;
        // Adds no objects and reports success, so each load of "Level" gives an empty scene.
        context.SetSceneBuilder([](EngineContext&, Scene&, std::string&) { return true; });
        ASSERT_TRUE(context.LoadSceneNow("Level", false));
        GameObject& object = context.CreateObject("Holder");
        if (c.how == TakeDown::SiblingOnDestroy) {
            // Added ahead of the recorder so that its OnDestroy comes first and can request the
            // recorder's removal while the object is already being destroyed.
            auto& first = object.AddComponent<RequestsDestroy>();
            first.target = &object.AddComponent<Recorder>(&journal);
        } else {
            // No frame runs after this, so the request stays pending until the object itself is
            // taken down.
            context.Destroy(object.AddComponent<Recorder>(&journal));
        }
        // Drops Awake and OnEnable. OnDisable is still expected after this point, which shows that
        // Destroy on its own does not call it.
        journal.clear();
        switch (c.how) {
            case TakeDown::DestroyImmediate:
            case TakeDown::SiblingOnDestroy:
                context.DestroyImmediate(object);
                break;
            case TakeDown::UnloadScene:
                // Loading the level again takes down the first one together with the object in it.
                ASSERT_TRUE(context.LoadSceneNow("Level", false));
                break;
            // Nothing to do here: leaving the block destroys the context.
            case TakeDown::ContextTeardown:
                break;
        }
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PendingComponentDestroy,
    ::testing::Values(PendingDestroyCase{"DestroyImmediate", TakeDown::DestroyImmediate},
                      PendingDestroyCase{"UnloadScene", TakeDown::UnloadScene},
                      PendingDestroyCase{"ContextTeardown", TakeDown::ContextTeardown},
                      PendingDestroyCase{"SiblingOnDestroy", TakeDown::SiblingOnDestroy}),
    [](const ::testing::TestParamInfo<PendingDestroyCase>& info) { return std::string(info.param.name); });

// The parameter is true for removal by loading a scene and false for removal by the context's
// destructor.
class RootRemovedDuringTeardown : public ::testing::TestWithParam<bool> {};

// Scenes are torn down root by root; a root's OnDestroy may remove a later root first.
TEST_P(RootRemovedDuringTeardown, EachRootIsDestroyedOnce) {
    const bool unload = GetParam();
    std::vector<std::string> journal;
    {
        EngineContext context;
        context.SetSceneBuilder([](EngineContext&, Scene&, std::string&) { return true; });
        ASSERT_TRUE(context.LoadSceneNow("Level", false));
        // Created before "Second", so teardown reaches it first, while "Second" is still waiting
        // for its turn.
        GameObject& first = context.CreateObject("First");
        GameObject& second = context.CreateObject("Second");
        // The child gets its recorder before its parent does, so the expected order below follows
        // the hierarchy and not the order in which components were added.
        context.CreateObject("Child", &second.GetTransform()).AddComponent<Recorder>(&journal, "child");
        second.AddComponent<Recorder>(&journal, "second");
        first.AddComponent<RemovesOther>().other = &second;
        journal.clear();
        if (unload) {
            ASSERT_TRUE(context.LoadSceneNow("Level", false));
            EXPECT_EQ(context.ObjectCount(), 0u);
        }
    }
    // The whole subtree is disabled before any of it is destroyed, parent ahead of child in both
    // rounds. Were teardown to visit "Second" again after "First" removed it, entries would
    // repeat.
    EXPECT_EQ(journal, (std::vector<std::string>{"second.OnDisable", "child.OnDisable", "second.OnDestroy",
                                                 "child.OnDestroy"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RootRemovedDuringTeardown, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "UnloadScene" : "ContextTeardown");
                         });

// Removes another object at once when its own object is deactivated.
class RemovesOtherOnDisable : public Behaviour {
public:
    Ref<GameObject> other;
    // Runs in the middle of the parent's SetActive(false), while the children are being walked.
    void OnDisable() override {
        if (GameObject* o = other.Get()) Context().DestroyImmediate(*o);
    }
};

TEST(Lifecycle, AChildRemovedByASiblingWhileTheParentDeactivatesIsSkipped) {
    std::vector<std::string> journal;
    EngineContext context;
    GameObject& parent = context.CreateObject("Parent");
    // "First" precedes "Second" among the children, so its OnDisable strikes before the walk has
    // reached its sibling.
    GameObject& first = context.CreateObject("First", &parent.GetTransform());
    GameObject& second = context.CreateObject("Second", &parent.GetTransform());
    second.AddComponent<Recorder>(&journal, "second");
    first.AddComponent<RemovesOtherOnDisable>().other = &second;
    journal.clear();
    parent.SetActive(false);
    // One OnDisable only, and it comes from the immediate removal; the walk must not touch the
    // removed child afterwards.
    EXPECT_EQ(journal, (std::vector<std::string>{"second.OnDisable", "second.OnDestroy"}));
    EXPECT_EQ(parent.GetTransform().Children().size(), 1u);
}

TEST(Handles, MissingTargetMakesOperationsDoNothing) {
    EngineContext context;
    Ref<Counter> handle;
    {
        // The inner block keeps the plain reference from being used after the object is gone; only
        // the Ref survives it.
        auto& counter = context.CreateObject("Temp").AddComponent<Counter>();
        handle = &counter;
        context.DestroyImmediate(counter.Object());
    }
    // The idiom game code uses: a missing object makes the operation a no-op.
    if (Counter* c = handle.Get()) c->updates = 99;
    EXPECT_EQ(handle.Get(), nullptr);
}

TEST(Find, ByTagAndTypeSkipInactiveAndDestroyed) {
    EngineContext context;
    GameObject& a = context.CreateObject("A");
    a.SetTag("Player");
    GameObject& b = context.CreateObject("B");
    b.SetTag("Player");
    GameObject& c = context.CreateObject("C");
    c.SetTag("Player");
    c.SetActive(false);
    b.AddComponent<Counter>();
    // "A" and "B" both match, and the one created first is returned.
    EXPECT_EQ(context.FindWithTag("Player"), &a);
    // Two, not three: "C" carries the tag but is inactive.
    EXPECT_EQ(context.FindGameObjectsWithTag("Player").size(), 2u);
    EXPECT_EQ(context.FindObjectOfType<Counter>(), b.GetComponent<Counter>());
    context.Destroy(a);
    // No frame has run since Destroy, so "A" is left out of searches as soon as its removal is
    // requested.
    EXPECT_EQ(context.FindWithTag("Player"), &b);
}

TEST(Components, LookupsInSelfChildrenAndParents) {
    EngineContext context;
    GameObject& root = context.CreateObject("Root");
    GameObject& mid = context.CreateObject("Mid", &root.GetTransform());
    GameObject& leaf = context.CreateObject("Leaf", &mid.GetTransform());
    auto& onLeaf = leaf.AddComponent<Counter>();
    auto& onRoot = root.AddComponent<Recorder>();
    EXPECT_EQ(root.GetComponentInChildren<Counter>(), &onLeaf);
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &onRoot);
    // GetComponent looks at the object alone, although a child of "Mid" has a Counter.
    EXPECT_EQ(mid.GetComponent<Counter>(), nullptr);
    std::vector<Behaviour*> all;
    root.GetComponentsInChildren(all);
    // The search includes the root itself: its Recorder and the leaf's Counter, both matched
    // through their base class.
    EXPECT_EQ(all.size(), 2u);
    leaf.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Counter>(), nullptr);
    // Inactive objects are left out by default; passing true includes them.
    EXPECT_EQ(root.GetComponentInChildren<Counter>(true), &onLeaf);
}

TEST(Components, AddedDuringUpdateStartNextFrame) {
    EngineContext context;
    class Spawner : public Behaviour {
    public:
        // Also serves as the guard that keeps later updates from adding more counters.
        Counter* spawned = nullptr;
        void Update() override {
            if (!spawned) spawned = &Object().AddComponent<Counter>();
        }
    };
    auto& spawner = context.CreateObject("S").AddComponent<Spawner>();
    context.RunFrames(1);
    ASSERT_NE(spawner.spawned, nullptr);
    // The counter was added in the middle of an Update pass and must not join that same pass, or
    // this would read 1.
    EXPECT_EQ(spawner.spawned->updates, 0);
    context.RunFrames(1);
    EXPECT_EQ(spawner.spawned->updates, 1);
}

// Not a component, so there is no object whose removal could clear its instance entry.
struct Widget {};
TEST(Instances, ReadNullOnceTheirObjectIsGone) {
    EngineContext context;
    auto& counter = context.CreateObject("Hub").AddComponent<Counter>();
    context.SetInstance<Counter>(&counter);
    EXPECT_EQ(context.Instance<Counter>(), &counter);
    // Nobody resets the instance by hand; the lookup has to notice by itself that the object is
    // gone.
    context.DestroyImmediate(counter.Object());
    EXPECT_EQ(context.Instance<Counter>(), nullptr);
    Widget plain;
    context.SetInstance<Widget>(&plain);
    EXPECT_EQ(context.Instance<Widget>(), &plain);
}

TEST(Contexts, AreIndependent) {
    EngineContext first;
    EngineContext second;
    first.CreateObject("OnlyInFirst");
    first.RunFrames(3);
    EXPECT_EQ(second.Find("OnlyInFirst"), nullptr);
    // Only the first context was run, so a frame counter shared between contexts would read 3
    // here.
    EXPECT_EQ(second.Time().FrameCount(), 0);
    EXPECT_EQ(first.Time().FrameCount(), 3);
}

}  // namespace
}  // namespace tess
