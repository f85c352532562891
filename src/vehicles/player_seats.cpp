// The character's side of seats: entering, riding, changing seats and leaving vehicles, the
// animated routines and the rider pose. These are Player's own operations; they live with the
// vehicles because everything they touch is a seat or a vehicle.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "match/game_manager.h"
#include "match/game_mode.h"
#include "match/game_services.h"
#include "platform/animation/animator.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/input/input_service.h"
#include "platform/physics/rigidbody.h"
#include "player/ik_control.h"
#include "player/model.h"
#include "player/player.h"
#include "vehicles/bike_control.h"
#include "vehicles/exit_ragdoll.h"
#include "vehicles/seat_goals.h"
#include "vehicles/speed_lines.h"
#include "vehicles/the_seat.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

// Seconds an offered vehicle stays on offer. SetTempVeh has to be called again within this time,
// or VehicleMan drops the offer.
constexpr double kTempVehicleLife = 0.1;
// Matches the limit in ExitRagdollFor, which gives no ragdoll at 2 m/s or less. Change both
// together, or the exit loops below stop at a speed that throws nobody.
constexpr float kMovingExitSpeed = 2.0f;
constexpr float kArrival = 0.35f;
// Seconds spent heading for one point of a seat path before the next one becomes the target.
constexpr float kPathStep = 0.3f;
constexpr float kEnterDoneAt = 0.8f;
// Bounds the wait for a requested animation state to begin, in seconds, so a routine goes on even
// if the animator never reaches that state.
constexpr float kAnimationWaitLimit = 2.0f;

Transform* SeatPoint(const TheSeat& seat) {
    Transform* point = seat.Seat.Get();
    return point ? point : &seat.GetTransform();
}

bool Moving(const VehicleManager& vehicle) {
    return vehicle.Velocity > kMovingExitSpeed;
}

// The way the vehicle travels: its forward direction, reversed while its body rolls back.
Vector3 TravelDirection(const VehicleManager& vehicle) {
    Vector3 forward = vehicle.GetTransform().Forward();
    if (const Rigidbody* body = vehicle.Rbdy.Get()) {
        // A negative dot product means the body moves against its nose, so someone leaving a
        // reversing vehicle is thrown backwards with it.
        if (Vector3::Dot(body->Velocity(), forward) < 0.0f) forward = -forward;
    }
    return forward;
}

}  // namespace

// ---- Offers and toggles --------------------------------------------------------------------

void Player::SetTempVeh(VehicleManager* _Which) {
    TempVehicle = _Which;
    TempVehTimestamp = Now() + kTempVehicleLife;
}

void Player::ToggleVehicle() {
    if (TheVehicle) {
        ExitVehicle(false, false);
    } else if (VehicleManager* offered = TempVehicle.Get()) {
        EnterVehicle(offered, false);
    }
}

bool Player::UsesEnterAnimations() const {
    const GameMode* mode = Mode();
    return mode && mode->UseEnterAnimations;
}

bool Player::OnDrivingSeat() const {
    const TheSeat* seat = AvailableSeat.Get();
    return TheVehicle && seat && seat->IsDriving;
}

// Progress of the base layer's current state as a fraction of its length, 0 without an animator.
// The seat routines compare it with the normalised times stored on the seat.
float Player::AnimProgress() const {
    const Animator* anim = Anim.Get();
    return anim ? anim->GetCurrentStateInfo(0).normalizedTime : 0.0f;
}

// ---- Entering ----------------------------------------------------------------------------

