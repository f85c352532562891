// Vehicles between two headless games in one online room on a real room server: the car's
// network view goes to whichever member's character drives it, and a passenger rides along
// smoothly on the member that only follows the stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/game_fixture.h"
#include "match/game_manager.h"
#include "online_games_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/network/network_view.h"
#include "platform/physics/rigidbody.h"
#include "player/player.h"
#include "vehicles/the_seat.h"
#include "vehicles/vehicle_manager.h"

namespace tess {
namespace {

constexpr const char* kRoom = "OnlineFreePlay";

class VehicleOnlineTest : public OnlineGamesTest {
protected:
    GameFixture& Join(const std::string& nickname) {
        return OnlineGamesTest::Join(nickname, kRoom, WorldType::OnlineWorld,
                                     {{0, 1, 0}, {-6, 1, 0}, {-12, 1, 0}});
    }

    static VehicleManager* VehicleIn(GameFixture& game, int viewId) {
        NetworkView* view = game.Session().FindView(viewId);
        return view ? view->GetComponent<VehicleManager>() : nullptr;
    }

    static bool Owns(const VehicleManager& vehicle) {
        return vehicle.GetComponent<NetworkView>()->IsMine();
    }

    static Vector3 At(const VehicleManager& vehicle) { return vehicle.GetTransform().Position(); }
};

// Per-frame movement of one member's copy of the car while it is driven along +z.
struct Track {
    std::vector<float> steps;
    Vector3 last;
    int backwards = 0;

