/*
 * Runs a vehicle on each member of the room, either as the owner that simulates it or as a copy
 * that follows the stream. Start gathers parts, joins the hub's list and may hand ownership to the
 * member the vehicle was spawned for. Update then picks the lobby, owner or client path: the owner
 * turns hub inputs into X, V and HandBrake and feeds the controller, while a copy replays the
 * values ReadStream stored. CommonFrame follows on both for pose, seats, layers and brakes.
 * WriteStream sends what the owner's frame left in the same fields, so those fields are the link
 * between the two sides.
 */
#include "vehicles/vehicle_manager.h"

#include <algorithm>
#include <cmath>

#include "match/game_manager.h"
#include "match/game_services.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/network/network_session.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/wheel_collider.h"
#include "player/player.h"
#include "vehicles/aircraft_control.h"
#include "vehicles/bike_control.h"
#include "vehicles/brake_light.h"
#include "vehicles/car_control_cs.h"
#include "vehicles/car_engine_sound.h"
#include "vehicles/collision_man.h"
#include "vehicles/speed_lines.h"
#include "vehicles/the_seat.h"
#include "vehicles/vehicle_collision_check.h"
#include "vehicles/vehicle_weapon.h"

namespace tess {

namespace {

// Loaded into TransferedTimestamp by Start and counted down by DetailsBroadcast, which sends while
// any of it is left.
constexpr float kDetailsBroadcastSeconds = 5.0f;
constexpr float kJumpDistance = 20.0f;
// Share of the remaining gap closed per second of frame time: a 0.02 s frame closes 5 * 0.02 = 10
// % of it.
constexpr float kSmoothing = 5.0f;
constexpr float kMovingSpeed = 1.0f;
constexpr int kMovingLayer = layer::Vehicle;
// Lower bound of the burn rate, so a driven vehicle uses fuel with no throttle: 100 units last
// 1000 s at rest and 100 s at full throttle.
constexpr float kMinimumBurn = 0.1f;
constexpr float kRefuelRate = 10.0f;
constexpr double kGaugeWindow = 0.1;
constexpr float kThrottleRate = 0.1f;
// A free seat this far away or farther is not offered by GetClosestSeat.
constexpr float kClosestSeatLimit = 1000.0f;
// The ground ray starts this far above the pivot, so ground slightly higher than the pivot is
// still found.
constexpr float kHeightProbeLift = 5.0f;
constexpr float kDoorProbeRadius = 5.0f;
constexpr float kDoorProbeLength = 10.0f;
constexpr float kDustSpeed = 1.0f;
constexpr float kSkidSpeed = 5.0f;
constexpr float kSquealSpeed = 10.0f;
constexpr double kGroundedWindow = 0.3;

}  // namespace

// Searches up the parent chain, so a collider or seat deep in the vehicle still leads to its
// manager.
VehicleManager* VehicleOf(const GameObject& object) {
    return object.GetComponentInParent<VehicleManager>();
}

// Covers designer-set data and the starting Health and Fuel. Run-time state such as TheDriver,
// Velocity, TheId and the parts cached by FindCompanions is left out, as Start and the frame steps
// fill it.
void VehicleManager::VisitFields(FieldVisitor& v) {
    v.Field("_VehicleInfo", _VehicleInfo);
    v.Field("Which", Which);
    v.Field("TheIcon", TheIcon);
    v.Field("TheName", TheName);
    v.Field("Price", Price);
    v.Field("Health", Health);
    v.Field("Fuel", Fuel);
    v.Field("MaxFuel", MaxFuel);
    v.Field("VehCamPos", VehCamPos);
    v.Field("LobbyCamPos", LobbyCamPos);
    v.Field("Seats", Seats);
    v.Field("CamPos", CamPos);
    v.Field("DestroyedHolder", DestroyedHolder);
    v.Field("NonDestroyedHolder", NonDestroyedHolder);
    v.Field("ParticlesObj", ParticlesObj);
    v.Field("CustData", CustData);
    v.Field("TheWeapons", TheWeapons);
    v.Field("TheWheels", TheWheels);
    v.Field("PathPos", PathPos);
    v.Field("CanRelocate", CanRelocate);
    v.Field("SirenObj", SirenObj);
    v.Field("_SpeedLines", _SpeedLines);
    v.Field("EngineAudio", EngineAudio);
    v.Field("collisionMan", collisionMan);
}

// ---- Small helpers -----------------------------------------------------------------------

double VehicleManager::Now() const {
    return Context().Time().Time();
}

float VehicleManager::DeltaTime() const {
    return Context().Time().DeltaTime();
}

NetworkView* VehicleManager::View() const {
    return GetComponent<NetworkView>();
}

NetworkSession* VehicleManager::Session() const {
    return SessionOf(Context());
}

bool VehicleManager::OfflineRoom() const {
    const NetworkSession* session = Session();
    // No session at all counts as offline.
    return !session || session->OfflineMode();
}

bool VehicleManager::IsMasterClient() const {
    const NetworkSession* session = Session();
    // A vehicle without a session or without a network view has nobody else to decide for it, so
    // this member counts as master.
    return !session || session->IsMasterClient() || !View();
}

// Null when nobody drives and also when the driving object carries no Player.
Player* VehicleManager::Driver() const {
    const GameObject* driver = TheDriver.Get();
    return driver ? driver->GetComponent<Player>() : nullptr;
}

// Goes by the seat's owner and not by TheDriver. SeatMan clears that owner when its time runs out,
// so the answer can differ from TheDriver for a moment.
bool VehicleManager::FirstSeatOccupied() const {
    const TheSeat* first = Seats.empty() ? nullptr : Seats.front().Get();
    return first && first->TheOwner;
}

bool VehicleManager::HasWheels() const {
    return !TheWheels.empty();
}

// ---- Creation ----------------------------------------------------------------------------

void VehicleManager::Awake() {
    if (NetworkView* view = View()) RegisterRpcs(*view);
}

// Overwrites each cached reference and list instead of adding to it, so calling it from both SetUp
// and Start leaves no duplicates.
void VehicleManager::FindCompanions() {
    std::vector<BrakeLight*> lights;
    Object().GetComponentsInChildren(lights, true);
    _BrakeLights.assign(lights.begin(), lights.end());
    TheCollisionMan = GetComponentInChildren<CollisionMan>(true);
    Rbdy = GetComponent<Rigidbody>();
    car_ = GetComponent<CarControlCS>();
    bike_ = GetComponent<BikeControl>();
    aircraft_ = GetComponent<AircraftControl>();
    hasGun_ = GetComponentInChildren<VehicleGun>(true) != nullptr;
}

void VehicleManager::SetUp() {
    FindCompanions();
}

void VehicleManager::Start() {
    std::vector<Collider*> colliders;
    // Kept for MovingLayer, which has to move each collider's object to the new layer along with
    // the root.
    Object().GetComponentsInChildren(colliders, true);
    cols.assign(colliders.begin(), colliders.end());
    // Taken before this component's first Update, so it keeps the health the vehicle started with.
    OrigiHealth = Health;
    HeightIgnoreCheckLayers = LayerMask({"Vehicle", "Player", "Bones", "PlayerClient"});
    FindCompanions();
    // A car's drive model hands its wheels over when it starts, which it does only on the
    // owner; every member needs them for the wheel effects and the brake squeal.
    if (TheWheels.empty()) {
        std::vector<WheelCollider*> wheels;
        Object().GetComponentsInChildren(wheels, true);
        TheWheels.assign(wheels.begin(), wheels.end());
    }
    if (Seats.empty()) {
        std::vector<TheSeat*> seats;
        Object().GetComponentsInChildren(seats, true);
        Seats.assign(seats.begin(), seats.end());
    }
    GameManager* hub = GameManager::Instance(Context());
    TheMan = hub;
    if (hub) {
        // Joining the list here makes the vehicle visible to GetActiveVehicle, UpdateVehicleStats
        // and the hub's clean-up.
        hub->TheVehicles.emplace_back(&Object());
    } else {
        // Without a hub the vehicle is a display piece: Update takes LobbyFrame, SetGravityState
        // does nothing and no engine sound component is added.
        OnLobby = true;
    }
    const NetworkView* view = View();
    if (!view || view->IsMine()) {
        // The owner repeats the details for this long, so members that create their copy a little
        // later still receive them.
        TransferedTimestamp = kDetailsBroadcastSeconds;
        if (ShouldTransferOwnership && hub) SpawnHandOver();
    }
    // The view id is the same on all members, so the name identifies one vehicle across the room
    // even when several share a catalogue entry.
    if (!OfflineRoom() && view) TheName = std::to_string(view->ViewId());
    // All stages go off and the first goes on, which agrees with PrevDamageParticle's initial 0;
    // UpdateDamageParticles then works from that known state.
    for (const Ref<GameObject>& stage : ParticlesObj) {
        if (GameObject* object = stage.Get()) object->SetActive(false);
    }
    if (!ParticlesObj.empty()) {
        if (GameObject* first = ParticlesObj.front().Get()) first->SetActive(true);
    }
    UpdateDamageParticles();
    if (car_ && !OnLobby && !GetComponent<CarEngineSound>())
        Object().AddComponent<CarEngineSound>();
    // Set last, because Update does nothing until the references and lists above are in place.
    created_ = true;
}

// Finds the player whose network id is TheId and gives that member the vehicle. Start calls it
// only with a hub, on which the unchecked use of TheMan relies. If no listed player matches,
// ownership stays here and the request flag stays set.
void VehicleManager::SpawnHandOver() {
    Player* target = nullptr;
    for (const Ref<GameObject>& entry : TheMan->ThePlayers) {
        const GameObject* object = entry.Get();
        Player* player = object ? object->GetComponent<Player>() : nullptr;
        if (player && player->NetworkId() == TheId) {
            target = player;
            break;
        }
    }
    if (!target) return;
    NetworkView* view = View();
    // Sent before the transfer, while this member is still the owner.
    if (view) view->Rpc("UpdateTransferTimestamp", RpcTarget::All, {TheId});
    const NetworkView* targetView = target->GetComponent<NetworkView>();
    if (view && targetView) view->TransferOwnership(targetView->OwnerActor());
    ShouldTransferOwnership = false;
}

// ---- Operations --------------------------------------------------------------------------

void VehicleManager::UpdateStats() {
    NetworkView* view = View();
    if (!view) return;
    // Only the member that simulates the vehicle knows its health; a copy repeating its own
    // view would undo the owner's damage.
    if (!view->IsMine()) return;
    // The values go in the order of UpdateDetails' parameters, so a change to one needs the same
    // change to the other.
    view->Rpc("UpdateDetails", RpcTarget::All, {TheName, Health, CustData, Which});
}

void VehicleManager::BurnFuel(float ExtraBurn) {
    // A non-zero ExtraBurn replaces the throttle's rate and is not added to it. With V = -0.5 the
    // rate is 0.5 per second, with V = 0 it is 0.1, and with ExtraBurn = 3 it is 3 whatever V is.
    const float rate = ExtraBurn != 0.0f ? ExtraBurn : std::max(std::abs(V), kMinimumBurn);
    Fuel = std::max(0.0f, Fuel - DeltaTime() * rate);
}

void VehicleManager::Refuel() {
    // Moved ahead even when the tank is full. Calls repeated within 0.1 s keep the time in the
    // future, and it lapses soon after the last one.
    RefuelTimestamp = Now() + kGaugeWindow;
    if (Fuel < MaxFuel) Fuel += DeltaTime() * kRefuelRate;
}

void VehicleManager::EmergencyRefuel(int Amount) {
    RefuelTimestamp = Now() + kGaugeWindow;
    // Adds the whole amount at once and stops at the tank size: 90 plus 25 with a MaxFuel of 100
    // gives 100.
    Fuel = std::min(Fuel + static_cast<float>(Amount), MaxFuel);
}

void VehicleManager::OfflineCustUpdate() {
    // The paint slots apply the player's saved "CustVehicle"+Which here once customization
    // exists; the data that travels is CustData as it stands.
    UpdateCustData();
}

void VehicleManager::UpdateCustData() {
    if (NetworkView* view = View()) view->Rpc("UpdateCust", RpcTarget::All, {CustData});
}

void VehicleManager::TransferOwnership() {
    NetworkView* view = View();
    // Asks only while another member owns the vehicle, so ClientFrame can call this each frame
    // until the request is granted.
    if (view && !view->IsMine()) view->RequestOwnership();
}

bool VehicleManager::AiDriverReady() const {
    // Without self-driving there is never an assigned NPC driver near the player.
    return true;
}

// True lets physics move the body, false makes it kinematic. CommonFrame passes IsMine, so only
// the owner simulates, and a copy's body does not work against the pose NetworkTransMan sets.
void VehicleManager::SetGravityState(bool Which) {
    if (OnLobby) return;
    Rigidbody* body = Rbdy.Get();
    if (!body) return;
    if (!Which) {
        if (!body->IsKinematic()) body->SetIsKinematic(true);
        return;
    }
    // Constraints are lifted before the body is released, so it does not start to move while still
    // locked.
    if (body->Constraints() != RigidbodyConstraints::None)
        body->SetConstraints(RigidbodyConstraints::None);
    if (body->IsKinematic()) body->SetIsKinematic(false);
}

void VehicleManager::ChangeWeapon() {
    if (TheWeapons.empty()) return;
    // Steps through the weapons in a circle: with three of them 0, 1, 2 and back to 0.
    ActiveWeapon = ActiveWeapon + 1 >= static_cast<int>(TheWeapons.size()) ? 0 : ActiveWeapon + 1;
}

void VehicleManager::ActivateSiren() {
    if (GameObject* siren = SirenObj.Get()) siren->SetActive(true);
}

void VehicleManager::DeactivateSiren() {
    if (GameObject* siren = SirenObj.Get()) siren->SetActive(false);
}

void VehicleManager::PressHorn() {
    CollisionMan* horn = collisionMan.Get();
    // A horn that is still sounding is left to finish, so holding the key does not restart it over
    // and over.
    if (horn && !horn->Horn.isPlaying) horn->Horn.Play();
}

// Returns the first free seat in list order, which puts the driver's seat at index 0 ahead of the
// others; null when the vehicle is full.
TheSeat* VehicleManager::GetSeat() const {
    for (const Ref<TheSeat>& entry : Seats) {
        TheSeat* seat = entry.Get();
        if (seat && seat->IsFree()) return seat;
    }
    return nullptr;
}

TheSeat* VehicleManager::GetClosestSeat(const Vector3& RefPos) const {
    TheSeat* best = nullptr;
    float bestDistance = kClosestSeatLimit;
    for (const Ref<TheSeat>& entry : Seats) {
        TheSeat* seat = entry.Get();
        if (!seat || !seat->IsFree()) continue;
        // Distance is measured to the seat's own Seat point, or to the seat component's transform
        // when none is set.
        const Transform* point = seat->Seat.Get();
        if (!point) point = &seat->GetTransform();
        const float distance = Vector3::Distance(point->Position(), RefPos);
        // The strict comparison keeps the earlier seat when two are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = seat;
        }
    }
    return best;
}