void Player::EnterVehicle(VehicleManager* vehicle, bool DirectEnter) {
    if (!vehicle) return;
    // An ordinary entry is refused while a seat is held or a seat animation runs. DirectEnter
    // passes this test but is still refused further down when the character is ragdolled or
    // already in a vehicle.
    if (!DirectEnter && (AvailableSeat || AnimationTempSeatVehicle)) return;
    if (BikeControl* bike = vehicle->Bike()) {
        if (!vehicle->FirstSeatOccupied()) vehicle->TransferOwnership();
        // Standing a crashed bike up uses the whole call, so it takes a second one to get on.
        // Ownership is requested first, unless someone holds the first seat.
        if (bike->crash) {
            bike->Uncrash();
            return;
        }
    }
    // An overturned vehicle is never entered by this call: it is turned upright when the first
    // seat is free and otherwise left as it is.
    if (GameManager::IsUpsideDown(vehicle->GetTransform())) {
        if (!vehicle->FirstSeatOccupied()) RightVehicle(*vehicle);
        return;
    }
    if (IsRagdolled || TheVehicle) return;
    TheSeat* seat = vehicle->GetSeat();
    if (!seat) return;
    AvailableSeat = seat;
    const bool animated = UsesEnterAnimations() && !DirectEnter && !seat->EnterAnim.empty();
    if (!animated) {
        // Pedestrians and cops do not climb into a seat that has no entry animation when the
        // mode animates entries; the next VehicleMan drops the seat again.
        const bool npc = ActiveType != Type::Player;
        if (npc && UsesEnterAnimations() && !DirectEnter && seat->EnterAnim.empty()) return;
        SitDown(*vehicle, *seat);
    } else if (!AnimationTempSeatVehicle) {
        // A brain with an enemy close drags that enemy out instead, once brains exist.
        TheSeat* first = vehicle->Seats.empty() ? nullptr : vehicle->Seats.front().Get();
        // An occupied first seat is emptied before anything else, whichever seat GetSeat returned.
        // DragOutRoutine then calls EnterVehicle again, which picks a seat afresh.
        if (first && first->TheOwner) {
            seatRoutine_ = StartRoutine(DragOutRoutine(vehicle, first, false));
        } else {
            seatRoutine_ = StartRoutine(EnterRoutine(vehicle, seat));
        }
    }
    if (ActiveType == Type::Player) {
        if (SpeedLines* lines = vehicle->_SpeedLines.Get()) lines->Object().SetActive(true);
    }
}

void Player::RightVehicle(VehicleManager& vehicle) {
    vehicle.TransferOwnership();
    Transform& frame = vehicle.GetTransform();
    // Keeps the heading and drops pitch and roll. The rigidbody gets the same rotation as the
    // transform so that the two agree.
    const Quaternion upright = Quaternion::Euler(0.0f, frame.EulerAngles().y, 0.0f);
    frame.SetRotation(upright);
    if (Rigidbody* body = vehicle.Rbdy.Get()) body->MoveRotation(upright);
}

// The moment the character becomes a rider, reached directly or at the end of EnterRoutine. An
// existing driver is not replaced here; VehicleMan later claims TheDriver on each frame spent in a
// driving seat.
void Player::SitDown(VehicleManager& vehicle, TheSeat& seat) {
    TheVehicle = &vehicle;
    AvailableSeat = &seat;
    if (!vehicle.TheDriver && seat.IsDriving) vehicle.TheDriver = &Object();
    seat.TheOwner = &Object();
    Transform* point = SeatPoint(seat);
    Transform& self = GetTransform();
    self.SetParent(point);
    self.SetPositionAndRotation(point->Position(), point->Rotation());
    AssignSeatGoals(seat);
}

// Chooses what the hands and feet hold on to, from the kind of seat and what the character
// carries. It has to run again whenever the seat changes, since the goals point at transforms of
// that one seat.
void Player::AssignSeatGoals(const TheSeat& seat) {
    IKControl* ik = ActiveModel ? ActiveModel->GetComponent<IKControl>() : nullptr;
    if (!ik) return;
    const VehicleManager* vehicle = seat.Vehicle();
    SeatGoalInput input;
    input.turret = static_cast<bool>(seat._Turrent);
    input.driving = seat.IsDriving;
    input.bike = vehicle && vehicle->HasBike();
    input.aimable = HoldsAimableItem();
    // Camera mode is consulted only on the owning member. Elsewhere a phone in use counts as a
    // plain phone.
    input.phone = OnPhone && (!IsMine || !PhoneInCameraMode());
    input.cameraPhone = OnPhone && IsMine && PhoneInCameraMode();
    const SeatGoals goals = ChooseSeatGoals(input);
    const auto pick = [&](SeatGoalSource source, const Ref<Transform>& fromSeat,
                          const Ref<Transform>& fromItem) -> Ref<Transform> {
        switch (source) {
            case SeatGoalSource::Seat:
                return fromSeat;
            case SeatGoalSource::Item:
                return fromItem;
            case SeatGoalSource::None:
                break;
        }
        // An empty reference clears the goal, so a hand or foot with source None does not keep a
        // hold from the previous seat.
        return {};
    };
    // The held item's hand points join once items carry them; until then the seat's serve.
    ik->RH = pick(goals.rightHand, seat.RH, seat.RH);
    ik->LH = pick(goals.leftHand, seat.LH, seat.LH);
    ik->RL = pick(goals.feet, seat.RL, seat.RL);
    ik->LL = pick(goals.feet, seat.LL, seat.LL);
}

