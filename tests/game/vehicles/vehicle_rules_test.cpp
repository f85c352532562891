/*
 * Pins the rules for vehicle damage, fuel, seats, exits, network messages, crashes and running
 * people over. The first tests call free functions with plain numbers; the rest build on
 * VehicleRules, which starts a match and spawns one car for each test. Many of them write car
 * fields or call handlers such as RpcDamage and OnCollisionEnter directly, then run game time only
 * where a timer or a frame update matters. Because of that, the order of setting, stepping and
 * checking is part of what they test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/input/input_service.h"
#include "platform/network/network_view.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "vehicle_game.h"
#include "vehicles/exit_ragdoll.h"
#include "vehicles/vehicle_damage.h"

namespace tess {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(VehicleDamageStages, FollowAbsoluteHealth) {
    struct Case {
        float health;
        int stage;
    };
    // A bound belongs to the healthier stage: 80 is still stage 1 and 79.9 is stage 2. The last
    // stage differs, as it starts at exactly 0. Health is not scaled by a maximum, so 500 and 100
    // are both stage 0.
    for (const Case c : {Case{500, 0}, Case{100, 0}, Case{99.9f, 1}, Case{80, 1}, Case{79.9f, 2},
                         Case{50, 2}, Case{49.9f, 3}, Case{0.5f, 3}, Case{0, 4}, Case{-3, 4}}) {
        EXPECT_EQ(DamageStageFor(c.health), c.stage) << c.health;
    }
}

TEST(VehicleBlasts, OneMemberSendsAtMostOneBlastEvery200ms) {
    // The caller keeps this value between calls, and BlastAllowed updates it by reference. A
    // refused call must not extend the wait: if the one at 1.19 did, the blast at 1.2 would be
    // refused as well.
    double window = 0.0;
    EXPECT_TRUE(BlastAllowed(1.0, window));
    EXPECT_FALSE(BlastAllowed(1.0, window)) << "the same blast's other colliders";
    EXPECT_FALSE(BlastAllowed(1.19, window));
    EXPECT_TRUE(BlastAllowed(1.2, window));
}

TEST(VehicleExit, StepsOutUpToTwoMetresPerSecondAndIsThrownFaster) {
    struct Case {
        float speed;
        std::optional<float> force;
    };
    // The force is twice the speed, so 2.01 gives 4.02 and 12 gives 24. Exactly 2 still steps out,
    // and a NaN speed counts as stepping out, so it never becomes a force.
    for (const Case c : {Case{0, std::nullopt}, Case{2.0f, std::nullopt}, Case{2.01f, 4.02f},
                         Case{12, 24}, Case{kNaN, std::nullopt}}) {
        const std::optional<ExitRagdoll> thrown = ExitRagdollFor(c.speed);
        ASSERT_EQ(thrown.has_value(), c.force.has_value()) << c.speed;
        if (!thrown) continue;
        EXPECT_FLOAT_EQ(thrown->force, *c.force) << c.speed;
        EXPECT_FLOAT_EQ(thrown->realisticTime, 1.0f);
        EXPECT_FLOAT_EQ(thrown->bodyDirection, 1.0f);
    }
}

// Shared base of the tests below, including the two parameterised ones. Both pointers are borrowed
// from the running game, so they are good only while their objects live.
class VehicleRules : public VehicleGame {
protected:
    void SetUp() override {
        player = &Start();
        car = &Spawn("Saloon", {8, 0, 0});
        game.RunSeconds(0.5);
    }
    NetworkView& View() { return *car->GetComponent<NetworkView>(); }
    Player* player = nullptr;
    VehicleManager* car = nullptr;
};

TEST_F(VehicleRules, FuelBurnsByThrottleWithAFloorAndRefuelsTenPerSecond) {
    Drive(*player, *car);
    struct Case {
        float v;
        float perSecond;
    };
    // The burn per second is the size of V but at least 0.1: -0.5 burns 0.5, while 0.05 burns 0.1.
    // The hand brake is held so that full throttle does not drive the car away.
    for (const Case c : {Case{1, 1}, Case{-0.5f, 0.5f}, Case{0, 0.1f}, Case{0.05f, 0.1f}}) {
        Hold(0, c.v, true);
        const float before = car->Fuel;
        game.RunSeconds(1.0);
        EXPECT_NEAR(before - car->Fuel, c.perSecond, 0.03f) << "V " << c.v;
    }
    Hold(0, 0, true);
    // Refuel looks at the level before it adds a frame's worth, so a call from just below the cap
    // may end slightly above it, while a call at the cap adds nothing.
    car->Fuel = car->MaxFuel - 0.05f;
    car->Refuel();
    EXPECT_GT(car->Fuel, car->MaxFuel - 0.05f);
    EXPECT_LT(car->Fuel, car->MaxFuel + 0.2f) << "the last frame may pass the cap a little";
    car->Fuel = car->MaxFuel;
    car->Refuel();
    EXPECT_EQ(car->Fuel, car->MaxFuel) << "no refuel at full";
    // EmergencyRefuel clamps instead: 90 + 25 would be 115, yet the tank ends at exactly MaxFuel.
    car->Fuel = 90;
    car->EmergencyRefuel(25);
    EXPECT_EQ(car->Fuel, car->MaxFuel);
}

TEST_F(VehicleRules, AnEmptyTankCutsTheThrottleButNotTheSteering) {
    Drive(*player, *car);
    car->Fuel = 0;
    // All three controls are held, but only V is zeroed by the empty tank; steering and hand brake
    // still come through.
    Hold(0.5f, 1, true);
    game.RunSeconds(0.2);
    EXPECT_EQ(car->V, 0.0f);
    EXPECT_EQ(car->X, 0.5f);
    EXPECT_TRUE(car->HandBrake);
    EXPECT_FALSE(car->EngineAudio->ActiveSelf());
}

TEST_F(VehicleRules, OfflineSeatLeasesRunOutHalfASecondAfterTheLastRenewal) {
    TheSeat& seat = SeatOf(*car, 1);
    seat.Taken(&player->Object());
    // TakenTimestamp holds the time left on the lease rather than a clock time. Nothing renews it
    // here, so the seat is still held after 0.4 s and free after 0.6 s.
    EXPECT_FLOAT_EQ(seat.TakenTimestamp, 0.5f);
    EXPECT_EQ(car->GetSeat(), &SeatOf(*car, 0));
    game.RunSeconds(0.4);
    EXPECT_TRUE(seat.TheOwner);
    game.RunSeconds(0.2);
    EXPECT_FALSE(seat.TheOwner);
    EXPECT_TRUE(seat.IsFree());
}

TEST_F(VehicleRules, SeatSearchesSkipHeldSeatsAndFarOnes) {
    for (const Ref<TheSeat>& seat : car->Seats) seat->Taken(&player->Object());
    EXPECT_EQ(car->GetSeat(), nullptr);
    EXPECT_EQ(car->GetClosestSeat(car->GetTransform().Position()), nullptr);
    // Outlasts the 0.5 s leases taken above, so the seats are free again for the search by
    // distance.
    game.RunSeconds(0.6);
    const Vector3 rightSide = car->GetTransform().Position() + Vector3{3, 0, 0};
    TheSeat* closest = car->GetClosestSeat(rightSide);
    ASSERT_NE(closest, nullptr);
    EXPECT_GT(closest->Seat->Position().x, car->GetTransform().Position().x);
    EXPECT_EQ(car->GetClosestSeat({5000, 0, 0}), nullptr) << "1000 m or more is never chosen";
}

TEST_F(VehicleRules, APassengerLeavingKeepsTheDriver) {
    // A bare object plays the driver, so its seat and TheDriver are set by hand. No game time
    // passes before the player enters, which keeps the unrenewed lease on seat 0 alive.
    GameObject& driver = game.Context().CreateObject("OtherDriver");
    SeatOf(*car, 0).Taken(&driver);
    car->TheDriver = &driver;
    player->EnterVehicle(car, true);
    ASSERT_EQ(player->TheVehicle.Get(), car);
    EXPECT_EQ(car->TheDriver.Get(), &driver) << "the passenger takes the next free seat";
    player->ExitVehicle(true, false);
    EXPECT_FALSE(player->TheVehicle);
    EXPECT_EQ(car->TheDriver.Get(), &driver);
}

TEST_F(VehicleRules, LeftControlMovesAKeyboardPlayerToTheNextFreeSeat) {
    InputService& input = *game.Context().Service<InputService>();
    Drive(*player, *car);
    struct Case {
        GameManager::InputType scheme;
        bool moves;
    };
    // The controller case comes first because it must leave the player in seat 0, where the
    // keyboard case starts. Releasing the key between the cases makes the second one a fresh
    // press.
    for (const Case c : {Case{GameManager::InputType::Controller, false},
                         Case{GameManager::InputType::KBM, true}}) {
        game.Hub()->_InputType = c.scheme;
        input.InjectKey(KeyCode::LeftControl, true);
        game.RunSeconds(0.02);
        input.InjectKey(KeyCode::LeftControl, false);
        game.RunSeconds(0.1);
        EXPECT_EQ(player->AvailableSeat.Get() != &SeatOf(*car, 0), c.moves);
    }
    EXPECT_EQ(player->AvailableSeat.Get(), &SeatOf(*car, 1));
    EXPECT_FALSE(car->TheDriver) << "a passenger seat is no driving seat";
    const Vector3 at = SeatOf(*car, 1).Seat->Position();
    EXPECT_LT(Vector3::Distance(player->GetTransform().Position(), at), 0.01f);
}

// The car stands still, below the 2 m/s limit for being thrown, so the player is placed on the
// seat's ExitPos and detached from its parent.
TEST_F(VehicleRules, ADriverLeavingAStandingCarStepsOutAtTheExitPoint) {
    Drive(*player, *car);
    player->ExitVehicle(true, false);
    EXPECT_FALSE(car->TheDriver);
    const Vector3 exit = SeatOf(*car, 0).ExitPos->Position();
    EXPECT_LT(Vector3::Distance(player->GetTransform().Position(), exit), 0.01f);
    EXPECT_EQ(player->GetTransform().Parent(), nullptr);
}

TEST_F(VehicleRules, BlastsAndShotsTakeHealthAndShowTheStage) {
    for (int collider = 0; collider < 10; ++collider) car->RpcDamage(100, 0, true);
    EXPECT_FLOAT_EQ(car->Health, 0.0f) << "ten colliders of one blast deal one 100";
    EXPECT_EQ(car->DamageStage(), 4);
    // Health stops at 0, so the ten calls above cannot by themselves tell one blast from ten.
    // Raising it to 300 and hitting again at the same moment can.
    car->Health = 300;
    car->RpcDamage(100, 0, true);
    EXPECT_FLOAT_EQ(car->Health, 300.0f) << "a second blast within 0.2 s does nothing";
    game.RunSeconds(0.25);
    car->RpcDamage(100, 0, true);
    EXPECT_FLOAT_EQ(car->Health, 200.0f);
    // Damage not marked as a blast ignores the 0.2 s window, so it lands straight after the last
    // one: 200 - 150.5 = 49.5, just under the 50 where stage 3 begins. The second argument is kept
    // as the attacker's id.
    car->RpcDamage(150.5f, 7, false);
    EXPECT_FLOAT_EQ(car->Health, 49.5f);
    EXPECT_EQ(car->TheAttackerId, 7);
    EXPECT_EQ(car->DamageStage(), 3);
    EXPECT_TRUE(car->ParticlesObj[3]->ActiveSelf());
    EXPECT_FALSE(car->ParticlesObj[0]->ActiveSelf());
}

TEST_F(VehicleRules, AWreckThrowsItsOccupantsOutAndIsRemoved) {
    Drive(*player, *car);
    // 500 damage on 100 health ends at 0, not below. The car then burns for 5 s, so it is
    // unchanged at 4 s and swapped for the wreck by 5.5 s, which also puts the driver out.
    car->RpcDamage(500, 0, false);
    EXPECT_FLOAT_EQ(car->Health, 0.0f);
    game.RunSeconds(4.0);
    EXPECT_FALSE(car->DestroyedHolder->ActiveSelf()) << "it burns for 5 s first";
    EXPECT_TRUE(player->TheVehicle);
    game.RunSeconds(1.5);
    EXPECT_TRUE(car->DestroyedHolder->ActiveSelf());
    EXPECT_FALSE(car->NonDestroyedHolder->ActiveSelf());
    EXPECT_FALSE(player->TheVehicle);
    // The raw car pointer would dangle once the wreck is removed, while a Ref turns empty and can
    // still be tested.
    const Ref<VehicleManager> wreck(car);
    game.RunSeconds(6.0);
    EXPECT_FALSE(wreck) << "the wreck goes after 5 s";
}

TEST_F(VehicleRules, RpcsDropNonFiniteValuesAndDetailsFromOtherMembers) {
    NetworkView& view = View();
    // Stands for the local member, who owns the car. Adding 1 to its actor number below gives a
    // sender who is not the owner.
    const RpcInfo self{game.Session().LocalActor(), 0.0};
    view.InvokeRpc("Damage", {kNaN, 0}, self);
    EXPECT_FLOAT_EQ(car->Health, 100.0f);
    const Vector3 before = car->GetTransform().Position();
    view.InvokeRpc("AddForce", {100.0f, Vector3{kNaN, 0, 0}, Vector3{}}, self);
    // A NaN that got into the position would fail this check, since NaN equals nothing, itself
    // included.
    EXPECT_EQ(car->GetTransform().Position(), before);
    view.InvokeRpc("UpdateDetails", {std::string("X"), kNaN, std::string(""), 0}, self);
    EXPECT_FLOAT_EQ(car->Health, 100.0f);
    view.InvokeRpc("UpdateDetails", {std::string("Stolen"), 1.0f, std::string(""), 0},
                   RpcInfo{self.senderActor + 1, 0.0});
    EXPECT_FLOAT_EQ(car->Health, 100.0f) << "a non-owner never overwrites the owner's health";
    EXPECT_NE(car->TheName, "Stolen");
    // The same message with finite values from the owner is applied, which shows that the earlier
    // ones were dropped for their content or sender.
    view.InvokeRpc("UpdateDetails", {std::string("Mine"), 60.0f, std::string("p"), 3}, self);
    EXPECT_FLOAT_EQ(car->Health, 60.0f);
    EXPECT_EQ(car->CustData, "p");
    view.InvokeRpc("UpdateTransferTimestamp", {42}, RpcInfo{self.senderActor + 1, 0.0});
    EXPECT_NE(car->TheId, 42) << "only the master client hands a vehicle over";
}

struct CrashCase {
    std::string name;
    float speed;
    bool character;
    bool damaged;
};

// Inherits the started match and car from VehicleRules and adds only the parameter, since
// TestWithParam would bring in a second Test base.
class VehicleCrash : public VehicleRules, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(VehicleCrash, OnlyHardCrashesIntoThingsDamageTheVehicle) {
    const CrashCase& c = GetParam();
    GameObject& wall = game.Context().CreateObject("Wall");
    if (c.character) wall.SetLayer(layer::Bones);
    wall.SetTag("Metal");
    BoxCollider& collider = wall.AddComponent<BoxCollider>();
    // The collision is filled in by hand and passed straight to the handler, so the speed is exact
    // and no physics step adds contacts of its own.
    Collision hit;
    hit.collider = &collider;
    hit.object = &wall;
    hit.relativeVelocity = {0, 0, c.speed};
    ContactPoint point;
    point.point = car->GetTransform().Position();
    hit.contacts.push_back(point);
    car->OnCollisionEnter(hit);
    EXPECT_EQ(car->Health < 100.0f, c.damaged);
    if (c.damaged) {
        // The crash speed is taken off as health: 5.1 leaves 94.9. Exactly 5 does nothing, and
        // neither does 30 against an object on the Bones layer.
        EXPECT_NEAR(car->Health, 100.0f - c.speed, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, VehicleCrash,
                         ::testing::Values(CrashCase{"At5", 5.0f, false, false},
                                           CrashCase{"At5_1", 5.1f, false, true},
                                           CrashCase{"Hard", 30.0f, false, true},
                                           CrashCase{"IntoBones", 30.0f, true, false}),
                         [](const auto& info) { return info.param.name; });

struct RunOverCase {
    std::string name;
    float speed;
    bool victimSeated;
    float health;
    bool hit;
};

class VehicleRunOver : public VehicleRules, public ::testing::WithParamInterface<RunOverCase> {};

TEST_P(VehicleRunOver, OnlyAMovingIntactCarRunsOverACharacterOnFoot) {
    const RunOverCase& c = GetParam();
    GameObject* object = game.Session().Instantiate("Player", {20, 1, 4}, Quaternion::Identity());
    ASSERT_NE(object, nullptr);
    Player& victim = *object->GetComponent<Player>();
    victim.ActiveType = Player::Type::Npc_Citizen;
    game.RunSeconds(0.3);
    // A seated victim sits in a second car of its own, so the seat is the only reason the 15 m/s
    // case does not hit.
    if (c.victimSeated) {
        VehicleManager& other = Spawn("Compact", {20, 0, -8});
        victim.EnterVehicle(&other, true);
        game.RunSeconds(0.1);
        ASSERT_TRUE(victim.TheVehicle);
    }
    Drive(*player, *car);
    ASSERT_NE(victim.controller.Get(), nullptr);
    // Between frames, so the owner's frame does not measure the speed again.
    car->Health = c.health;
    car->Velocity = c.speed;
    const double now = game.Context().Time().Time();
    car->OnTriggerEnter(*victim.controller);
    // A hit moves the victim's VehicleHitTimestamp past the current time. With no frame in
    // between, comparing it with now tells whether this one call registered.
    EXPECT_EQ(victim.VehicleHitTimestamp > now, c.hit);
    if (c.hit) {
        EXPECT_FLOAT_EQ(victim.HitVelocity, c.speed);
        EXPECT_NEAR(victim.HealthAmount, 100.0f - c.speed, 1e-4f) << "the speed is the damage";
    }
}

// The limit is open: a speed of exactly 1 does not hit, 1.01 does. A car at 0 health hits nobody,
// however fast it rolls.
INSTANTIATE_TEST_SUITE_P(Table, VehicleRunOver,
                         ::testing::Values(RunOverCase{"AtWalkingPace", 1.0f, false, 100, false},
                                           RunOverCase{"JustFaster", 1.01f, false, 100, true},
                                           RunOverCase{"Fast", 15.0f, false, 100, true},
                                           RunOverCase{"VictimInACar", 15.0f, true, 100, false},
                                           RunOverCase{"BurningWreck", 15.0f, false, 0, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(VehicleRules, AParkedCarHoldsOnASlope) {
    GameObject& slope = AddBox(game.Context(), "Slope", {40, -0.5f, 0}, {20, 1, 40}, {-12, 0, 0});
    const Vector3 up = slope.GetTransform().Up();
    // Moves the 1 m thick box down half its thickness along its own up axis, so the tilted top
    // face passes through (40, 0, 0), where the pickup is then spawned at the same angle.
    slope.GetTransform().SetPosition(Vector3{40, 0, 0} + up * -0.5f);
    GameObject* spawned = game.Hub()->SpawnVehicle_Name("Pickup", VehicleType::Car, {40, 0, 0},
                                                        {-12, 0, 0}, nullptr, 0, false);
    ASSERT_NE(spawned, nullptr);
    // Time to settle on the springs, so that the 5 s measured next show only sliding.
    game.RunSeconds(3.0);
    const Vector3 start = spawned->GetTransform().Position();
    game.RunSeconds(5.0);
    // Along the slope it stays put; what is left is the body resting on its springs.
    const Vector3 moved = spawned->GetTransform().Position() - start;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.03f);
}

}  // namespace
}  // namespace tess
