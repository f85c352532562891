// The animated enter, drag-out and exit routines when their vehicle goes away under them or a
// forced exit cuts them short. Run under the address sanitizer these also catch a routine that
// reads a removed seat.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "match/game_mode.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/engine_context.h"
#include "vehicle_game.h"

namespace tess {
namespace {

class SeatRoutines : public VehicleGame {
protected:
    void SetUp() override {
        player = &Start();
        game.Hub()->ActiveMode->UseEnterAnimations = true;
        GiveSeatAnimations();
        car = &Spawn("Saloon", {6, 0, 0});
        game.RunSeconds(0.5);
    }

    // The character's controller gains the seats' states, as copies of its walk that do not
    // leave by themselves, so a routine stays in its animation until the test acts.
    void GiveSeatAnimations() {
        Animator* anim = player->Anim.Get();
        ASSERT_NE(anim, nullptr);
        ASSERT_NE(anim->Controller(), nullptr);
        auto controller = std::make_shared<AnimatorController>(*anim->Controller());
        AnimatorLayer& base = controller->layers.front();
        const int move = base.FindState("Move");
        ASSERT_GE(move, 0);
        for (const char* name : {"CarEnter", "CarExit", "CarRemoved", "CarRemover"}) {
            AnimatorState state = base.states[static_cast<std::size_t>(move)];
            state.name = name;
            state.loop = false;
            state.transitions.clear();
            base.states.push_back(std::move(state));
        }
        std::string error;
        ASSERT_TRUE(controller->Build(error)) << error;
        anim->SetController(controller);
    }

    // Stands the character on the seat's entry point, so the walk there ends at once.
    void StandAtEntry(std::size_t seat) {
        const Transform* entry = SeatOf(*car, seat).EnterPos.Get();
        ASSERT_NE(entry, nullptr);
        player->GetTransform().SetPosition(entry->Position());
    }

    void RemoveCar() {
        game.Context().Destroy(car->Object());
        car = nullptr;
    }

    void ExpectOnFoot() {
        EXPECT_FALSE(player->TheVehicle);
        EXPECT_FALSE(player->AnimationTempSeatVehicle);
        EXPECT_FALSE(player->AnimationTempVehicle);
        EXPECT_EQ(player->GetTransform().Parent(), nullptr);
    }

    Player* player = nullptr;
    VehicleManager* car = nullptr;
};

// How far the routine got before the vehicle went.
struct RemovalCase {
    const char* name;
    bool dragOut;  // someone holds the driver's seat, so the character pulls them out
    int framesBefore;
};

class VehicleRemovedWhileEntering : public SeatRoutines,
                                    public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(VehicleRemovedWhileEntering, TheRoutineEndsOnFoot) {
    const RemovalCase& c = GetParam();
    GameObject& occupant = game.Context().CreateObject("Occupant");
    if (c.dragOut) SeatOf(*car, 0).TheOwner = &occupant;
    StandAtEntry(0);
    player->EnterVehicle(car, false);
    game.Context().RunFrames(c.framesBefore);
    if (c.framesBefore > 0) {
        ASSERT_TRUE(player->AnimationTempSeatVehicle) << "the seat animation should be playing";
        ASSERT_FALSE(player->TheVehicle);
    }
    RemoveCar();
    game.RunSeconds(3.0);
    ExpectOnFoot();
    EXPECT_FALSE(player->AvailableSeat);
    EXPECT_TRUE(player->IsAlive());
}

INSTANTIATE_TEST_SUITE_P(Cases, VehicleRemovedWhileEntering,
                         ::testing::Values(RemovalCase{"EnterBeforeTheAnimation", false, 0},
                                           RemovalCase{"EnterDuringTheAnimation", false, 3},
                                           RemovalCase{"DragOutBeforeTheAnimation", true, 0},
                                           RemovalCase{"DragOutDuringTheAnimation", true, 3},
                                           RemovalCase{"DragOutLate", true, 20}),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) {
                             return std::string(info.param.name);
                         });

class ForcedExitDuringExit : public SeatRoutines, public ::testing::WithParamInterface<bool> {};

// A forced exit (a burning wreck, the room's order) ends the animated exit that was under way:
// nothing steers the character back to the seat afterwards, and removing the vehicle later
// touches nothing of it.
TEST_P(ForcedExitDuringExit, EndsTheExitRoutine) {
    const bool draggedOut = GetParam();
    Drive(*player, *car);
    player->ExitVehicle(false, draggedOut);
    game.Context().RunFrames(3);
    ASSERT_TRUE(player->AnimationTempSeatVehicle) << "the exit animation should be playing";
    player->NetworkForceExitVehicle();
    ExpectOnFoot();
    const Vector3 ejectedAt = player->GetTransform().Position();
    game.RunSeconds(0.5);
    ExpectOnFoot();
    Vector3 offset = player->GetTransform().Position() - ejectedAt;
    offset.y = 0.0f;
    EXPECT_LT(offset.Magnitude(), 0.05f) << "something still steers the ejected character";
    RemoveCar();
    game.RunSeconds(3.0);
    ExpectOnFoot();
    EXPECT_TRUE(player->IsAlive());
}

INSTANTIATE_TEST_SUITE_P(Cases, ForcedExitDuringExit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "DraggedOut" : "SteppingOut");
                         });

}  // namespace
}  // namespace tess