float VehicleManager::HeightCheck() const {
    const PhysicsWorld* physics = Context().Service<PhysicsWorld>();
    if (!physics) return 0.0f;
    const Vector3 position = GetTransform().Position();
    RaycastHit hit;
    // The inverted mask leaves out vehicles, players and bones, so the ray does not stop at this
    // vehicle's own body or its occupants.
    if (!physics->Raycast(position + Vector3{0, kHeightProbeLift, 0}, Vector3::Down(), hit,
                          kInfinity, ~HeightIgnoreCheckLayers))
        return 0.0f;
    // Measured from the pivot and not from the raised start: a pivot at y 12 over ground at y 9
    // gives 3. Ground above the pivot gives a negative height, and no hit gives 0.
    return position.y - hit.point.y;
}

void VehicleManager::PlayerForwardCheck() {
    playerchecktimestamp = Now() + 1.0;
    const PhysicsWorld* physics = Context().Service<PhysicsWorld>();
    if (!physics) return;
    RaycastHit hit;
    const Transform& self = GetTransform();
    // House doors ahead open here once automatic doors exist; the probe already runs.
    physics->SphereCast(self.Position(), kDoorProbeRadius, self.Forward(), hit, kDoorProbeLength,
                        kAllLayers);
}

// ---- Frame update ------------------------------------------------------------------------

