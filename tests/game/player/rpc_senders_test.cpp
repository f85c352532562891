// Who may hurt, credit, move or drop from a character: every member checks the sender that
// the server stamps on a character RPC against the characters the RPC names.

#include "player/rpc_senders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/weapons/combat_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/network/network_view.h"
#include "player/damage_limits.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/item_lib.h"

namespace tess {
namespace {

// Offline the local member is actor 1 and the master client; the others are remote members.
constexpr std::int32_t kMaster = 1;
constexpr std::int32_t kBob = 2;
constexpr std::int32_t kEve = 3;
// Owns no character, only a car in the forced exit test, so what it sends there can be accepted
// only because of the car.
constexpr std::int32_t kDriver = 4;
// An id that belongs to no character here. It differs from 0, which an RPC uses to name nobody.
constexpr int kNoCharacterId = 987654;

// The characters a table row can name. Character turns a value into a pointer and Id into the
// number sent in an RPC; the first and the last value have an id but no character.
enum class Who { Nobody, Local, Bob, Eve, Pedestrian, NoCharacter };

// The local character and a pedestrian (the master's), and the characters of two other members.
class RpcSendersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The match has to run before the other characters are made, since they are created
        // through its session.
        local = &combat.Start("Test");
        bob = &Member(kBob, {10, 1, 0});
        eve = &Member(kEve, {20, 1, 0});
        pedestrian = &combat.Spawn({-10, 1, 0});
        // Done once all four exist, so that each test starts from 100 health without a shield and
        // reads damage straight off the health.
        for (Player* p : {local, bob, eve, pedestrian}) Fresh(*p);
    }

    Player& Member(std::int32_t actor, const Vector3& at) {
        GameObject& object = *combat.game.Session().Instantiate("Player", at, {});
        // The object is created by this member and handed over before its first frame, so that it
        // runs as a remote character from the start. The check of IsMine below confirms it.
        object.GetComponent<NetworkView>()->SetOwnerActor(actor);
        combat.game.Context().RunFrames(1);
        Player& player = *object.GetComponent<Player>();
        player.ActiveType = Player::Type::Player;
        EXPECT_FALSE(player.IsMine);
        return player;
    }

    // Without a shield a hit of 30 shows as exactly 30 health lost. Clearing the wait keeps an
    // earlier vehicle hit from holding back the next one.
    static void Fresh(Player& p, float health = 100.0f) {
        p.HealthAmount = health;
        p.ShieldAmount = 0.0f;
        p.VehicleDamageWait = 0.0;
    }

    // Gives null both for nobody and for the unknown id, so a caller that needs a character, such
    // as Credit, must name one that exists.
    Player* Character(Who who) const {
        switch (who) {
            case Who::Local:
                return local;
            case Who::Bob:
                return bob;
            case Who::Eve:
                return eve;
            case Who::Pedestrian:
                return pedestrian;
            case Who::Nobody:
            case Who::NoCharacter:
                return nullptr;
        }
        return nullptr;
    }

    int Id(Who who) const {
        // Handled before the lookup, because a null character would otherwise turn into 0 and the
        // row would test naming nobody instead.
        if (who == Who::NoCharacter) return kNoCharacterId;
        const Player* p = Character(who);
        return p ? p->NetworkId() : 0;
    }

    static void Send(Player& on, std::string_view rpc, const RpcArgs& args, std::int32_t sender) {
        // Runs the handler on this member's copy with a sender of the test's choice. The call must
        // succeed even for an RPC that is then refused, so a refusal shows only in the character's
        // state.
        ASSERT_TRUE(on.GetComponent<NetworkView>()->InvokeRpc(rpc, args, RpcInfo{sender, 0.0}));
    }

    void Hit(Player& victim, float amount, Who attacker, std::int32_t sender) {
        Send(victim, "Damage", {amount, true, Id(attacker), std::string("Shot"), Vector3{}},
             sender);
    }

    // The default speed and the unit direction are ordinary values, so tests about the sender need
    // not give them; the test of the limits passes extreme ones.
    void RunOver(Player& victim, float amount, Who attacker, std::int32_t sender,
                 float speed = 10.0f, Vector3 direction = Vector3::Forward()) {
        Send(victim, "VehicleDamage",
             {amount, speed, Vector3{}, direction, Id(attacker), std::string("Ran Over"), 1.0f},
             sender);
    }

