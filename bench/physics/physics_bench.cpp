// Physics queries and steps in a city of 500 buildings, against bare Bullet calls on the same
// scene, measured side by side in one run.
//
//   bench_physics              wall-clock ratios (median of alternating rounds)
//   bench_physics --callgrind  one short round per phase between callgrind dumps; run it
//                              through bench/physics/callgrind.sh for instructions per query
//
// Per frame the game casts 1,000 rays and 100 sphere casts; the ray baseline is
// btCollisionWorld::rayTest with Bullet's ClosestRayResultCallback on the very world our
// PhysicsWorld holds, so the ratio is our wrapper's cost (filtering, length clipping, hit
// conversion). The step baseline is a bare btDiscreteDynamicsWorld holding the same boxes.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/engine_context.h"
#include "platform/physics/physics_world.h"

namespace {

using tess::Vector3;

constexpr int kRaysPerFrame = 1000;
constexpr int kSphereCastsPerFrame = 100;
constexpr int kColumns = 25;
constexpr int kRows = 20;  // 500 buildings
// Distance between the centres of neighbouring buildings. Footprints reach 11 at most, so at least
// 3 units of street remain between two walls.
constexpr float kBlock = 14.0f;
constexpr int kCrates = 100;
constexpr int kSteps = 150;

struct Building {
    Vector3 center;
    Vector3 size;
};

struct Query {
    Vector3 origin;
    Vector3 direction;
    float distance;
};

// Everything random is drawn once into this value, so both worlds and all rounds work on identical
// input.
struct City {
    std::vector<Building> buildings;
    std::vector<Vector3> crates;
    std::vector<Query> rays;
    std::vector<Query> sweeps;
};

Vector3 StreetPoint(std::mt19937& rng, float height) {
    std::uniform_real_distribution<float> along(0.0f, kBlock * kColumns);
    std::uniform_int_distribution<int> line(0, kRows);
    // On the street between two rows of blocks.
    return {along(rng) - kBlock * kColumns / 2, height,
            line(rng) * kBlock - kBlock * kRows / 2 - kBlock / 2};
}

// The fixed seed gives the same city in each run of one build. All draws share one generator, so
// adding or reordering any of them shifts those that follow.
City MakeCity() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> footprint(8.0f, 11.0f);
    std::uniform_real_distribution<float> height(6.0f, 40.0f);
    City city;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const Vector3 size{footprint(rng), height(rng), footprint(rng)};
            const Vector3 at{c * kBlock - kBlock * kColumns / 2, size.y / 2,
                             r * kBlock - kBlock * kRows / 2};
            city.buildings.push_back({at, size});
        }
    }
    // Drop heights run from 3 to 9, so the crates land at different times and the steps cover both
    // falling and contact.
    for (int i = 0; i < kCrates; ++i)
        city.crates.push_back(StreetPoint(rng, 3.0f + static_cast<float>(i % 7)));
    std::uniform_real_distribution<float> angle(0.0f, 2.0f * tess::kPi);
    // The vertical part before normalising, not an angle: the horizontal part has length 1, so a
    // ray falls by at most 0.3 or climbs by at most 0.2 per horizontal unit.
    std::uniform_real_distribution<float> pitch(-0.3f, 0.2f);
    auto query = [&](float distance) {
        const float a = angle(rng);
        return Query{StreetPoint(rng, 1.6f),
                     Vector3{std::cos(a), pitch(rng), std::sin(a)}.Normalized(), distance};
    };
    // Rays 0, 10, 20 and so on are unbounded, 100 of the 1000; the rest end at 150.
    for (int i = 0; i < kRaysPerFrame; ++i)
        city.rays.push_back(query(i % 10 == 0 ? tess::kInfinity : 150.0f));
    for (int i = 0; i < kSphereCastsPerFrame; ++i) city.sweeps.push_back(query(50.0f));
    return city;
}

// ---- Our world -------------------------------------------------------------------------

struct OurScene {
    tess::EngineContext context;
    tess::PhysicsWorld* world = nullptr;