void VehicleManager::Update() {
    if (!created_) return;
    if (OnLobby) {
        LobbyFrame();
        return;
    }
    const GameManager* hub = TheMan.Get();
    // The vehicle stands still in its logic until the hub is ready. The owner steps below use
    // TheMan without a check and rely on this return.
    if (!hub || !hub->Init) return;
    const NetworkView* view = View();
    // Refreshed each frame because ownership can change hands while the vehicle exists. It must
    // come before the branch below and before CommonFrame, which both go by it.
    IsMine = !view || view->IsMine();
    const Player* driver = Driver();
    if (driver && driver->ActiveType == Player::Type::Player) WheelCollisionMan();
    // Runs before the branch, so a driver seated here is already known to this frame's owner or
    // client step.
    SpawnEntry();
    if (IsMine) {
        OwnerFrame();
    } else {
        ClientFrame();
    }
    // Comes after the branch so that the brake sound and lights see this frame's V and HandBrake.
    CommonFrame();
}

void VehicleManager::LobbyFrame() {
    if (CarControlCS* car = car_.Get()) {
        car->carEngineAudio.EngineSound.enabled = false;
        car->AllignWheels();
    }
    if (BikeControl* bike = bike_.Get()) bike->ClientMan();
    // Nobody else simulates a lobby vehicle, so this member counts as its owner.
    IsMine = true;
}