// ---- Every frame -------------------------------------------------------------------------

void Player::VehicleMan() {
    VehicleManager* vehicle = TheVehicle.Get();
    TheSeat* seat = AvailableSeat.Get();
    if (vehicle && seat) {
        InVehicle = true;
        ActiveVehicleName = vehicle->TheName;
        seat->Taken(&Object());
        WhichSeat = seat->Which;
        if (seat->IsDriving) vehicle->TheDriver = &Object();
        if (SeatChangeKey()) {
            ChangeSeat();
            // ChangeSeat may have replaced AvailableSeat, so it is read again; otherwise this
            // frame would place the character back on the old seat.
            seat = AvailableSeat.Get();
        }
        // A passenger who aims moves to the seat's aiming point, if it has one. Otherwise the
        // character is pinned to the seat, except while an animated routine moves it: the
        // timestamp and AnimationTempSeatVehicle both hold the pinning off.
        if (IsAiming && !seat->IsDriving && seat->AimSeat) {
            const Transform* aim = seat->AimSeat.Get();
            GetTransform().SetPositionAndRotation(aim->Position(), aim->Rotation());
        } else if (VehicleAnimationTimestamp < Now() && !AnimationTempSeatVehicle) {
            const Transform* point = SeatPoint(*seat);
            GetTransform().SetPositionAndRotation(point->Position(), point->Rotation());
        }
    } else if (vehicle) {
        // Seated without a seat (it was destroyed): the vehicle is left.
        InVehicle = true;
    } else {
        InVehicle = false;
        // This also clears the seat EnterVehicle stored while the character is still walking to
        // it. EnterRoutine is unaffected because it carries its own handle, and SitDown stores the
        // seat again.
        if (!InTurrent) AvailableSeat.Reset();
        if (TempVehicle && TempVehTimestamp < Now()) TempVehicle.Reset();
    }
}

bool Player::SeatChangeKey() const {
    const GameManager* hub = TheMan.Get();
    if (ActiveType != Type::Player || !hub || hub->_InputType != GameManager::InputType::KBM)
        return false;
    const InputService* input = Context().Service<InputService>();
    return input && input->GetKeyDown(KeyCode::LeftControl);
}

void Player::ChangeSeat() {
    VehicleManager* vehicle = TheVehicle.Get();
    if (!vehicle) return;
    TheSeat* seat = vehicle->GetSeat();
    if (!seat) return;
    // Leaving a turret first belongs to the turrets.
    AvailableSeat = seat;
    // Moving to a driving seat takes over TheDriver even if it was set. Moving to another seat
    // gives it up only if this character held it, so a different driver is left in place.
    if (seat->IsDriving) {
        vehicle->TheDriver = &Object();
    } else if (vehicle->TheDriver == &Object()) {
        vehicle->TheDriver.Reset();
    }
    seat->TheOwner = &Object();
    Transform* point = SeatPoint(*seat);
    GetTransform().SetParent(point);
    GetTransform().SetPositionAndRotation(point->Position(), point->Rotation());
    AssignSeatGoals(*seat);
    SelectItem(ActiveItem);
}

