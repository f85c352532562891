/*
 * Chooses which source drives a seated character's hands and feet, from flags alone and with no
 * state. ChooseSeatGoals tests the turret flag first, then driving, then bike, so a driver's seat
 * with a turret gets turret goals. Each helper starts from the SeatGoals defaults, no hand goals
 * and feet on the seat, and writes only what differs.
 */
#include "vehicles/seat_goals.h"

namespace tess {

namespace {

using S = SeatGoalSource;

SeatGoals TurretGoals(const SeatGoalInput& in) {
    SeatGoals g;
    g.rightHand = in.phone ? S::None : S::Seat;
    g.leftHand = S::Seat;
    return g;
}

SeatGoals DriverGoals(const SeatGoalInput& in) {
    SeatGoals g;
    g.rightHand = in.aimable ? S::Item : S::Seat;
    // Comes after the item choice so that a phone overrides even an aimable item.
    if (in.phone) g.rightHand = S::None;
    g.leftHand = S::Seat;
    // A rider's feet stay on the pegs by the riding pose, not by goals.
    if (in.bike) g.feet = S::None;
    return g;
}

SeatGoals CarPassengerGoals(const SeatGoalInput& in) {
    SeatGoals g;
    if (in.cameraPhone) {
        g.rightHand = in.aimable ? S::Item : S::None;
        return g;
    }
    // Leaves both hands without a goal, even when an aimable item is held.
    if (in.phone) return g;
    if (in.aimable) {
        g.rightHand = S::Item;
        g.leftHand = S::Item;
    }
    return g;
}

SeatGoals BikePassengerGoals(const SeatGoalInput& in) {
    SeatGoals g;
    const S hands = in.aimable ? S::Item : S::Seat;
    if (in.cameraPhone) {
        g.rightHand = hands;
        g.leftHand = S::Seat;
    } else if (in.phone) {
        g.leftHand = S::Seat;
    } else {
        g.rightHand = hands;
        g.leftHand = hands;
    }
    return g;
}

}  // namespace

SeatGoals ChooseSeatGoals(const SeatGoalInput& in) {
    if (in.turret) return TurretGoals(in);
    if (in.driving) return DriverGoals(in);
    return in.bike ? BikePassengerGoals(in) : CarPassengerGoals(in);
}

}  // namespace tess