    explicit OurScene(const City& city) {
        world = &context.AddService(std::make_unique<tess::PhysicsWorld>());
        tess::GameObject& ground = context.CreateObject("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<tess::BoxCollider>().SetSize({600, 1, 600});
        for (const Building& b : city.buildings) {
            tess::GameObject& o = context.CreateObject("Building");
            o.GetTransform().SetPosition(b.center);
            o.AddComponent<tess::BoxCollider>().SetSize(b.size);
        }
        for (const Vector3& at : city.crates) {
            tess::GameObject& o = context.CreateObject("Crate");
            o.GetTransform().SetPosition(at);
            // Left at its default size, which has to be a unit cube for the step comparison to
            // hold, as BareScene gives its crates half extents of 0.5.
            o.AddComponent<tess::BoxCollider>();
            o.AddComponent<tess::Rigidbody>().SetMass(20.0f);
        }
    }
};

// ---- Bare Bullet -----------------------------------------------------------------------

struct BareScene {
    // Declaration order matters. The world keeps pointers to the configuration, dispatcher,
    // broadphase and solver, so they are built before it and destroyed after it. The shapes
    // likewise come before the objects that point at them.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit BareScene(const City& city) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Only active objects get their bounding boxes refreshed in a step, so crates that have
        // gone to sleep cost less.
        world.setForceUpdateAllAabbs(false);
        AddStatic({0, -0.5f, 0}, {600, 1, 600});
        for (const Building& b : city.buildings) AddStatic(b.center, b.size);
        // One shape and one inertia serve all crates. It stays shapes.back() through the loop
        // because AddStatic, which appends shapes, is not called again.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
        btVector3 inertia;
        shapes.back()->calculateLocalInertia(20.0f, inertia);
        for (const Vector3& at : city.crates) {
            btRigidBody::btRigidBodyConstructionInfo info(20.0f, nullptr, shapes.back().get(),
                                                          inertia);
            info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
    }
    // Members are destroyed in reverse order, so bodies, statics and shapes would be gone while
    // the world still listed them, and its destructor walks that list. Taking them out first keeps
    // it from reading freed objects.
    ~BareScene() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& s : statics) world.removeCollisionObject(s.get());
    }
    void AddStatic(const Vector3& at, const Vector3& size) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        statics.push_back(std::make_unique<btCollisionObject>());
        statics.back()->setCollisionShape(shapes.back().get());
        statics.back()->getWorldTransform().setOrigin(btVector3(at.x, at.y, at.z));
        // The mask clears the static bit, so buildings and ground form no pairs with each other,
        // only with the crates.
        world.addCollisionObject(statics.back().get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
};

// ---- Phases ----------------------------------------------------------------------------
// Each returns a checksum so the optimiser keeps the work.

__attribute__((noinline)) float OurRays(const tess::PhysicsWorld& world, const City& city) {
    float sum = 0.0f;
    tess::RaycastHit hit;
    for (const Query& q : city.rays) {
        if (world.Raycast(q.origin, q.direction, hit, q.distance)) sum += hit.distance;
    }
    return sum;
}

__attribute__((noinline)) float BareRays(btCollisionWorld& world, const City& city) {
    float sum = 0.0f;
    for (const Query& q : city.rays) {
        // An infinite ray has no end point to hand to Bullet, so it is cut at 2000. The fraction
        // of a hit refers to this shortened length: 0.01 on such a ray is 20 units.
        const float length = std::min(q.distance, 2000.0f);
        const btVector3 from(q.origin.x, q.origin.y, q.origin.z);
        const btVector3 to = from + btVector3(q.direction.x, q.direction.y, q.direction.z) * length;
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        // The same ray test the world asks Bullet for (exact hits on large boxes).
        callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                           btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world.rayTest(from, to, callback);
        if (callback.hasHit()) sum += callback.m_closestHitFraction * length;
    }
    return sum;
}

__attribute__((noinline)) float OurSweeps(const tess::PhysicsWorld& world, const City& city) {
    float sum = 0.0f;
    tess::RaycastHit hit;
    for (const Query& q : city.sweeps) {
        if (world.SphereCast(q.origin, 0.5f, q.direction, hit, q.distance)) sum += hit.distance;
    }
    return sum;
}

// Moves the same sphere of radius 0.5 as OurSweeps, without rotation. MakeCity gives all sweeps a
// distance of 50, so unlike the rays they need no cut before the end point is computed.
__attribute__((noinline)) float BareSweeps(btCollisionWorld& world, const City& city) {
    float sum = 0.0f;
    for (const Query& q : city.sweeps) {
        const btSphereShape sphere(0.5f);
        btTransform from, to;
        from.setIdentity();
        to.setIdentity();
        from.setOrigin(btVector3(q.origin.x, q.origin.y, q.origin.z));
        to.setOrigin(from.getOrigin() +
                     btVector3(q.direction.x, q.direction.y, q.direction.z) * q.distance);
        btCollisionWorld::ClosestConvexResultCallback callback(from.getOrigin(), to.getOrigin());
        world.convexSweepTest(&sphere, from, to, callback);
        if (callback.hasHit()) sum += callback.m_closestHitFraction * q.distance;
    }
    return sum;
}

__attribute__((noinline)) float OurSteps(tess::PhysicsWorld& world, int steps) {
    for (int i = 0; i < steps; ++i) world.FixedStep(0.02f);
    return 0.0f;
}