void VehicleManager::SpawnEntry() {
    // Each member runs this, but only the one whose local player has the network id TheId goes on
    // to enter.
    if (!IsSpawnEnter || TheDriver || TheId == 0) return;
    Player* local = TheMan ? TheMan->LocalCharacter() : nullptr;
    if (!local || local->NetworkId() != TheId) return;
    local->EnterVehicle(this, true);
    // The flag falls only once a driver is seated, so an entry that was refused is tried again
    // next frame.
    if (TheDriver) IsSpawnEnter = false;
}

// Inputs come first because the controllers work from them. Velocity is read from the body after
// that, so BurnoutMan, called within OwnerInputs, still judges by the previous frame's speed.
void VehicleManager::OwnerFrame() {
    // The offline relocation of traffic joins here once the path network and self-driving
    // vehicles exist; without them no vehicle qualifies.
    if (TheDriver) DriveTimestamp += DeltaTime();
    OwnerInputs();
    OwnerController();
    if (const Rigidbody* body = Rbdy.Get()) Velocity = body->Velocity().Magnitude();
    DetailsBroadcast();
    WeaponMan();
}

void VehicleManager::OwnerInputs() {
    Player* driver = Driver();
    GameManager* hub = TheMan.Get();
    // With no driver, or while the driver's vehicle animation time has not passed, throttle and
    // steering are zero. BurnoutMan still runs, so wheel effects from the last drive can end.
    if (!driver || driver->VehicleAnimationTimestamp >= Now()) {
        V = 0.0f;
        X = 0.0f;
        BurnoutMan();
        return;
    }
    if (driver->ActiveType != Player::Type::Player) {
        // Self-driving vehicles write X, V and HandBrake here (AiVehicle.ManualUpdate).
        return;
    }
    if (driver->IsLocalPlayer()) {
        if (VehicleCollisionCheck* check = GetComponent<VehicleCollisionCheck>())
            check->SetEnabled(true);
    }
    if (hub->GetKeyDown('T')) RpcDamage(100.0f, 0, true);
    X = hub->X;
    // An empty tank cuts the throttle but not the steering, so the vehicle can still be guided
    // while it rolls out.
    V = Fuel > 0.0f ? hub->V : 0.0f;
    if (GameObject* audio = EngineAudio.Get()) {
        if (audio->ActiveSelf() != (Fuel > 0.0f)) audio->SetActive(Fuel > 0.0f);
    }
    HandBrake = hub->HandBrake;
    BurnoutMan();
    // Follows the assignment of V, so the fuel used matches this frame's throttle.
    BurnFuel(0.0f);
    // The radio resumes its music here when driving starts again after a second without.
    Entertimestamp = Now() + 1.0;
}

