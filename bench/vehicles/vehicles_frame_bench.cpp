// Single player in OnlineWorld, the local character running a wide circle, with thirty more
// characters: the cost of the whole frame while they stand on foot, then with thirty cars
// parked beside them, then with each of them driving one of the cars on scripted inputs,
// measured one after the other in the same run.
//
// The drivers are pedestrians owned here: like a self-driving vehicle, the script writes each
// car's X, V and HandBrake; the cars drive back and forth along their lane with a gentle weave.
//
//   bench_vehicles_frame             processor-time ratios of the parked and driving frames
//                                    to the on-foot frame
//   bench_vehicles_frame --callgrind collects the three measured phases as separate dumps;
//                                    bench/vehicles/callgrind.sh reads instructions per frame
#include <time.h>
#include <valgrind/callgrind.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "match/game_components.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/engine.h"
#include "platform/network/network_session.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/prefs_service.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"

namespace {

constexpr int kCars = 30;
constexpr int kMeasuredFrames = 1500;  // 30 s at the 50 Hz step, per phase
constexpr double kSetUpSeconds = 5.0;
constexpr double kSettleSeconds = 2.0;
// Templates of the city's cars, taken in turn.
constexpr const char* kTemplates[] = {"Compact", "Saloon", "Pickup", "SportsCar", "CopCar"};
// East-west road lines clear of the world's parked vehicles; the grid's pitch is 124 m (110 m
// blocks, 14 m roads) and the lanes run a quarter road width off the centre line. Cars start
// between crossings and shuttle along 60 m of their lane.
constexpr float kRoadZ[] = {-372.0f, -248.0f, 248.0f, 372.0f, 496.0f};
constexpr float kCarX[] = {-310.0f, -186.0f, -62.0f, 62.0f, 186.0f, 310.0f};
constexpr float kShuttle = 30.0f;
constexpr float kForwardSpeed = 12.0f;
constexpr float kReverseSpeed = 6.0f;
constexpr float kLaneOffset = 3.5f;

struct Lane {
    tess::Vector3 at;
    float yaw = 0.0f;
};

std::vector<Lane> Lanes() {
    std::vector<Lane> lanes;
    for (const float z : kRoadZ) {
        for (std::size_t i = 0; i < std::size(kCarX); ++i) {
            // Neighbours use opposite lanes, so two cars of one lane are 200 m apart.
            const bool east = i % 2 == 0;
            lanes.push_back(
                {{kCarX[i], 0.0f, z + (east ? -kLaneOffset : kLaneOffset)}, east ? 90.0f : 270.0f});
        }
    }
    return lanes;
}

// This thread's processor time: the phases run one after the other, and processor time is
// less disturbed than the wall clock by whatever else the machine runs meanwhile.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool StartSinglePlayer(tess::EngineContext& context) {
    context.Service<tess::PrefsService>()->Store().SetString("LobbyType", "SinglePlayer");
    context.Service<tess::NetworkSession>()->SetOfflineMode(true);
    std::string error;
    if (!context.LoadSceneNow("Match", false, &error)) {
        std::fprintf(stderr, "match scene: %s\n", error.c_str());
        return false;
    }
    context.RunFrames(static_cast<int>(kSetUpSeconds / context.Time().FixedDeltaTime()));
    tess::GameManager* hub = tess::GameManager::Instance(context);
    return hub && hub->Init && hub->LocalCharacter();
}

// The road surface under a lane point, so a car is set on it rather than dropped.
float GroundY(const tess::EngineContext& context, const tess::Vector3& at) {
    const tess::PhysicsWorld* physics = context.Service<tess::PhysicsWorld>();
    tess::RaycastHit hit;
    // Not the traffic lanes' waypoint triggers.
    if (physics && physics->Raycast(at + tess::Vector3{0, 20, 0}, tess::Vector3::Down(), hit, 40.0f,
                                    tess::kDefaultRaycastLayers, tess::QueryTriggers::Ignore))
        return hit.point.y;
    return at.y;
}

std::vector<tess::Player*> SpawnPedestrians(tess::EngineContext& context,
                                            const std::vector<Lane>& lanes) {
    tess::NetworkSession& session = *context.Service<tess::NetworkSession>();
    std::vector<tess::Player*> people;
    for (const Lane& lane : lanes) {
        // On the pavement beside the lane.
        tess::Vector3 at = lane.at;
        at.z += at.z > 0 ? 7.0f : -7.0f;
        at.y = GroundY(context, at) + 1.0f;
        tess::GameObject* object =
            session.Instantiate("Player", at, tess::Quaternion::Euler(0.0f, lane.yaw, 0.0f));
        tess::Player* person = object ? object->GetComponent<tess::Player>() : nullptr;
        if (!person) return {};
        person->ActiveType = tess::Player::Type::Npc_Citizen;
        people.push_back(person);
    }
    return people;
}

std::vector<tess::VehicleManager*> SpawnCars(tess::EngineContext& context, tess::GameManager& hub,
                                             const std::vector<Lane>& lanes) {
    std::vector<tess::VehicleManager*> cars;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        tess::Vector3 at = lanes[i].at;
        at.y = GroundY(context, at);
        tess::GameObject* object =
            hub.SpawnVehicle_Name(kTemplates[i % std::size(kTemplates)], tess::VehicleType::Car, at,
                                  {0.0f, lanes[i].yaw, 0.0f}, nullptr, 0, false);
        tess::VehicleManager* car = object ? object->GetComponent<tess::VehicleManager>() : nullptr;
        if (!car) return {};
        cars.push_back(car);
    }
    return cars;
}