// Feeds the rider animation from the bike, for seat 0 only. Steering and ground contact are
// smoothed here so the pose does not snap.
void Player::BikeAnimMan() {
    VehicleManager* vehicle = TheVehicle.Get();
    const TheSeat* seat = AvailableSeat.Get();
    if (!vehicle || !vehicle->HasBike() || !seat || seat->Which != 0) return;
    const BikeControl* bike = vehicle->Bike();
    const float dt = DeltaTime();
    const bool grounded = vehicle->GroundedTime > Now();
    if (vehicle->Velocity > 50.0f && grounded && bike) {
        _BikeAnim.steer = bike->steer;
    } else {
        // When slow or airborne the lean returns to centre at 10 units per second: a steer of 5
        // takes half a second.
        _BikeAnim.steer = MoveTowards(_BikeAnim.steer, 0.0f, 10.0f * dt);
    }
    if (grounded) {
        _BikeAnim.grounded = true;
        _BikeAnim.groundedTime = 2.0f;
    } else {
        // Gives a grace period in the air: 2.0 falling at 10 per second lasts 0.2 s, so a short
        // hop does not switch the rider to the airborne pose.
        _BikeAnim.groundedTime = MoveTowards(_BikeAnim.groundedTime, 0.0f, 10.0f * dt);
        if (_BikeAnim.groundedTime <= 0.0f) _BikeAnim.grounded = false;
    }
    const Transform& frame = vehicle->GetTransform();
    const Vector3 position = frame.Position();
    // Direction comes from the movement since the last call, seen in the bike's own frame, so
    // myPosition may be updated only after this test. The margin of 0.01 m per frame ignores
    // jitter; at 60 frames per second it equals 0.6 m/s.
    const bool backwards =
        frame.InverseTransformDirection(position - _BikeAnim.myPosition).z < -0.01f;
    _BikeAnim.myPosition = position;
    _BikeAnim.speed = backwards ? -vehicle->Velocity : vehicle->Velocity;
    AnimSetFloat("speed", _BikeAnim.speed);
    AnimSetFloat("right", _BikeAnim.steer);
    AnimSetBool("grounded", _BikeAnim.grounded);
}

void Player::DamageVehicle(float amount) {
    if (VehicleManager* vehicle = TheVehicle.Get()) vehicle->RpcDamage(amount, NetworkId(), false);
}

Ref<VehicleManager> Player::FindActiveVehicle(const std::string& name) const {
    const GameManager* hub = TheMan.Get();
    return hub ? Ref<VehicleManager>(hub->GetActiveVehicle(name)) : Ref<VehicleManager>();
}

// Seats the character from the WhichSeat index instead of a chosen seat. An index outside the
// vehicle's seat list, or a destroyed seat, leaves the character where it is.
void Player::ClientSeatPlacement() {
    VehicleManager* vehicle = TheVehicle.Get();
    if (!vehicle || WhichSeat < 0 || WhichSeat >= static_cast<int>(vehicle->Seats.size())) return;
    TheSeat* seat = vehicle->Seats[static_cast<std::size_t>(WhichSeat)].Get();
    if (!seat) return;
    seat->Taken(&Object());
    Transform* point = SeatPoint(*seat);
    Transform& self = GetTransform();
    // Parenting and hand goals are redone only when the seat point changes; the position below is
    // set on each call.
    if (self.Parent() != point) {
        self.SetParent(point);
        AvailableSeat = seat;
        AssignSeatGoals(*seat);
    }
    self.SetPositionAndRotation(point->Position(), point->Rotation());
}

// ---- Leaving -----------------------------------------------------------------------------

void Player::ExitVehicle(bool ForceExit, bool Removed) {
    VehicleManager* vehicle = TheVehicle.Get();
    if (!vehicle) return;
    if (ForceExit) {
        // Nothing of an animated exit or entry may go on steering the character afterwards.
        StopRoutine(seatRoutine_);
        // A stopped routine never reaches its own cleanup. If AnimationTempSeatVehicle stayed set,
        // it would block later entries and keep VehicleMan from pinning the character to a seat.
        ClearSeatAnimation();
    } else if (seatRoutine_.IsRunning()) {
        return;
    }
    // A turret is left first once turrets exist.
    TheSeat* seat = AvailableSeat.Get();
    // A model without the seat's exit animation steps out at once.
    if (seat && UsesEnterAnimations() && !ForceExit && CanPlay(seat->ExitAnim)) {
        seatRoutine_ =
            StartRoutine(Removed ? RemovedRoutine(vehicle, seat) : ExitRoutine(vehicle, seat));
        return;
    }
    Transform& self = GetTransform();
    const Transform* exit = seat ? seat->ExitPos.Get() : nullptr;
    if (exit) self.SetPosition(exit->Position());
    self.SetParent(nullptr);
    // Only the heading is kept, so a character leaving a tilted vehicle stands upright.
    const float yaw = exit ? exit->EulerAngles().y : self.EulerAngles().y;
    self.SetRotation(Quaternion::Euler(0.0f, yaw, 0.0f));
    if (vehicle->TheDriver == &Object()) vehicle->TheDriver.Reset();
    LeaveMoving(*vehicle, vehicle->Velocity, false);
    TheVehicle.Reset();
    AvailableSeat.Reset();
    ResetIkGoals();
}