void VehicleManager::OwnerController() {
    Player* driver = Driver();
    if (CarControlCS* car = car_.Get()) {
        if (!car->Enabled()) car->SetEnabled(true);
    }
    if (BikeControl* bike = bike_.Get()) {
        bike->TheDriver = TheDriver;
        // Copied out each frame for WriteStream; on the copies ClientController turns the body
        // towards it.
        if (const Transform* body = bike->MainBody()) _BikePart.MainRot = body->LocalEulerAngles();
        _BikePart.IsCrashed = bike->crash;
        if (driver) {
            // True marks the simulating member here; ClientController passes false for a copy.
            bike->Activate(true);
        } else {
            // A bike without a driver is steadied before it is switched off.
            bike->Stabalize();
            bike->Deactivate();
        }
    }
    if (aircraft_) OwnerAircraft(driver);
}

void VehicleManager::OwnerAircraft(Player* driver) {
    AircraftControl* aircraft = aircraft_.Get();
    const GameManager* hub = TheMan.Get();
    // A reference into _AircraftPart, so each change below is also what WriteStream sends.
    float& throttle = _AircraftPart.Throttle;
    if (!driver) {
        throttle = 0.0f;
        if (aircraft->Enabled()) aircraft->SetEnabled(false);
        // An aircraft nobody flies gets idle throttle and the brake, although the stored throttle
        // returns to 0 for the next driver.
        aircraft->Control(0.0f, 0.0f, 0.0f, -1.0f, true);
        return;
    }
    if (!aircraft->Enabled()) aircraft->SetEnabled(true);
    if (hub->_InputType == GameManager::InputType::KBM) {
        if (hub->ThrottleUpPressed) {
            // At 0.1 per second, 0 to full takes 10 s.
            throttle += DeltaTime() * kThrottleRate;
            // Throttling up from the negative side skips straight to 0: at -0.4 the first pressed
            // frame already gives 0, so a pilot does not wait through the idle range.
            if (throttle < 0.0f) throttle = 0.0f;
        } else if (hub->ThrottleDownPressed) {
            throttle -= DeltaTime() * kThrottleRate;
        }
        throttle = Clamp(throttle, -1.0f, 1.0f);
    }
    // Placed after the input step so that an empty tank wins over a pressed throttle key.
    if (Fuel <= 0.0f) throttle = -1.0f;
    // The hub's raw inputs: pitch still reaches an aircraft whose tank is empty.
    aircraft->Control(hub->X, hub->V, hub->X, throttle, hub->HandBrake);
}