    void Credit(Who killer, int howMuch, std::int32_t sender) {
        // Goes to the killer's character, while hits and death reports go to the victim's.
        Send(*Character(killer), "TAddKills", {std::int32_t{howMuch}}, sender);
    }

    CombatFixture combat;
    Player* local = nullptr;
    Player* bob = nullptr;
    Player* eve = nullptr;
    Player* pedestrian = nullptr;
};

// ---- Damage and vehicle impacts -------------------------------------------------------------

enum class Rpc { Damage, VehicleDamage };

// One row: the character named as the cause and the member that sends the RPC. The two are set
// apart on purpose, since the pair of them decides whether the hit lands.
struct HitCase {
    std::string name;
    Rpc rpc;
    Who attacker;
    std::int32_t sender;
    bool lands;
};

class HitSenders : public RpcSendersTest, public ::testing::WithParamInterface<HitCase> {};

// Every row hits Bob's character for 30, so 70 health means that the hit was accepted and 100 that
// it was refused.
TEST_P(HitSenders, AHitLandsOnlyInTheNameOfACharacterItsSenderSpeaksFor) {
    const HitCase& c = GetParam();
    if (c.rpc == Rpc::Damage) {
        Hit(*bob, 30.0f, c.attacker, c.sender);
    } else {
        RunOver(*bob, 30.0f, c.attacker, c.sender);
    }
    EXPECT_FLOAT_EQ(bob->HealthAmount, c.lands ? 70.0f : 100.0f);
}

