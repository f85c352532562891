#pragma once

namespace tess {

// Where a seated character's hand or foot goal comes from.
enum class SeatGoalSource { None, Seat, Item };

struct SeatGoalInput {
    bool turret = false;       // the seat has a turret
    bool driving = false;      // the driver's seat
    bool bike = false;         // the vehicle has the bike physics kit
    bool aimable = false;      // an aimable item is held
    bool phone = false;        // on the phone (a remote copy, or the local phone not filming)
    bool cameraPhone = false;  // the local phone in camera mode
};

struct SeatGoals {
    SeatGoalSource rightHand = SeatGoalSource::None;
    SeatGoalSource leftHand = SeatGoalSource::None;
    SeatGoalSource feet = SeatGoalSource::Seat;
};

// The hand and foot goals of a seated character (IKControl.AssignSeat).
SeatGoals ChooseSeatGoals(const SeatGoalInput& in);

}  // namespace tess