void VehicleManager::DetailsBroadcast() {
    const GameManager* hub = TheMan.Get();
    // Sends in each frame while time is left in TransferedTimestamp or while the hub's
    // UpdateTimestamp lies ahead. Starting from 5 with 0.02 s frames, that is about 250 sends.
    if (TransferedTimestamp <= 0.0f && !(hub && hub->UpdateTimestamp > Now())) return;
    UpdateStats();
    TransferedTimestamp -= DeltaTime();
}

void VehicleManager::WeaponMan() {
    shotThisFrame_ = false;
    if (TheWeapons.empty()) return;
    if (!TheDriver) {
        IsAction = false;
        return;
    }
    // The index is checked because ActiveWeapon can be out of step with the list; an unusable one
    // gives no weapon and no shot.
    VehicleWeapon* weapon = ActiveWeapon >= 0 && ActiveWeapon < static_cast<int>(TheWeapons.size())
                                ? TheWeapons[static_cast<std::size_t>(ActiveWeapon)].Get()
                                : nullptr;
    if (weapon) weapon->CrosshairMan();
    const GameManager* hub = TheMan.Get();
    if (hub && hub->ShootPressed) {
        if (weapon) weapon->Shoot(IsMine);
        shotThisFrame_ = true;
    }
    // True only for frames in which the trigger is held. It goes out in the stream, and
    // ClientFrame on the copies fires on it.
    IsAction = shotThisFrame_;
}

void VehicleManager::ClientFrame() {
    if (IsAction && ActiveWeapon >= 0 && ActiveWeapon < static_cast<int>(TheWeapons.size())) {
        // Replays the owner's shot with false, where the owner passes its IsMine.
        if (VehicleWeapon* weapon = TheWeapons[static_cast<std::size_t>(ActiveWeapon)].Get())
            weapon->Shoot(false);
    }
    // A copy that has a driver asks for the vehicle. Once that is granted, Update takes OwnerFrame
    // here instead.
    if (TheDriver) TransferOwnership();
    ClientController();
}

void VehicleManager::ClientController() {
    const bool occupied = FirstSeatOccupied();
    if (CarControlCS* car = car_.Get()) {
        // The drive model runs only on the owner; a copy just sets the wheels from the streamed X
        // and V.
        if (car->Enabled()) car->SetEnabled(false);
        car->ClientAlign(X, V);
        const TheSeat* first = Seats.empty() ? nullptr : Seats.front().Get();
        SoundSource& engine = car->carEngineAudio.EngineSound;
        // Engine sound depends on the time left on the first seat, so it stops when the driver's
        // hold on it lapses.
        engine.enabled = first && first->TakenTimestamp > 0.0f;
        if (engine.enabled) car->EngineClientAudio(Velocity);
    }
    if (BikeControl* bike = bike_.Get()) {
        bike->crash = _BikePart.IsCrashed;
        if (Transform* body = bike->MainBody()) {
            // Turns by ten times the frame time: at 0.02 s a frame covers 20 % of the angle that
            // is left, which hides the steps between packets.
            body->SetLocalRotation(Quaternion::Slerp(
                body->LocalRotation(), Quaternion::Euler(_BikePart.MainRot), DeltaTime() * 10.0f));
        }
        if (occupied) {
            bike->Activate(false);
        } else {
            bike->Deactivate();
        }
    }
    if (AircraftControl* aircraft = aircraft_.Get()) {
        if (aircraft->Enabled()) aircraft->SetEnabled(false);
        if (occupied) {
            aircraft->ClientControl(X, V, X, _AircraftPart.Throttle, HandBrake, Velocity, true);
        } else {
            // An empty aircraft gets fixed idle values, so leftover streamed controls do not move
            // it.
            aircraft->ClientControl(0.0f, 0.0f, 0.0f, -1.0f, true, 0.0f, false);
        }
    }
}

void VehicleManager::CommonFrame() {
    DamageMan();
    NetworkTransMan();
    SeatMan();
    MovingLayer();
    BrakeSoundMan();
    BrakeLightMan();
    if (Rbdy) {
        SetGravityState(IsMine);
        FloatMan();
    }
}