__attribute__((noinline)) float BareSteps(BareScene& scene, int steps) {
    // With 0 as the largest number of substeps Bullet takes one step of exactly the time given,
    // without its accumulator, so each call matches one FixedStep of 0.02 s.
    for (int i = 0; i < steps; ++i) scene.world.stepSimulation(0.02f, 0, 0.02f);
    return 0.0f;
}

template <class F>
double Seconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy because it sorts. For nine rounds it returns element 4; the vector must not be
// empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Marks a phase for callgrind.sh: counts between two dumps belong to the named phase.
template <class F>
float Measured(const char* phase, F&& work) {
    // Collection has to be off on entry: the first toggle turns it on and the second off, so
    // building scenes between phases is not counted. The dump writes the counters under the phase
    // name and resets them for the next phase.
    CALLGRIND_TOGGLE_COLLECT;
    const float sum = work();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(phase);
    return sum;
}

// Runs each phase once, as instruction counts hardly vary between runs. The bare ray and sphere
// phases query the world inside OurScene, so both sides search the same tree; the step phases use
// two scenes of their own with the crates still in the air.
int RunCallgrind(const City& city) {
    OurScene ours(city);
    BareScene bare(city);
    ours.world->FixedStep(0.02f);  // settle Bullet's tree before measuring
    // Volatile, so the sums have to be stored and the query phases cannot be optimised away.
    volatile float sink = 0.0f;
    sink = sink + Measured("ray ours", [&] { return OurRays(*ours.world, city); });
    sink = sink + Measured("ray bare", [&] { return BareRays(ours.world->NativeWorld(), city); });
    sink = sink + Measured("sphere ours", [&] { return OurSweeps(*ours.world, city); });
    sink =
        sink + Measured("sphere bare", [&] { return BareSweeps(ours.world->NativeWorld(), city); });
    OurScene stepping(city);
    BareScene bareStepping(city);
    sink = sink + Measured("step ours", [&] { return OurSteps(*stepping.world, kSteps); });
    sink = sink + Measured("step bare", [&] { return BareSteps(bareStepping, kSteps); });
    std::printf("queries per phase: ray %d, sphere %d, step %d\n", kRaysPerFrame,
                kSphereCastsPerFrame, kSteps);
    return 0;
}

// Each round times our version and the bare one back to back and forms their ratio, so a slow
// spell of the machine tends to hit both sides. The median then discounts outlying rounds.
int RunWallClock(const City& city) {
    OurScene ours(city);
    ours.world->FixedStep(0.02f);
    btCollisionWorld& native = ours.world->NativeWorld();
    constexpr int kRounds = 9;
    constexpr int kFrames = 20;
    std::vector<double> rayRatio, sweepRatio, stepRatio;
    volatile float sink = 0.0f;
    for (int round = 0; round < kRounds; ++round) {
        double tOurs = Seconds([&] {
            for (int f = 0; f < kFrames; ++f) sink = sink + OurRays(*ours.world, city);
        });
        double tBare = Seconds([&] {
            for (int f = 0; f < kFrames; ++f) sink = sink + BareRays(native, city);
        });
        rayRatio.push_back(tOurs / tBare);
        tOurs = Seconds([&] {
            for (int f = 0; f < kFrames; ++f) sink = sink + OurSweeps(*ours.world, city);
        });
        tBare = Seconds([&] {
            for (int f = 0; f < kFrames; ++f) sink = sink + BareSweeps(native, city);
        });
        sweepRatio.push_back(tOurs / tBare);
        // New scenes in each round, because stepping moves the crates: a second round on the same
        // scene would start with them already fallen. They are built before the clock starts.
        OurScene stepping(city);
        BareScene bareStepping(city);
        tOurs = Seconds([&] { OurSteps(*stepping.world, kSteps); });
        tBare = Seconds([&] { BareSteps(bareStepping, kSteps); });
        stepRatio.push_back(tOurs / tBare);
    }
    std::printf("city: %zu buildings, %d crates; per frame %d rays and %d sphere casts\n",
                city.buildings.size(), kCrates, kRaysPerFrame, kSphereCastsPerFrame);
    std::printf("Raycast / bare rayTest          time ratio %.3f (median of %d rounds)\n",
                Median(rayRatio), kRounds);
    std::printf("SphereCast / bare sweep         time ratio %.3f\n", Median(sweepRatio));
    std::printf(
        "FixedStep / bare stepSimulation time ratio %.3f (%d steps, crates falling and landing)\n",
        Median(stepRatio), kSteps);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const City city = MakeCity();
    if (argc > 1 && std::strcmp(argv[1], "--callgrind") == 0) return RunCallgrind(city);
    return RunWallClock(city);
}