// Decides what a moving exit does: a selected parachute at a suitable distance sets the launch
// time and skips the ragdoll, and otherwise a speed above 2 m/s throws the character. At 15 m/s
// the force is 30. With openDoor set, AvailableSeat must still be filled in.
void Player::LeaveMoving(VehicleManager& vehicle, float speed, bool openDoor) {
    if (ActiveItemName == "Parachute" && vehicle.SafeParachuteDist()) {
        TheVehicle.Reset();
        // The glide starts here with the parachute's launch once it exists.
        _ParachutePart.LaunchTimestamp = Now() + 0.05;
        return;
    }
    const std::optional<ExitRagdoll> thrown = ExitRagdollFor(speed);
    if (!thrown) return;
    if (openDoor) {
        if (TheSeat* seat = AvailableSeat.Get()) seat->OpenDoor();
        if (Animator* anim = Anim.Get()) anim->Play("Move", 0);
    }
    if (CanRagdoll)
        SetRagdoll(TravelDirection(vehicle), thrown->force, thrown->realisticTime,
                   thrown->bodyDirection);
}

// ---- Animated routines ---------------------------------------------------------------------

bool Player::BasePlays(std::string_view state) const {
    const Animator* anim = Anim.Get();
    return anim && anim->GetCurrentStateInfo(0).IsName(state);
}

// False without an animator or for an empty name. The routines ask this before playing a state, so
// that they do not wait for one the model lacks.
bool Player::CanPlay(std::string_view state) const {
    const Animator* anim = Anim.Get();
    return anim && !state.empty() && anim->HasState(0, state);
}

void Player::PlayBase(std::string_view state, float normalizedTime) {
    if (Animator* anim = Anim.Get()) anim->Play(state, 0, normalizedTime);
}

bool Player::WalkInterrupted(const VehicleManager& vehicle) const {
    const GameManager* hub = TheMan.Get();
    // Reads the hub's input, not the character's own X and V. WalkTowards writes those, so the
    // automatic walk does not interrupt itself.
    const bool input = ActiveType == Type::Player && hub && (hub->X != 0.0f || hub->V != 0.0f);
    return input || ReactionTimestamp > 0.0f || Moving(vehicle) || IsRagdolled;
}

bool Player::WalkTowards(const Transform& target) {
    Transform& self = GetTransform();
    Vector3 offset = target.Position() - self.Position();
    // Height is ignored, so an entry point above or below the feet can still be reached. Past the
    // arrival test the offset is longer than 0.35 m, which makes normalising it below well
    // defined.
    offset.y = 0.0f;
    if (offset.Magnitude() <= kArrival) {
        X = 0.0f;
        V = 0.0f;
        return true;
    }
    // The brains' walker takes this over once it exists: face the point and walk.
    AutoMoveTimestamp = Now() + 0.1;
    self.SetRotation(Quaternion::LookRotation(offset.Normalized()));
    X = 0.0f;
    V = 1.0f;
    return false;
}

// Walks until the entry point is reached and reports through `arrived`, which stays false when the
// walk is interrupted or a handle goes empty. The pointer refers to a local of the awaiting
// routine, so the caller must await this to its end. A seat without EnterPos counts as reached.
Routine Player::WalkToSeat(Ref<VehicleManager> vehicle, Ref<TheSeat> seat, bool* arrived) {
    *arrived = false;
    while (true) {
        VehicleManager* v = vehicle.Get();
        TheSeat* s = seat.Get();
        const Transform* enter = s ? s->EnterPos.Get() : nullptr;
        if (!v || !s || WalkInterrupted(*v)) co_return;
        if (!enter || WalkTowards(*enter)) break;
        co_await NextFrame();
    }
    *arrived = true;
}