void VehicleManager::NetworkTransMan() {
    Transform& self = GetTransform();
    if (IsMine) {
        // The owner only records its pose, which WriteStream then sends.
        _NetworkTrans.Pos = self.Position();
        _NetworkTrans.Rot = self.EulerAngles();
        return;
    }
    const Quaternion target = Quaternion::Euler(_NetworkTrans.Rot);
    // A gap above 20 is a respawn or relocation rather than lag, so the copy jumps there instead
    // of gliding across the map.
    if (Vector3::Distance(self.Position(), _NetworkTrans.Pos) > kJumpDistance) {
        self.SetPositionAndRotation(_NetworkTrans.Pos, target);
        return;
    }
    const float dt = DeltaTime();
    self.SetPositionAndRotation(
        Vector3::Lerp(self.Position(), _NetworkTrans.Pos, Clamp01(dt * kSmoothing)),
        Quaternion::Slerp(self.Rotation(), target, dt * kSmoothing));
}

void VehicleManager::SeatMan() {
    const float dt = DeltaTime();
    for (std::size_t i = 0; i < Seats.size(); ++i) {
        TheSeat* seat = Seats[i].Get();
        if (!seat) continue;
        // The index is written again each frame, so it always matches the seat's place in the
        // list.
        seat->Which = static_cast<int>(i);
        seat->TakenTimestamp -= dt;
        // TakenTimestamp is time left and not a clock time. A seat keeps its owner only while
        // something renews it, so an occupant who vanishes frees the seat without a message.
        if (seat->TakenTimestamp <= 0.0f) seat->TheOwner.Reset();
        if (seat->IsDriving) seat->Steer();
    }
}

void VehicleManager::MovingLayer() {
    GameObject& self = Object();
    // A target of -1 means no change, which saves the walk over the colliders in most frames. A
    // speed of exactly 1 counts as standing.
    int target = -1;
    if (Velocity > kMovingSpeed && self.Layer() == layer::Default) target = kMovingLayer;
    if (Velocity <= kMovingSpeed && self.Layer() != layer::Default) target = layer::Default;
    if (target < 0) return;
    self.SetLayer(target);
    for (const Ref<Collider>& entry : cols) {
        if (Collider* collider = entry.Get()) collider->Object().SetLayer(target);
    }
}

// ---- Wheels and brakes -------------------------------------------------------------------

void VehicleManager::WheelCollisionMan() {
    CollisionMan* effects = TheCollisionMan.Get();
    for (std::size_t i = 0; i < TheWheels.size(); ++i) {
        const WheelCollider* wheel = TheWheels[i].Get();
        if (!wheel) continue;
        WheelHit hit;
        if (!wheel->GetGroundHit(hit)) {
            if (effects) effects->StopDust(static_cast<int>(i));
            continue;
        }
        // Any one touching wheel renews this, so short hops under 0.3 s still count as grounded.
        // It stands before the effects check, so it also works without a CollisionMan.
        GroundedTime = Now() + kGroundedWindow;
        if (!effects) continue;
        if (Velocity <= kDustSpeed) {
            effects->StopDust(static_cast<int>(i));
            continue;
        }
        // Dust depends on the tag of the ground under this very wheel, so two wheels can raise
        // different effects; the wheel's index selects its emitter.
        const GameManager::Effect effect = SurfaceEffect(hit.Tag());
        if (effect == GameManager::Effect::None) {
            effects->StopDust(static_cast<int>(i));
        } else {
            effects->EmitDust(static_cast<int>(i), effect);
        }
        // Mud prints at the contact point and house doors under the wheels come with the
        // surface effects and houses.
    }
}

void VehicleManager::BurnoutMan() {
    if (!HasWheels()) return;
    CollisionMan* effects = TheCollisionMan.Get();
    if (!effects) return;
    CarControlCS* car = car_.Get();
    // One zero rotation per wheel.
    const std::vector<Vector3> rotations(TheWheels.size(), Vector3::Zero());
    int length = -1;
    // Three cases around speed 5: hand brake at 8 skids, throttle at 2 spins the wheels, and
    // anything else, exactly 5 included, stops the effect.
    if (FirstSeatOccupied() && HandBrake && Velocity > kSkidSpeed) {
        effects->BurnOut(rotations, false, true);
    } else if (FirstSeatOccupied() && Velocity < kSkidSpeed && V != 0.0f) {
        length = effects->BurnOut(rotations, false, false);
    } else {
        effects->BurnOut(rotations, true, false);
    }
    // Stays -1 unless the wheels spin from low speed, so the car can tell that no burnout is
    // running.
    if (car) car->BurnOutLenght = length;
}