    void Add(const Vector3& at) {
        steps.push_back(Vector3::Distance(at, last));
        if (at.z < last.z - 0.001f) ++backwards;
        last = at;
    }
    float Longest() const { return *std::max_element(steps.begin(), steps.end()); }
    // Frames after the first `skip` in which the copy stood still.
    int Stalls(std::size_t skip) const {
        return static_cast<int>(std::count_if(steps.begin() + static_cast<std::ptrdiff_t>(skip),
                                              steps.end(),
                                              [](float step) { return step < 0.001f; }));
    }
};

TEST_F(VehicleOnlineTest, OwnershipFollowsTheDriverAndThePassengerRidesSmoothly) {
    GameFixture& ann = Join("Ann");
    GameFixture& bob = Join("Bob");
    ASSERT_TRUE(ann.Session().IsMasterClient());
    Player& annPlayer = *ann.LocalPlayer();
    Player& bobPlayer = *bob.LocalPlayer();
    ASSERT_TRUE(PumpUntil([&] { return CopyOf(ann, bobPlayer) && CopyOf(bob, annPlayer); }));

    // The master client spawns a car as a room object; it starts as Ann's.
    GameObject* spawned = ann.Hub()->SpawnVehicle_Name("Saloon", VehicleType::Car, {8, 0, 6},
                                                       {0, 0, 0}, nullptr, 0, false);
    ASSERT_NE(spawned, nullptr);
    const int id = spawned->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(PumpUntil([&] { return VehicleIn(bob, id) != nullptr; }));
    VehicleManager& annCar = *VehicleIn(ann, id);
    VehicleManager& bobCar = *VehicleIn(bob, id);
    PumpFrames(100);
    EXPECT_TRUE(Owns(annCar));
    EXPECT_FALSE(Owns(bobCar));
    EXPECT_EQ(bobCar.TheName, std::to_string(id)) << "online, a vehicle goes by its view id";

    // Bob takes the wheel on his member: the car's view follows him.
    bobPlayer.EnterVehicle(&bobCar, true);
    ASSERT_EQ(bobCar.TheDriver.Get(), &bobPlayer.Object());
    ASSERT_TRUE(PumpUntil([&] { return Owns(bobCar) && !Owns(annCar); }));
    PumpFrames(10);
    EXPECT_TRUE(annCar.Rbdy->IsKinematic()) << "the member that lost it only follows the stream";
    EXPECT_FALSE(bobCar.Rbdy->IsKinematic());

    // Ann sees Bob in the driving seat and climbs in beside him.
    Player& bobOnAnn = *CopyOf(ann, bobPlayer);
    ASSERT_TRUE(PumpUntil([&] { return !annCar.Seats.front()->IsFree(); }));
    EXPECT_EQ(annCar.Seats.front()->TheOwner.Get(), &bobOnAnn.Object());
    annPlayer.EnterVehicle(&annCar, true);
    ASSERT_EQ(annPlayer.TheVehicle.Get(), &annCar);
    const TheSeat& annSeat = *annPlayer.AvailableSeat;
    EXPECT_FALSE(annSeat.IsDriving) << "the driving seat is Bob's";
    EXPECT_FALSE(annCar.TheDriver) << "a passenger never becomes the driver";
    Player& annOnBob = *CopyOf(bob, annPlayer);
    ASSERT_TRUE(PumpUntil([&] { return annOnBob.TheVehicle.Get() == &bobCar; }));
    PumpFrames(20);
    EXPECT_TRUE(Owns(bobCar)) << "a passenger does not take the car over";

    // Bob drives off. On Ann's member the car glides after the stream, with her in it.
    const Vector3 start = At(annCar);
    Track owner{{}, At(bobCar)};
    Track follower{{}, At(annCar)};
    float passengerOffSeat = 0.0f;
    bob.Hub()->V = 1.0f;
    for (int frame = 0; frame < 200; ++frame) {
        PumpPaced();
        owner.Add(At(bobCar));
        follower.Add(At(annCar));
        const Transform* seatPoint = annSeat.Seat.Get();
        passengerOffSeat =
            std::max(passengerOffSeat,
                     Vector3::Distance(annPlayer.GetTransform().Position(), seatPoint->Position()));
    }
    bob.Hub()->V = 0.0f;
    bob.Hub()->HandBrake = true;
    ASSERT_TRUE(PumpUntil([&] { return bobCar.Velocity < 0.05f; }));
    bob.Hub()->HandBrake = false;
    EXPECT_GT(Vector3::Distance(At(annCar), start), 20.0f) << "the passenger's copy moved";
    // The stream goes ten times a second on an unreliable channel that may drop some under
    // load; between updates the copy glides on towards the last one, so it neither jumps
    // nor stops nor rocks back.
    EXPECT_LT(follower.Longest(), owner.Longest() * 3.0f) << "no jumps";
    EXPECT_LE(follower.Stalls(50), 10) << "it keeps moving between stream updates";
    EXPECT_EQ(follower.backwards, 0);
    EXPECT_LT(passengerOffSeat, 0.01f) << "the passenger stays in her seat";
    ASSERT_TRUE(PumpUntil([&] { return Vector3::Distance(At(annCar), At(bobCar)) < 0.05f; }))
        << "and it comes to rest where the driver stopped";

    // Bob gets out. Ann's member holds his seat for its online lease of 3 s after his copy
    // stops renewing it, then she slides over and the car follows her.
    bobPlayer.ExitVehicle(true, false);
    ASSERT_TRUE(PumpUntil([&] { return !bobOnAnn.TheVehicle; }));
    TheSeat& driving = *annCar.Seats.front();
    const double left = ann.Context().Time().Time();
    ASSERT_FALSE(driving.IsFree());
    ASSERT_TRUE(PumpUntil([&] { return driving.IsFree(); }));
    EXPECT_NEAR(ann.Context().Time().Time() - left, 3.0, 0.25);
    annPlayer.ChangeSeat();
    ASSERT_EQ(annPlayer.AvailableSeat.Get(), &driving);
    EXPECT_EQ(annCar.TheDriver.Get(), &annPlayer.Object());
    ASSERT_TRUE(PumpUntil([&] { return Owns(annCar) && !Owns(bobCar); }));
    EXPECT_NEAR(driving.TakenTimestamp, 3.0f, 0.05f) << "renewed every frame, 3 s online";

    const Vector3 parked = At(bobCar);
    ann.Hub()->V = 1.0f;
    for (int frame = 0; frame < 120; ++frame) PumpPaced();
    ann.Hub()->V = 0.0f;
    EXPECT_GT(Vector3::Distance(At(bobCar), parked), 8.0f) << "Bob's member follows Ann's driving";
    EXPECT_TRUE(bobCar.Rbdy->IsKinematic());
}

}  // namespace
}  // namespace tess