// The script of one car: full throttle along its lane until 30 m past its start, then full
// reverse (which brakes first and then backs up) until 30 m behind it, with a slow weave on top
// of a steer that holds the car to its lane.
struct Script {
    Lane lane;
    float way = 1.0f;  // +1 driving forwards, -1 backing up

    void Drive(tess::VehicleManager& car, int index, double time) {
        const tess::Quaternion along = tess::Quaternion::Euler(0.0f, lane.yaw, 0.0f);
        const tess::Vector3 ahead = along * tess::Vector3::Forward();
        const tess::Vector3 right = along * tess::Vector3::Right();
        const tess::Transform& frame = car.GetTransform();
        const float travelled = tess::Vector3::Dot(frame.Position() - lane.at, ahead);
        if (travelled > kShuttle) way = -1.0f;
        if (travelled < -kShuttle) way = 1.0f;
        const float offset = tess::Vector3::Dot(frame.Position() - lane.at, right);
        const float heading = tess::Vector3::Dot(frame.Forward(), right);
        // Backing up, a steer turns the car the other way, but the lane is still won by
        // pointing the travel towards it.
        const bool backwards = tess::Vector3::Dot(car.Rbdy->Velocity(), frame.Forward()) < 0.0f;
        // Town speeds: up to 12 m/s forwards and 6 m/s backing up, then coasting.
        const float limit = backwards ? kReverseSpeed : kForwardSpeed;
        const bool braking = backwards != (way < 0.0f);
        car.V = braking || car.Velocity < limit ? way : 0.0f;
        const float hold = (backwards ? 2.0f : -2.0f) * heading - 0.2f * offset;
        const float weave = 0.05f * static_cast<float>(std::sin(time * 0.9 + index));
        car.X = tess::Clamp(hold + weave, -1.0f, 1.0f);
        car.HandBrake = false;
    }
};

struct Phase {
    const char* name;
    double seconds = 0.0;
    double metresDriven = 0.0;
};

template <typename PerFrame>
void Measure(tess::EngineContext& context, tess::GameManager& hub, bool callgrind, Phase& phase,
             PerFrame perFrame) {
    if (callgrind) CALLGRIND_TOGGLE_COLLECT;
    const double start = ThreadSeconds();
    for (int i = 0; i < kMeasuredFrames; ++i) {
        hub.V = 1.0f;       // the local character runs forward
        hub.MouseX = 0.2f;  // turning slowly: a wide circle
        perFrame(phase);
        context.RunFrames(1);
    }
    phase.seconds = ThreadSeconds() - start;
    if (callgrind) {
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(phase.name);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool callgrind = argc > 1 && std::strcmp(argv[1], "--callgrind") == 0;
    tess::EngineOptions options;
    options.memoryOnlyPrefs = true;
    tess::Engine engine(options);
    tess::EngineContext& context = engine.Context();
    tess::InstallGame(context, engine.Content());
    if (!StartSinglePlayer(context)) {
        std::fprintf(stderr, "the match did not start\n");
        return 1;
    }
    tess::GameManager& hub = *tess::GameManager::Instance(context);
    const float dt = context.Time().FixedDeltaTime();
    const int settleFrames = static_cast<int>(kSettleSeconds / dt);
    const std::vector<Lane> lanes = Lanes();

    const std::vector<tess::Player*> people = SpawnPedestrians(context, lanes);
    if (people.size() != lanes.size()) {
        std::fprintf(stderr, "the pedestrians were not created\n");
        return 1;
    }
    context.RunFrames(settleFrames);
    Phase onFoot{"onfoot"};
    Measure(context, hub, callgrind, onFoot, [](Phase&) {});

    const std::vector<tess::VehicleManager*> cars = SpawnCars(context, hub, lanes);
    if (cars.size() != lanes.size()) {
        std::fprintf(stderr, "the cars were not spawned\n");
        return 1;
    }
    context.RunFrames(settleFrames);
    Phase parked{"parked"};
    Measure(context, hub, callgrind, parked, [](Phase&) {});

    for (std::size_t i = 0; i < cars.size(); ++i) people[i]->EnterVehicle(cars[i], true);
    context.RunFrames(2);
    int seated = 0;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (cars[i]->TheDriver.Get() == &people[i]->Object()) ++seated;
    }
    std::vector<Script> scripts;
    for (std::size_t i = 0; i < lanes.size(); ++i)
        scripts.push_back({lanes[i], i % 3 == 0 ? -1.0f : 1.0f});
    Phase driving{"driving"};
    double time = 0.0;
    Measure(context, hub, callgrind, driving, [&](Phase& phase) {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            scripts[i].Drive(*cars[i], static_cast<int>(i), time);
            phase.metresDriven += cars[i]->Velocity * dt;
        }
        time += dt;
    });

    int intact = 0;
    for (const tess::VehicleManager* car : cars) {
        if (car->Health > 0.0f) ++intact;
    }
    std::printf(
        "OnlineWorld, single player running, %d pedestrians; %d frames per phase; %zu objects\n",
        kCars, kMeasuredFrames, context.ObjectCount());
    std::printf("driving: %d of %d cars with their driver, %d intact, %.0f m driven on average\n",
                seated, kCars, intact, driving.metresDriven / kCars);
    std::printf("30 cars parked / on foot only    processor time ratio %.2f\n",
                parked.seconds / onFoot.seconds);
    std::printf("30 cars driven / on foot only    processor time ratio %.2f\n",
                driving.seconds / onFoot.seconds);
    return 0;
}