void VehicleManager::BrakeSoundMan() {
    CollisionMan* effects = TheCollisionMan.Get();
    // Needs only HandBrake and Velocity, which are streamed, so the squeal is heard on the copies
    // as well.
    if (!HandBrake || Velocity <= kSquealSpeed || !HasWheels() || !effects) return;
    const WheelCollider* first = TheWheels.front().Get();
    // Only the first wheel is asked for ground contact, and a squeal already playing is not
    // restarted.
    if (!first || !first->isGrounded() || effects->BrakeSound.isPlaying) return;
    effects->BrakeSound.Play();
}

void VehicleManager::BrakeLightMan() {
    // A negative V, which is also reversing, lights the lamps.
    const bool braking = HandBrake || V < 0.0f;
    // The lamps are touched only when the state changes, not each frame.
    if (braking == IsBrakeLightOn) return;
    IsBrakeLightOn = braking;
    for (const Ref<BrakeLight>& entry : _BrakeLights) {
        BrakeLight* light = entry.Get();
        if (!light) continue;
        if (braking) {
            light->BrakeOn();
        } else {
            light->BrakeOff();
        }
    }
}

// ---- Stream ------------------------------------------------------------------------------

void VehicleManager::WriteStream(StreamWriter& stream) {
    VehicleStreamState state;
    // The has... flags tell the reader which groups to apply; ReadStream leaves the fields of an
    // unset group as they are.
    state.hasDriver = FirstSeatOccupied();
    state.X = X;
    state.V = V;
    state.HandBrake = HandBrake;
    state.Velocity = Velocity;
    state.Fuel = Fuel;
    state.hasWeapon = state.hasDriver && hasGun_;
    state.HitType = HitType;
    state.WeaponRot = WeaponRot;
    state.HitPos = HitPos;
    state.HitNormal = HitNormal;
    state.IsAction = IsAction;
    state.ActiveWeapon = ActiveWeapon;
    state.IsSpawnEnter = IsSpawnEnter;
    // Taken from _NetworkTrans, which NetworkTransMan filled in the owner's last frame.
    state.Pos = _NetworkTrans.Pos;
    state.Rot = _NetworkTrans.Rot;
    state.hasBike = HasBike();
    state.MainRot = _BikePart.MainRot;
    state.IsCrashed = _BikePart.IsCrashed;
    state.hasAircraft = HasAircraft();
    state.Throttle = _AircraftPart.Throttle;
    WriteVehicleStream(state, stream);
}

void VehicleManager::ReadStream(StreamReader& stream, const RpcInfo& /*info*/) {
    VehicleStreamRead read;
    VehicleStreamLimits limits;
    limits.weaponCount = static_cast<std::int32_t>(TheWeapons.size());
    // A packet that does not read properly is dropped whole, before any field has changed.
    if (!ReadVehicleStream(stream, limits, read)) return;
    const VehicleStreamState& st = read.state;
    if (st.hasDriver) {
        // Received values are forced into the ranges the frame steps expect: an X of 3 becomes 1,
        // a Fuel of -5 becomes 0.
        X = Clamp(st.X, -1.0f, 1.0f);
        V = Clamp(st.V, -1.0f, 1.0f);
        HandBrake = st.HandBrake;
        Velocity = std::max(st.Velocity, 0.0f);
        Fuel = Clamp(st.Fuel, 0.0f, MaxFuel);
    }
    if (st.hasWeapon) {
        // An unusable hit type or weapon index is skipped by itself; the rest of the weapon group
        // still applies.
        if (read.hitTypeValid) HitType = st.HitType;
        if (read.activeWeaponValid) ActiveWeapon = st.ActiveWeapon;
        WeaponRot = st.WeaponRot;
        HitPos = st.HitPos;
        HitNormal = st.HitNormal;
        IsAction = st.IsAction;
    }
    IsSpawnEnter = st.IsSpawnEnter;
    // Only the target is stored here; NetworkTransMan moves the vehicle towards it in later
    // frames.
    _NetworkTrans.Pos = st.Pos;
    _NetworkTrans.Rot = st.Rot;
    if (st.hasBike) {
        _BikePart.MainRot = st.MainRot;
        _BikePart.IsCrashed = st.IsCrashed;
    }
    if (st.hasAircraft) _AircraftPart.Throttle = Clamp(st.Throttle, -1.0f, 1.0f);
}

}  // namespace tess
