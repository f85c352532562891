#include <gtest/gtest.h>

#include <string>

#include "camera_input_hud/interactable.h"
#include "game/controls/controls_fixture.h"
#include "match/game_mode.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "vehicles/vehicle_manager.h"

namespace tess {
namespace {

// A turret or door as the prompt sees it.
class FakeInteractable final : public Behaviour, public Interactable {
public:
    Kind InteractKind() const override { return kind; }
    bool Available() const override { return available; }
    Transform* OfferSeat(Player& /*local*/) override { return seat; }
    // Counts calls, so a test can tell one use from a repeated one.
    void Use(Player& /*local*/) override { ++uses; }

    Kind kind = Kind::Turrent;
    bool available = true;
    Transform* seat = nullptr;
    int uses = 0;
};

class InteractionTest : public ControlsTest {
protected:
    void SetUp() override {
        StartMatch();
        prompt = &game.Context().CreateObject("InteractHUD");
        // The prompt starts hidden, so seeing it active later means that an offer turned it on.
        prompt->SetActive(false);
        hub->InteractHUD = prompt;
    }
    FakeInteractable& Make(Interactable::Kind kind, bool available = true) {
        GameObject& object = game.Context().CreateObject("Interactable");
        object.GetTransform().SetPosition({0, 0, 3});
        // The seat is a child of the thing, so it moves along with it.
        GameObject& seat = game.Context().CreateObject("Seat", &object.GetTransform());
        auto& fake = object.AddComponent<FakeInteractable>();
        fake.kind = kind;
        fake.available = available;
        fake.seat = &seat.GetTransform();
        return fake;
    }
    // Gives the owner a child to touch, for cases where the thing itself has to be found further
    // up the hierarchy.
    GameObject& PartOf(GameObject& owner) {
        return game.Context().CreateObject("Part", &owner.GetTransform());
    }
    VehicleManager& SpawnCar(const Vector3& at) {
        GameObject* car =
            hub->SpawnVehicle_Name("Saloon", VehicleType::Car, at, {}, nullptr, 0, false);
        EXPECT_NE(car, nullptr);
        Frame(5);
        return *car->GetComponent<VehicleManager>();
    }