// Eases the character along a seat path while `state` plays, up to progress `until`; zero or less
// means until the state ends. With step -1, start 4 and lowest 0, it aims at points 4, 3, 2, 1, 0,
// changing every 0.3 s, then stays at 0. Without points it heads for EnterPos.
Routine Player::FollowPath(Ref<TheSeat> seat, const SeatPath* path, int start, int lowest, int step,
                           std::string state, float until) {
    int point = start;
    float timer = kPathStep;
    while (BasePlays(state) && (until <= 0.0f || AnimProgress() <= until)) {
        TheSeat* s = seat.Get();
        // `path` points into the seat, so the seat must be found alive after each wait before the
        // path is read.
        if (!s) co_return;
        const float dt = DeltaTime();
        const int count = path ? static_cast<int>(path->Points.size()) : 0;
        const Transform* target =
            count > 0
                ? path->Points[static_cast<std::size_t>(std::clamp(point, 0, count - 1))].Get()
                : s->EnterPos.Get();
        if (count > 0) {
            timer -= dt;
            if (timer <= 0.0f) {
                // std::clamp requires its lower bound not to exceed the upper one, so `lowest`
                // must be at most the last index of the path.
                point = std::clamp(point + step, std::max(lowest, 0), count - 1);
                timer = kPathStep;
            }
        }
        if (target) {
            const SeatPathPoint* speeds = target->Object().GetComponent<SeatPathPoint>();
            const float move = speeds ? speeds->MoveSpeed : 3.0f;
            const float turn = speeds ? speeds->RotSpeed : 5.0f;
            Transform& self = GetTransform();
            // Covers a share of the remaining distance each frame, fast at first and then slower.
            // At a speed of 3 and 60 frames per second that is 5 percent per frame.
            self.SetPosition(Vector3::Lerp(self.Position(), target->Position(), move * dt));
            self.SetRotation(Quaternion::Slerp(self.Rotation(), target->Rotation(), turn * dt));
        }
        VehicleAnimationTimestamp = Now() + 0.1;
        co_await NextFrame();
    }
}

// The routines below hold only handles across their waits: a vehicle can be removed at any
// frame (wreck removal, or the room's destroy), and the character is not always under it.
Routine Player::EnterRoutine(Ref<VehicleManager> vehicle, Ref<TheSeat> seat) {
    bool arrived = false;
    co_await StartRoutine(WalkToSeat(vehicle, seat, &arrived));
    TheSeat* s = seat.Get();
    if (!arrived || !vehicle || !s) co_return;
    if (!CanPlay(s->EnterAnim)) {
        // A model without the seat's animation climbs in at once.
        SitDown(*vehicle, *s);
        co_return;
    }
    VehicleAnimationTimestamp = Now() + 1.0;
    AnimationTempVehicle = vehicle;
    // With an open door, or none, the clip starts at EnterStartNormalizeTime and the path at
    // DoorOpenSeatPoint. With a closed door both run in full: a path of five points starts at
    // index 4.
    const bool doorReady = s->IsOpening || !s->Door;
    // Copied, since the seat that owns the string may be destroyed during the waits below.
    const std::string state = s->EnterAnim;
    PlayBase(state, doorReady ? s->EnterStartNormalizeTime : 0.0f);
    AnimationTempSeatVehicle = seat;
    // Named, not a temporary inside co_await: this compiler destroys such temporaries twice.
    WaitUntil playing{[this, seat, state] { return !seat || BasePlays(state); }};
    co_await std::move(playing);
    s = seat.Get();
    if (!vehicle || !s) {
        ClearSeatAnimation();
        co_return;
    }
    const SeatPath* path = s->_EnterSeatPath.Points.empty() ? nullptr : &s->_EnterSeatPath;
    const int last = path ? static_cast<int>(path->Points.size()) - 1 : 0;
    const int start = doorReady ? s->DoorOpenSeatPoint : last;
    co_await StartRoutine(FollowPath(seat, path, start, 0, -1, state, kEnterDoneAt));
    // Sits down however FollowPath ended, as long as both objects still exist; an animation cut
    // short therefore still ends in the seat.
    if (VehicleManager* v = vehicle.Get(); v && seat) SitDown(*v, *seat);
    ClearSeatAnimation();
    // Keeps the routine running a moment longer, during which an unforced ExitVehicle is ignored.
    co_await WaitSeconds{0.1f};
}