// Every member throws a wreck's occupants out blaming whom it saw damage the wreck last, and
// a car nobody drives names nobody: a vehicle impact naming no character comes from anyone.
INSTANTIATE_TEST_SUITE_P(
    Table, HitSenders,
    ::testing::Values(
        HitCase{"ForgerNamesAnotherMembersCharacter", Rpc::Damage, Who::Local, kEve, false},
        HitCase{"ForgerNamesTheVictim", Rpc::Damage, Who::Bob, kEve, false},
        HitCase{"ForgerNamesNobody", Rpc::Damage, Who::Nobody, kEve, false},
        HitCase{"ForgerNamesAnIdOfNoCharacter", Rpc::Damage, Who::NoCharacter, kEve, false},
        HitCase{"ShooterNamesItsOwnCharacter", Rpc::Damage, Who::Eve, kEve, true},
        HitCase{"MasterNamesItsPedestrian", Rpc::Damage, Who::Pedestrian, kMaster, true},
        HitCase{"VictimsOwnerNamesTheCarThatHitIt", Rpc::Damage, Who::Local, kBob, true},
        HitCase{"VictimsOwnerFallsWithNoAttacker", Rpc::Damage, Who::Nobody, kBob, true},
        HitCase{"CarOfAForgerNamesAnotherMember", Rpc::VehicleDamage, Who::Local, kEve, false},
        HitCase{"CarOfAForgerNamesAPedestrian", Rpc::VehicleDamage, Who::Pedestrian, kEve, false},
        HitCase{"WreckOrEmptyCarNamesNobody", Rpc::VehicleDamage, Who::Nobody, kEve, true},
        HitCase{"CarNamesAnIdOfNoCharacter", Rpc::VehicleDamage, Who::NoCharacter, kEve, true},
        HitCase{"DriverNamesItsOwnCharacter", Rpc::VehicleDamage, Who::Eve, kEve, true},
        HitCase{"VictimsOwnerNamesTheDriver", Rpc::VehicleDamage, Who::Local, kBob, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(RpcSendersTest, HitsBeyondTheCataloguesLargestAreCutToIt) {
    GameManager& hub = *combat.game.Hub();
    const float heaviest = LargestItemDamage(hub.TheItemLib->TheItems);
    const float head = LargestDamageMultiplier(bob->Object());
    EXPECT_FLOAT_EQ(heaviest, 100.0f) << "the rocket launcher";
    EXPECT_FLOAT_EQ(head, 2.0f) << "the head";
    // Received from another member, and sent from here.
    Fresh(*bob, 1000.0f);
    Hit(*bob, 1e30f, Who::Eve, kEve);
    EXPECT_FLOAT_EQ(bob->HealthAmount, 1000.0f - heaviest * head);
    // Called on the character and not delivered as an RPC from outside, yet cut to the same 100 *
    // 2 = 200.
    bob->RpcDamage(1e30f, true, local->NetworkId(), "Shot", Vector3{});
    EXPECT_FLOAT_EQ(bob->HealthAmount, 1000.0f - 2.0f * heaviest * head);
    // A vehicle hit is at most a wreck's blast, and so is its knock-back; its direction is one.
    RunOver(*bob, 1e30f, Who::Nobody, kEve, 1e30f, Vector3{1e6f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(bob->HealthAmount, 1000.0f - 2.0f * heaviest * head - kBlastDamage);
    EXPECT_FLOAT_EQ(bob->HitVelocity, kBlastDamage);
    EXPECT_EQ(bob->VehHitDir, Vector3::Right());
}

TEST(DamageLimits, LargestWeaponOnTheLargestMultiplierOrABlast) {
    struct Case {
        float item, multiplier, fastest;
        float characterHit, vehicleImpact;
    };
    // A character hit is limited to item times multiplier and a vehicle impact to the fastest
    // value, but neither limit drops below 100. So 40 * 2 = 80 is raised to 100 while 35 * 4 = 140
    // stands, and 76 becomes 100 while 120 stands.
    for (const Case& c : {Case{100, 2, 76, 200, 100}, Case{40, 2, 0, 100, 100},
                          Case{35, 4, 120, 140, 120}, Case{0, 1, 0, 100, 100}}) {
        const DamageLimits limits = ComputeDamageLimits(c.item, c.multiplier, c.fastest);
        EXPECT_FLOAT_EQ(limits.characterHit, c.characterHit) << c.item << " x " << c.multiplier;
        EXPECT_FLOAT_EQ(limits.vehicleImpact, c.vehicleImpact) << c.fastest;
    }
}

// ---- Kill credits ----------------------------------------------------------------------------

enum class Before {
    NoDeath,
    EveKillsBob,
    EveKilledBobLongAgo,
    // No hit comes first: Bob's copy is still alive here, and his owner's report is all there is.
    BobsOwnerReportsEveKilledHim,
    EveReportsSheKilledBob,
    // The hit seen here and the owner's report name different killers, which shows which of the
    // two counts.
    EveKillsBobWhoseOwnerNamesLocal
};

// One row: what happens before the credit, the credit itself, and the number of kills the credited
// character must have afterwards.
struct KillCase {
    std::string name;
    Before before;
    Who creditTo;
    int howMuch;
    std::int32_t sender;
    int kills;
};

class KillCredits : public RpcSendersTest, public ::testing::WithParamInterface<KillCase> {
protected:
    // The kill-feed line that the victim's owner sends before it credits the killer.
    void Report(Who killer, std::int32_t sender) {
        Send(*bob, "RPCShowMessage", {Id(killer), std::string("Shot")}, sender);
    }
};

// The credit always comes last, so the count shows whether the events before it opened one for
// that killer, amount and sender.
TEST_P(KillCredits, AKillFollowsADeathThatTheVictimsOwnerReports) {
    const KillCase& c = GetParam();
    switch (c.before) {
        case Before::NoDeath:
            break;
        case Before::EveKillsBob:
            // Even cut to the largest character hit of 200, this takes all of Bob's 100 health at
            // once.
            Hit(*bob, 500.0f, Who::Eve, kEve);
            break;
        case Before::EveKilledBobLongAgo:
            Hit(*bob, 500.0f, Who::Eve, kEve);
            // Six seconds are long enough for the credit of this death to lapse.
            combat.game.RunSeconds(6.0);
            break;
        case Before::BobsOwnerReportsEveKilledHim:
            Report(Who::Eve, kBob);
            break;
        case Before::EveReportsSheKilledBob:
            Report(Who::Eve, kEve);
            break;
        case Before::EveKillsBobWhoseOwnerNamesLocal:
            Hit(*bob, 500.0f, Who::Eve, kEve);
            Report(Who::Local, kBob);
            break;
    }
    Credit(c.creditTo, c.howMuch, c.sender);
    EXPECT_EQ(Character(c.creditTo)->Kills, c.kills);
}

// A copy's health follows its owner's stream, so the killer's member may not have seen the
// death when the victim's owner reports it: the owner's report opens the credit as well.
INSTANTIATE_TEST_SUITE_P(
    Table, KillCredits,
    ::testing::Values(
        KillCase{"NoDeath", Before::NoDeath, Who::Eve, 1, kBob, 0},
        KillCase{"WrongKiller", Before::EveKillsBob, Who::Local, 1, kBob, 0},
        KillCase{"MoreThanADeathGives", Before::EveKillsBob, Who::Eve, 1000, kBob, 0},
        KillCase{"KillerCreditsItself", Before::EveKillsBob, Who::Eve, 1, kEve, 0},
        KillCase{"LongAfterTheDeath", Before::EveKilledBobLongAgo, Who::Eve, 1, kBob, 0},
        KillCase{"ReportFromAnotherMember", Before::EveReportsSheKilledBob, Who::Eve, 1, kBob, 0},
        KillCase{"VictimsOwnerCreditsTheKiller", Before::EveKillsBob, Who::Eve, 1, kBob, 1},
        KillCase{"DeathTheVictimsOwnerReported", Before::BobsOwnerReportsEveKilledHim, Who::Eve, 1,
                 kBob, 1},
        KillCase{"TheOwnersWordOnTheKillerStands", Before::EveKillsBobWhoseOwnerNamesLocal,
                 Who::Local, 1, kBob, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(RpcSendersTest, EachDeathCreditsOneKillAndDeathsComeNoFasterThanRespawns) {
    // The pair in the order the victim's owner sends it, first the report and then the credit, so
    // that the report gets its chance to open one.
    const auto reportAndCredit = [&] {
        Send(*bob, "RPCShowMessage", {eve->NetworkId(), std::string("Shot")}, kBob);
        Credit(Who::Eve, 1, kBob);
    };
    Hit(*bob, 500.0f, Who::Eve, kEve);
    reportAndCredit();
    // The same death reported again must not open a second credit.
    reportAndCredit();
    EXPECT_EQ(eve->Kills, 1) << "one death, one kill";
    // Alive again at once and killed again: no respawn comes that soon.
    Fresh(*bob);
    Hit(*bob, 500.0f, Who::Eve, kEve);
    reportAndCredit();
    EXPECT_EQ(eve->Kills, 1);
    // Bob is not hit again after the wait. The report alone opens the next credit, once enough
    // time has passed since the first death.
    combat.game.RunSeconds(3.1);
    reportAndCredit();
    EXPECT_EQ(eve->Kills, 2) << "the next death a respawn allows";
}

TEST_F(RpcSendersTest, TheOwnersOfLocalCharactersAndPedestriansCreditTheirKillers) {
    // No credit is sent by hand in this test. The victim belongs to this member, so handling the
    // lethal hit has to credit the killer as well.
    Hit(*local, 500.0f, Who::Eve, kEve);
    EXPECT_FLOAT_EQ(local->HealthAmount, 0.0f);
    EXPECT_EQ(eve->Kills, 1) << "the victim's member credits another member's killer";
    EXPECT_EQ(local->Killed, 1);
    // The lowest impact limit in the table above is 100, so even a cut hit takes all of the
    // pedestrian's health.
    RunOver(*pedestrian, 150.0f, Who::Bob, kBob);
    EXPECT_FLOAT_EQ(pedestrian->HealthAmount, 0.0f);
    EXPECT_EQ(bob->Kills, 1) << "the master credits the driver that ran its pedestrian over";
}

// ---- Forced exits and drops ------------------------------------------------------------------

TEST_F(RpcSendersTest, OnlyTheVehiclesOrTheCharactersOwnerForcesACharacterOut) {
    GameManager& hub = *combat.game.Hub();
    GameObject* spawned =
        hub.SpawnVehicle_Name("Compact", VehicleType::Car, {0, 0, 8}, {}, nullptr, 0, false);
    ASSERT_NE(spawned, nullptr);
    VehicleManager& car = *spawned->GetComponent<VehicleManager>();
    combat.game.RunSeconds(0.1);
    struct Case {
        std::string name;
        std::int32_t sender;
        bool out;
    };
    // The rows share one car and one character, and each sender has a different claim: Eve owns
    // neither, actor 4 owns the car, and actor 1 owns the character but by then not the car.
    for (const Case& c :
         {Case{"AnotherMember", kEve, false}, Case{"TheVehiclesOwner", kDriver, true},
          Case{"TheCharactersOwner", kMaster, true}}) {
        // A refused exit leaves the character seated, so it enters again only after a row that put
        // it out.
        if (!local->TheVehicle) local->EnterVehicle(&car, true);
        combat.game.RunSeconds(0.1);
        // Checked before sending, because a character that never got in would pass for one that
        // was forced out.
        ASSERT_EQ(local->TheVehicle.Get(), &car) << c.name;
        // As for a passenger: the car is another member's, who drives it.
        car.GetComponent<NetworkView>()->SetOwnerActor(kDriver);
        Send(*local, "NetworkForceExitVehicle", {}, c.sender);
        EXPECT_EQ(local->TheVehicle.Get() == nullptr, c.out) << c.name;
    }
}

TEST_F(RpcSendersTest, AVehicleIsDamagedOnlyInTheNameOfACharacterItsSenderSpeaksFor) {
    GameObject* spawned = combat.game.Hub()->SpawnVehicle_Name("Compact", VehicleType::Car,
                                                               {0, 0, 8}, {}, nullptr, 0, false);
    ASSERT_NE(spawned, nullptr);
    VehicleManager& car = *spawned->GetComponent<VehicleManager>();
    NetworkView& view = *spawned->GetComponent<NetworkView>();
    combat.game.RunSeconds(0.1);
    struct Case {
        std::string name;
        Who attacker;
        bool lands;
    };
    // Eve sends every row, so only the named character differs. As with vehicle impacts, naming
    // nobody or an unknown id is accepted, while another member's character or the master's
    // pedestrian is not.
    for (const Case& c :
         {Case{"NamesAnotherMembersCharacter", Who::Local, false},
          Case{"NamesThePedestriansOfTheMaster", Who::Pedestrian, false},
          Case{"NamesItsOwnCharacter", Who::Eve, true}, Case{"NamesNobody", Who::Nobody, true},
          Case{"NamesAnIdOfNoCharacter", Who::NoCharacter, true}}) {
        // Restored for each row, so that an accepted hit reads 70 whatever the rows before it did.
        car.Health = 100.0f;
        ASSERT_TRUE(view.InvokeRpc("Damage", {30.0f, Id(c.attacker)}, RpcInfo{kEve, 0.0}));
        EXPECT_FLOAT_EQ(car.Health, c.lands ? 70.0f : 100.0f) << c.name;
    }
}

TEST_F(RpcSendersTest, DropsComeFromTheDroppingCharactersOwnerAndTheCatalogue) {
    GameManager& hub = *combat.game.Hub();
    struct Case {
        std::string name;
        std::string item;
        std::int32_t sender;
        bool dropped;
    };
    // The unknown item is sent by Bob's own member, so only its name can be the reason for the
    // refusal. Weapons and ammunition are both known names.
    for (const Case& c :
         {Case{"FromAnotherMember", "Ak47", kEve, false},
          Case{"NoSuchItem", "Minigun", kBob, false}, Case{"FromTheOwner", "Ak47", kBob, true},
          Case{"AmmunitionFromTheOwner", "ARAmmo", kBob, true}}) {
        // Counted anew in each row, because accepted drops stay in the list and raise the number
        // for the rows after them.
        const std::size_t before = hub.TheCollectibles.size();
        Send(*bob, "MasterCreateCollectible", {c.item, Vector3{5, 0, 5}, false, 30, true},
             c.sender);
        // The collectible is counted only after a few frames, which give the request time to be
        // carried out.
        combat.game.RunSeconds(0.05);
        EXPECT_EQ(hub.TheCollectibles.size(), before + (c.dropped ? 1 : 0)) << c.name;
    }
    // A character dropping what it holds drops it from its own view; the master makes it.
    ASSERT_NE(combat.GiveAndSelect(*local, "Scar"), nullptr);
    const std::size_t before = hub.TheCollectibles.size();
    // Takes the whole way from the character's own call to the new collectible, without a
    // hand-made RPC. Offline this member is both the owner that asks and the master that creates
    // it.
    local->RemoveItem(local->GetItemInt("Scar"), true, true, 5, true);
    combat.game.RunSeconds(0.05);
    EXPECT_EQ(hub.TheCollectibles.size(), before + 1);
}

}  // namespace
}  // namespace tess