    GameObject* prompt = nullptr;
};

TEST_F(InteractionTest, AnOfferLivesWhileRenewedAndIsWithdrawnAfterATenthOfASecond) {
    FakeInteractable& turret = Make(Interactable::Kind::Turrent);
    GameObject& barrel = PartOf(turret.Object());
    // 20 frames are 0.4 s, four times the life of one offer, so the prompt can last only through
    // renewal. The barrel is touched, yet the turret that owns it is what gets offered.
    for (int i = 0; i < 20; ++i) {
        hub->Interact(barrel);
        Frame();
        ASSERT_TRUE(prompt->ActiveSelf());
        ASSERT_EQ(hub->TempInteractObj.Get(), &turret.Object());
    }
    // 0.02 s frames: the offer holds for 0.1 s, then both go.
    Frame(3);
    // One frame ran after the last renewal, so this is 0.08 s and the offer still holds; three
    // more frames make 0.14 s and it is gone.
    EXPECT_TRUE(prompt->ActiveSelf());
    Frame(3);
    EXPECT_FALSE(prompt->ActiveSelf());
    EXPECT_EQ(hub->TempInteractObj.Get(), nullptr);
}

struct OfferCase {
    std::string name;
    Interactable::Kind kind;
    bool available;
    bool touchAbove;  // the probe touches an object above the thing instead of the thing
    bool offered;
    // Number of uses the touch alone causes, without any key press.
    int usedAtOnce;
};

class OfferTest : public InteractionTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTest, WhatTheProbeTouchesDecidesThePrompt) {
    const OfferCase& c = GetParam();
    FakeInteractable& thing = Make(c.kind, c.available);
    GameObject* touched = &thing.Object();
    if (c.touchAbove) {
        GameObject& base = game.Context().CreateObject("Base");
        // The thing becomes a child of the touched base, so it can be found only by searching
        // downwards.
        thing.GetTransform().SetParent(&base.GetTransform());
        touched = &base;
    }
    hub->Interact(*touched);
    Frame();
    EXPECT_EQ(prompt->ActiveSelf(), c.offered);
    // The prompt and the stored object have to agree: a prompt without an object would leave the
    // key with nothing to act on.
    EXPECT_EQ(hub->TempInteractObj.Get() != nullptr, c.offered);
    EXPECT_EQ(thing.uses, c.usedAtOnce);
}

using K = Interactable::Kind;

// A turret waits for the key, while a door is used by the touch itself and shows no prompt. A
// manned turret gets neither.
INSTANTIATE_TEST_SUITE_P(
    Table, OfferTest,
    ::testing::Values(OfferCase{"FreeTurret", K::Turrent, true, false, true, 0},
                      // A turret below the touched object counts too.
                      OfferCase{"TurretBelow", K::Turrent, true, true, true, 0},
                      OfferCase{"MannedTurret", K::Turrent, false, false, false, 0},
                      OfferCase{"DoorOpensWithoutPrompt", K::Door, true, false, false, 1},
                      // Doors are looked for upwards only.
                      OfferCase{"DoorBelowIsNotTouched", K::Door, true, true, false, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(InteractionTest, ALiveCarOffersItsFreeSeatAndADeadOneNothing) {
    VehicleManager& car = SpawnCar({0, 0.5f, 6});
    hub->Interact(car.Object());
    Frame();
    EXPECT_TRUE(prompt->ActiveSelf());
    EXPECT_EQ(hub->TempInteractObj.Get(), &car.Object());
    EXPECT_EQ(player->TempVehicle.Get(), &car);

    // 0.2 s let the first offer lapse; otherwise the prompt left over from the live car would hide
    // the result for the dead one.
    Frame(10);
    ASSERT_FALSE(prompt->ActiveSelf());
    car.Health = 0.0f;
    hub->Interact(car.Object());
    Frame();
    EXPECT_FALSE(prompt->ActiveSelf());
    EXPECT_EQ(hub->TempInteractObj.Get(), nullptr);
}

TEST_F(InteractionTest, StandingByACarOffersIt) {
    VehicleManager& car = SpawnCar({1.4f, 0.5f, 0});
    // The test never calls Interact here, so the offer has to come from the running match noticing
    // the car next to the player.
    game.RunSeconds(0.5);
    EXPECT_TRUE(prompt->ActiveSelf());
    EXPECT_EQ(hub->TempInteractObj.Get(), &car.Object());
}

TEST_F(InteractionTest, TheInteractPressGetsInAndOutOfTheOfferedCar) {
    // Straight into the seat: the entry animations are the seats' business.
    hub->ActiveMode->UseEnterAnimations = false;
    VehicleManager& car = SpawnCar({0, 0.5f, 6});
    hub->Interact(car.Object());
    // The press lands in the first frame after the touch, well within the life of the offer.
    Tap(KeyCode::F);
    ASSERT_TRUE(game.RunUntil([&] { return player->TheVehicle.Get() == &car; }, 10.0));
    // Without an offer the press leaves the vehicle.
    game.RunSeconds(0.5);
    // The half second before this lets any earlier offer lapse, because an open offer would decide
    // what the press does.
    Tap(KeyCode::F);
    EXPECT_TRUE(game.RunUntil([&] { return !player->TheVehicle; }, 10.0));
}

TEST_F(InteractionTest, TheInteractPressUsesAnOfferedTurret) {
    FakeInteractable& turret = Make(Interactable::Kind::Turrent);
    hub->Interact(turret.Object());
    input->InjectKey(KeyCode::F, true);
    Frame();
    EXPECT_EQ(turret.uses, 1);
    // Once the offer is gone the press does nothing on foot.
    input->InjectKey(KeyCode::F, false);
    // Ten frames are 0.2 s, twice the life of the offer, so the next press finds nothing to use
    // and the count stays at 1.
    Frame(10);
    Tap(KeyCode::F);
    EXPECT_EQ(turret.uses, 1);
}

TEST_F(InteractionTest, TheCannotShootMarkerShowsForAThirdOfASecond) {
    GameObject& marker = game.Context().CreateObject("CantShootImg");
    hub->_CantShootPart.CantShootImg = &marker.GetTransform();
    hub->ShowCantShoot(player->GetTransform().Position() + Vector3{0, 0, 2});
    Frame();
    EXPECT_TRUE(marker.ActiveSelf());
    // 13 frames in all are 0.26 s, when the marker still shows; three more make 0.32 s, when it
    // has to be gone.
    Frame(12);
    EXPECT_TRUE(marker.ActiveSelf());
    Frame(3);
    EXPECT_FALSE(marker.ActiveSelf());
}

}  // namespace
}  // namespace tess