// Walks to the seat, makes its occupant leave, plays the remover animation, frees the seat and,
// unless dontEnter is set, starts a normal entry.
Routine Player::DragOutRoutine(Ref<VehicleManager> vehicle, Ref<TheSeat> seat, bool dontEnter) {
    bool arrived = false;
    co_await StartRoutine(WalkToSeat(vehicle, seat, &arrived));
    TheSeat* s = seat.Get();
    if (!arrived || !vehicle || !s) co_return;
    GameObject* occupantObject = s->TheOwner.Get();
    Player* occupant = occupantObject ? occupantObject->GetComponent<Player>() : nullptr;
    // An occupant with an animator is pulled out only from the "Move" state, so one in the middle
    // of another base animation is left alone.
    if (occupant && !occupant->BasePlays("Move") && occupant->Anim) co_return;
    if (occupant) occupant->ExitVehicle(false, true);
    if (VehicleAnimationTimestamp >= Now()) co_return;
    s = seat.Get();
    if (s && CanPlay(s->RemoverAnim)) {
        VehicleAnimationTimestamp = Now() + 1.0;
        const bool doorReady = s->IsOpening || !s->Door;
        const std::string state = s->RemoverAnim;
        PlayBase(state, doorReady ? s->StartRemoverNormalizeTime : 0.0f);
        AnimationTempSeatVehicle = seat;
        float waited = 0.0f;
        while (seat && !BasePlays(state) && waited < kAnimationWaitLimit) {
            co_await WaitSeconds{0.2f};
            waited += 0.2f;
        }
        if (const TheSeat* still = seat.Get()) {
            const SeatPath* path =
                still->_EnterSeatPath.Points.empty() ? nullptr : &still->_EnterSeatPath;
            const int last = path ? static_cast<int>(path->Points.size()) - 1 : 0;
            // The limit of 0.0 lets the path run until the remover state ends, stopping at
            // DoorOpenEnterSeatPoint instead of going all the way in.
            co_await StartRoutine(
                FollowPath(seat, path, last, still->DoorOpenEnterSeatPoint, -1, state, 0.0f));
        }
    }
    co_await WaitSeconds{0.1f};
    // A pedestrian or cop still in the seat turns on this character once brains exist.
    if (TheSeat* free = seat.Get()) {
        // The exit code does not clear the seat's TheOwner. Left set, it would make the
        // EnterVehicle call below start another drag-out.
        free->TheOwner.Reset();
        free->TakenTimestamp = 0.0f;
    }
    ClearSeatAnimation();
    // EnterVehicle refuses an unforced entry while a seat or a seat animation is recorded, so both
    // are cleared first.
    AvailableSeat.Reset();
    if (!dontEnter) EnterVehicle(vehicle.Get(), false);
}

Routine Player::ExitRoutine(Ref<VehicleManager> vehicle, Ref<TheSeat> seat) {
    if (!BasePlays("Move") || !seat) co_return;
    AnimationTempSeatVehicle = seat;
    VehicleAnimationTimestamp = Now() + 1.0;
    const std::string state = seat->ExitAnim;
    // Remembered now because FinishLeaving needs it even if the seat is destroyed during the
    // animation.
    const bool hadPath = !seat->_ExitSeatPath.Points.empty();
    const bool animated = CanPlay(state);
    if (animated) PlayBase(state, 0.0f);
    ResetIkGoals();
    float speed = 0.0f;
    bool early = false;
    float hipsYaw = GetTransform().EulerAngles().y;
    if (animated) {
        float waited = 0.0f;
        while (seat && !BasePlays(state) && waited < kAnimationWaitLimit) {
            co_await WaitSeconds{0.2f};
            waited += 0.2f;
        }
        int point = 0;
        float timer = kPathStep;
        // `speed` stays 0 until the clip passes MovingRagdollNormalizeTime, so even in a fast
        // vehicle the character first plays that much of the exit before being thrown.
        while (speed < kMovingExitSpeed && !early && BasePlays(state)) {
            const VehicleManager* v = vehicle.Get();
            const TheSeat* s = seat.Get();
            if (!v || !s) break;
            const float dt = DeltaTime();
            Transform& self = GetTransform();
            const std::vector<Ref<Transform>>& path = s->_ExitSeatPath.Points;
            if (!path.empty()) {
                const int count = static_cast<int>(path.size());
                timer -= dt;
                if (timer <= 0.0f) {
                    point = std::min(point + 1, count - 1);
                    timer = kPathStep;
                }
                const int at = std::clamp(point, 0, count - 1);
                if (const Transform* target = path[static_cast<std::size_t>(at)].Get()) {
                    self.SetPosition(Vector3::Lerp(self.Position(), target->Position(), 3.0f * dt));
                    self.SetRotation(
                        Quaternion::Slerp(self.Rotation(), target->Rotation(), 5.0f * dt));
                }
            } else {
                // Without an exit path the character stays on the moving seat for the whole clip,
                // and FinishLeaving then places it at ExitPos.
                const Transform* at = SeatPoint(*s);
                self.SetPositionAndRotation(at->Position(), v->GetTransform().Rotation());
            }
            hipsYaw = self.EulerAngles().y;
            VehicleAnimationTimestamp = Now() + 0.2;
            ExitTimestamp = Now() + 1.0;
            const float progress = AnimProgress();
            const GameManager* hub = TheMan.Get();
            const bool input = hub && (hub->X != 0.0f || hub->V != 0.0f);
            // Movement input cuts the rest of the clip short once this point is passed. A value of
            // 0 turns the shortcut off.
            if (s->SafeExitTimeNormalizeTime > 0.0f && progress > s->SafeExitTimeNormalizeTime &&
                input)
                early = true;
            if (progress > s->MovingRagdollNormalizeTime) {
                speed = v->Velocity;
                if (speed > kMovingExitSpeed) ExitTimestamp = 0.0;
            }
            co_await NextFrame();
        }
    }
    FinishLeaving(vehicle, seat, hipsYaw, speed, hadPath);
}

