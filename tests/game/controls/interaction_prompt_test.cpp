#include <gtest/gtest.h>

#include <string>

#include "camera_input_hud/interactable.h"
#include "game/controls/controls_fixture.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"

namespace tess {
namespace {

// A vehicle, turret or door as the prompt sees it.
class FakeInteractable final : public Behaviour, public Interactable {
public:
    Kind InteractKind() const override { return kind; }
    bool Available() const override { return available; }
    Transform* OfferSeat(Player& /*local*/) override {
        ++offers;
        return seat;
    }
    void Use(Player& /*local*/) override { ++uses; }

    Kind kind = Kind::Vehicle;
    bool available = true;
    Transform* seat = nullptr;
    int offers = 0;
    int uses = 0;
};

class InteractionTest : public ControlsTest {
protected:
    void SetUp() override {
        StartMatch();
        prompt = &game.Context().CreateObject("InteractHUD");
        prompt->SetActive(false);
        hub->InteractHUD = prompt;
    }
    // An object of `kind` with a seat child; `parentOf` puts it above a child part instead.
    FakeInteractable& Make(Interactable::Kind kind, bool available = true) {
        GameObject& object = game.Context().CreateObject("Interactable");
        object.GetTransform().SetPosition({0, 0, 3});
        GameObject& seat = game.Context().CreateObject("Seat", &object.GetTransform());
        auto& fake = object.AddComponent<FakeInteractable>();
        fake.kind = kind;
        fake.available = available;
        fake.seat = &seat.GetTransform();
        return fake;
    }
    GameObject& PartOf(FakeInteractable& owner) {
        return game.Context().CreateObject("Part", &owner.GetTransform());
    }

    GameObject* prompt = nullptr;
};

TEST_F(InteractionTest, AnOfferLivesWhileRenewedAndIsWithdrawnAfterATenthOfASecond) {
    FakeInteractable& car = Make(Interactable::Kind::Vehicle);
    GameObject& door = PartOf(car);
    for (int i = 0; i < 20; ++i) {
        hub->Interact(door);
        Frame();
        ASSERT_TRUE(prompt->ActiveSelf());
        ASSERT_EQ(hub->TempInteractObj.Get(), &car.Object());
    }
    // 0.02 s frames: the offer holds for 0.1 s, then both go.
    Frame(3);
    EXPECT_TRUE(prompt->ActiveSelf());
    Frame(3);
    EXPECT_FALSE(prompt->ActiveSelf());
    EXPECT_EQ(hub->TempInteractObj.Get(), nullptr);
}

struct OfferCase {
    std::string name;
    Interactable::Kind kind;
    bool available;
    bool onChild;  // the probe touches a child part (or, for turrets, the parent of one)
    bool offered;
    int usedAtOnce;
};

class OfferTest : public InteractionTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTest, WhatTheProbeTouchesDecidesThePrompt) {
    const OfferCase& c = GetParam();
    FakeInteractable& thing = Make(c.kind, c.available);
    GameObject* touched = &thing.Object();
    if (c.onChild) {
        if (c.kind == Interactable::Kind::Turrent) {
            // A turret below the touched object counts too.
            GameObject& base = game.Context().CreateObject("Base");
            thing.GetTransform().SetParent(&base.GetTransform());
            touched = &base;
        } else {
            touched = &PartOf(thing);
        }
    }
    hub->Interact(*touched);
    Frame();
    EXPECT_EQ(prompt->ActiveSelf(), c.offered);
    EXPECT_EQ(hub->TempInteractObj.Get() != nullptr, c.offered);
    EXPECT_EQ(thing.uses, c.usedAtOnce);
}

using K = Interactable::Kind;

INSTANTIATE_TEST_SUITE_P(
    Table, OfferTest,
    ::testing::Values(OfferCase{"LiveVehicle", K::Vehicle, true, true, true, 0},
                      OfferCase{"DeadVehicle", K::Vehicle, false, false, false, 0},
                      OfferCase{"FreeTurret", K::Turrent, true, false, true, 0},
                      OfferCase{"TurretBelow", K::Turrent, true, true, true, 0},
                      OfferCase{"MannedTurret", K::Turrent, false, false, false, 0},
                      OfferCase{"DoorOpensWithoutPrompt", K::Door, true, true, false, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(InteractionTest, AVehicleWithoutAFreeSeatOffersNothing) {
    FakeInteractable& car = Make(Interactable::Kind::Vehicle);
    car.seat = nullptr;
    hub->Interact(car.Object());
    Frame();
    EXPECT_EQ(car.offers, 1);
    EXPECT_FALSE(prompt->ActiveSelf());
}

TEST_F(InteractionTest, TheInteractPressUsesTheOfferedObject) {
    FakeInteractable& car = Make(Interactable::Kind::Vehicle);
    hub->Interact(car.Object());
    input->InjectKey(KeyCode::F, true);
    Frame();
    EXPECT_EQ(car.uses, 1);
    // With nothing offered the press does nothing on foot.
    input->InjectKey(KeyCode::F, false);
    Frame(10);
    Tap(KeyCode::F);
    EXPECT_EQ(car.uses, 1);
}

TEST_F(InteractionTest, TheCannotShootMarkerShowsForAThirdOfASecond) {
    GameObject& marker = game.Context().CreateObject("CantShootImg");
    hub->_CantShootPart.CantShootImg = &marker.GetTransform();
    hub->ShowCantShoot(player->GetTransform().Position() + Vector3{0, 0, 2});
    Frame();
    EXPECT_TRUE(marker.ActiveSelf());
    Frame(12);
    EXPECT_TRUE(marker.ActiveSelf());
    Frame(3);
    EXPECT_FALSE(marker.ActiveSelf());
}

}  // namespace
}  // namespace tess