// The exit of someone being dragged out. The speed is read at the start, so in a vehicle already
// at 2 m/s or more the animation loop is skipped.
Routine Player::RemovedRoutine(Ref<VehicleManager> vehicle, Ref<TheSeat> seat) {
    if (!seat) co_return;
    AnimationTempSeatVehicle = seat;
    VehicleAnimationTimestamp = Now() + 1.0;
    const std::string state = seat->RemovedAnim;
    const float ragdollAt = seat->RemovedExitRagdollTimeNormalizeTime;
    const bool animated = CanPlay(state);
    if (animated) PlayBase(state, 0.0f);
    ResetIkGoals();
    float speed = vehicle ? vehicle->Velocity : 0.0f;
    bool early = false;
    if (animated) {
        float waited = 0.0f;
        while (vehicle && !BasePlays(state) && waited < kAnimationWaitLimit) {
            co_await WaitSeconds{0.2f};
            waited += 0.2f;
        }
        while (speed < kMovingExitSpeed && !early && BasePlays(state)) {
            const VehicleManager* v = vehicle.Get();
            if (!v) break;
            speed = v->Velocity;
            VehicleAnimationTimestamp = Now() + 0.2;
            // Ends the clip in a ragdoll at the chosen progress, even in a standing vehicle; 0
            // turns this off.
            if (ragdollAt > 0.0f && AnimProgress() > ragdollAt) early = true;
            co_await WaitSeconds{0.01f};
        }
    }
    Transform& self = GetTransform();
    self.SetParent(nullptr);
    const Transform* exit = seat ? seat->ExitPos.Get() : nullptr;
    self.SetRotation(Quaternion::Euler(0.0f, exit ? exit->EulerAngles().y : 0.0f, 0.0f));
    if (VehicleManager* v = vehicle.Get(); v && TheVehicle) {
        if (v->TheDriver == &Object()) v->TheDriver.Reset();
        // ExitRagdollFor gives nothing at 2 m/s or less, so an early end raises the speed to at
        // least 2.01, a force of about 4.02. The call comes before the resets because LeaveMoving
        // opens the door through AvailableSeat.
        LeaveMoving(*v, early ? std::max(speed, kMovingExitSpeed + 0.01f) : speed, true);
    }
    TheVehicle.Reset();
    AvailableSeat.Reset();
    ResetIkGoals();
    AnimationTempSeatVehicle.Reset();
}

// Common end of ExitRoutine, also when vehicle or seat vanished on the way. A character led by an
// exit path stays where the path brought it; without one it is moved to ExitPos.
void Player::FinishLeaving(Ref<VehicleManager> vehicle, Ref<TheSeat> seat, float hipsYaw,
                           float speed, bool hadPath) {
    Transform& self = GetTransform();
    self.SetParent(nullptr);
    const Transform* exit = seat ? seat->ExitPos.Get() : nullptr;
    if (!hadPath && exit) self.SetPosition(exit->Position());
    self.SetRotation(Quaternion::Euler(0.0f, hipsYaw, 0.0f));
    if (VehicleManager* v = vehicle.Get()) {
        if (v->TheDriver == &Object()) v->TheDriver.Reset();
        // Must precede the resets below, since LeaveMoving finds the door to open through
        // AvailableSeat.
        LeaveMoving(*v, speed, true);
    }
    TheVehicle.Reset();
    AvailableSeat.Reset();
    ResetIkGoals();
    AnimationTempSeatVehicle.Reset();
}

void Player::ClearSeatAnimation() {
    AnimationTempVehicle.Reset();
    AnimationTempSeatVehicle.Reset();
}

}  // namespace tess
