/*
 * Turns touch input into the hub's control values and shows the control groups that suit the local
 * player's state. Input takes two paths: button events arrive by name through OnUiCall, while the
 * joysticks, the throttle slider and the handbrake hold are handled in Update. Both paths call
 * Local first, because it fills the cached TheMan and TheP that the rest relies on. HandBrakeDown
 * links the two: button events set it, and Update turns it into the hub's HandBrake. After that a
 * frame either hides the main groups during a vehicle animation or lays out the vehicle or on-foot
 * controls.
 */
#include "camera_input_hud/mobile_controls.h"

#include "camera_input_hud/camera_vehicle_hooks.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "player/player.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/item.h"

namespace tess {

namespace {

// Objects already in the wanted state are left alone, so Update can state the whole layout each
// frame without repeated SetActive calls.
void Show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
}

bool HoldsAimable(const Player& player) {
    const Item* item = player.TheActiveItem.Get();
    return item && item->IsAimable;
}

}  // namespace

void MobileControls::AircraftPart::VisitFields(FieldVisitor& v) {
    v.Field("ControlJoystick", ControlJoystick);
    v.Field("ThrottleSlider", ThrottleSlider);
    v.Field("ThrottleImg", ThrottleImg);
}

void MobileControls::VisitFields(FieldVisitor& v) {
    v.Field("VehicleHud", VehicleHud);
    v.Field("NonVehicleHud", NonVehicleHud);
    v.Field("NonVehicleWeaponHud", NonVehicleWeaponHud);
    v.Field("NonVehicleNonWeaponHud", NonVehicleNonWeaponHud);
    v.Field("VehicleWeaponHud", VehicleWeaponHud);
    v.Field("VehicleWeaponNonHud", VehicleWeaponNonHud);
    v.Field("DriverHud", DriverHud);
    v.Field("NonDriverHud", NonDriverHud);
    v.Field("NonDriverWeaponHud", NonDriverWeaponHud);
    v.Field("NonDriverNoWeaponHud", NonDriverNoWeaponHud);
    v.Field("MoveJoystick", MoveJoystick);
    v.Field("SeatChangeObj", SeatChangeObj);
    v.Field("TurrentHud", TurrentHud);
    v.Field("Vehicle_TurrentHud", Vehicle_TurrentHud);
    v.Field("NonVehicle_TurrentHud", NonVehicle_TurrentHud);
    v.Field("InteractHud", InteractHud);
    v.Field("HandbrakeOnObj", HandbrakeOnObj);
    v.Field("ParachuteHUD", ParachuteHUD);
    v.Field("NonParachuteHUD", NonParachuteHUD);
    v.Field("CarHUD", CarHUD);
    v.Field("AircraftHUD", AircraftHUD);
    v.Field("HoverBikeHud", HoverBikeHud);
    v.Field("_AirCraftPart", _AirCraftPart);
}

// Looks up the hub and the character only while the cached references test false. Null means there
// is no local character yet, and callers then do nothing.
Player* MobileControls::Local() {
    if (!TheMan) TheMan = GameManager::Instance(Context());
    GameManager* hub = TheMan.Get();
    if (!TheP && hub) TheP = hub->LocalCharacter();
    return TheP.Get();
}

// ---- Buttons ---------------------------------------------------------------------------------

bool MobileControls::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    // "ButtonPressed" is a tap, "ButtonDown" and "ButtonUp" are the two ends of a hold. Only an
    // unknown method returns false; an unknown button name in the argument is dropped and still
    // counts as handled.
    if (method == "ButtonPressed") {
        ButtonPressed(argument);
    } else if (method == "ButtonDown") {
        ButtonDown(argument);
    } else if (method == "ButtonUp") {
        ButtonUp(argument);
    } else if (method == "HornPress") {
        HornPress();
    } else {
        return false;
    }
    return true;
}

void MobileControls::ButtonPressed(std::string_view _Which) {
    Player* player = Local();
    GameManager* hub = TheMan.Get();
    if (!player || !hub) return;
    // Melee, turrets and the parachute answer "Melee", "TurrentExit" and "Parachute" once
    // they exist.
    if (_Which == "Jump") {
        player->Jump();
    } else if (_Which == "Aim") {
        // A tap flips aim and leaves it so, unlike the Down and Up events of the same name, which
        // set it on press and clear it on release.
        hub->AimPressed = !hub->AimPressed;
    } else if (_Which == "Reload") {
        player->Reload();
    } else if (_Which == "VehicleWeaponChange") {
        if (VehicleManager* vehicle = player->TheVehicle.Get()) vehicle->ChangeWeapon();
    } else if (_Which == "ToggleVehicleEnter") {
        player->ToggleVehicle();
    } else if (_Which == "SeatChange") {
        player->ChangeSeat();
    } else if (_Which == "Crouch") {
        player->ToggleCrouch();
    } else if (_Which == "Interact") {
        hub->ToggleInteract();
    }
}

void MobileControls::ButtonDown(std::string_view _Which) {
    // Local is called for its side effect too: it fills TheMan, which is read only afterwards.
    // Without a character the press is dropped.
    GameManager* hub = Local() ? TheMan.Get() : nullptr;
    if (!hub) return;
    if (_Which == "Shoot") hub->ShootPressed = true;
    else if (_Which == "Aim") hub->AimPressed = true;
    else if (_Which == "Forward") hub->V = 1.0f;
    else if (_Which == "Reverse") hub->V = -1.0f;
    else if (_Which == "Right") hub->X = 1.0f;
    else if (_Which == "Left") hub->X = -1.0f;
    else if (_Which == "HandBrake") HandBrakeDown = true;
    else if (_Which == "HoverBike_Elavate") HoverAscend = 1;
    else if (_Which == "HoverBike_Descend") HoverAscend = -1;
}

void MobileControls::ButtonUp(std::string_view _Which) {
    GameManager* hub = Local() ? TheMan.Get() : nullptr;
    if (!hub) return;
    if (_Which == "Shoot") hub->ShootPressed = false;
    else if (_Which == "Aim") hub->AimPressed = false;
    else if (_Which == "Forward" || _Which == "Reverse") hub->V = 0.0f;
    else if (_Which == "Right" || _Which == "Left") hub->X = 0.0f;
    else if (_Which == "HandBrake") HandBrakeDown = false;
    else if (_Which == "HoverBike_Elavate" || _Which == "HoverBike_Descend") HoverAscend = 0;
}

void MobileControls::HornPress() {
    if (Local()) TheMan->HornPress();
}

// ---- Frame -----------------------------------------------------------------------------------

void MobileControls::Update() {
    Player* player = Local();
    GameManager* hub = TheMan.Get();
    if (!player || !hub) return;
    // Runs before the animation check below, so a handbrake hold also runs out while the main
    // groups are hidden.
    HandBrakeLatch(*hub);
    const GameObject* interact = hub->InteractHUD.Get();
    Show(InteractHud, interact && interact->ActiveSelf());
    if (player->AnimationTempVehicle) {
        HideMainGroups();
        return;
    }
    // On a turret the turret group shows instead, once turrets exist.
    if (VehicleManager* vehicle = player->TheVehicle.Get()) {
        InVehicle(*hub, *player, *vehicle);
    } else {
        OnFoot(*hub, *player);
    }
}

void MobileControls::HandBrakeLatch(GameManager& hub) {
    const double now = Context().Time().Time();
    // Every frame of the hold moves the end forward, so the brake outlasts the release by
    // kHandBrakeHold. If the last held frame is at 10.0 s, the brake stays on until just before
    // 10.5 s, as the comparison below is strict. Even a short tap thus brakes for half a second.
    if (HandBrakeDown) Handbraketimestamp = now + kHandBrakeHold;
    Show(HandbrakeOnObj, hub.HandBrake);
    hub.HandBrake = Handbraketimestamp > now;
}

// The caller returns right after this, so nothing needs restoring: once the animation ends,
// InVehicle or OnFoot sets the groups it needs again.
void MobileControls::HideMainGroups() {
    for (const Ref<GameObject>* group : {&NonVehicleHud, &VehicleHud, &DriverHud, &NonDriverHud,
                                         &TurrentHud})
        Show(*group, false);
}

void MobileControls::InVehicle(GameManager& hub, Player& player, VehicleManager& vehicle) {
    Show(TurrentHud, false);
    // Seat 0 is the driver's; every other seat gets the passenger groups, split by whether the
    // item in hand can be aimed.
    const bool driver = player.WhichSeat == 0;
    Show(DriverHud, driver);
    Show(NonDriverHud, !driver);
    if (driver) {
        AsDriver(hub, vehicle);
    } else {
        const bool armed = HoldsAimable(player);
        Show(NonDriverWeaponHud, armed);
        Show(NonDriverNoWeaponHud, !armed);
    }
    Show(VehicleHud, true);
    Show(NonVehicleHud, false);
    // Vehicle weapons show their group once they exist.
    Show(VehicleWeaponHud, false);
    Show(VehicleWeaponNonHud, true);
    Show(SeatChangeObj, vehicle.Seats.size() >= 2);
}

void MobileControls::AsDriver(GameManager& hub, VehicleManager& vehicle) {
    const std::optional<VehicleView> view = VehicleViewOf(&vehicle);
    // A vehicle without a view counts as no aircraft and gets the car controls.
    const bool aircraft = view && view->IsAircraft;
    Show(AircraftHUD, aircraft);
    Show(CarHUD, !aircraft);
    Show(HoverBikeHud, false);  // hover bikes come with the other vehicle kinds
    // In a car X and V come from the held direction buttons, so the stick is not read and does not
    // overwrite them.
    if (!aircraft) return;
    AircraftPart& part = _AirCraftPart;
    if (const Joystick* stick = part.ControlJoystick.Get()) {
        hub.X = stick->Direction().x;
        hub.V = stick->Direction().y;
    }
    const double now = Context().Time().Time();
    Slider* slider = part.ThrottleSlider.Get();
    // The throttle starts at 0 each time the aircraft controls appear.
    if (slider && part.TheTimestamp <= now) slider->SetValueWithoutNotify(0.0f);
    // Each frame at the aircraft controls moves this mark 0.3 s ahead, so the reset above happens
    // only after a gap of at least that long. Last run at 5.0 s, the mark is 5.3: back at 5.1 s
    // the throttle is kept, back at 6.0 s it starts at 0.
    part.TheTimestamp = now + 0.3;
    const float value = slider ? slider->Value() : 0.0f;
    // The bottom of the slider means -1 and not 0: a value of 0 gives -1, while 0.4 stays 0.4. A
    // missing slider reads as 0 and so gives -1 as well.
    vehicle._AircraftPart.Throttle = value <= 0.0f ? -1.0f : value;
    if (UiImage* image = part.ThrottleImg.Get()) image->SetFillAmount(value);
}

void MobileControls::OnFoot(GameManager& hub, Player& player) {
    // Drops a hold carried over from driving; otherwise HandBrakeLatch would renew the brake every
    // frame until a release came.
    HandBrakeDown = false;
    Show(TurrentHud, false);
    // With a stick assigned, X and V are overwritten every frame, so values set by direction
    // buttons last only until the next Update on foot.
    if (const Joystick* stick = MoveJoystick.Get()) {
        hub.X = stick->Direction().x;
        hub.V = stick->Direction().y;
    }
    Show(VehicleHud, false);
    Show(NonVehicleHud, true);
    // A player on the phone counts as unarmed here, even with an aimable item selected.
    const bool armed = HoldsAimable(player) && !player.OnPhone;
    Show(NonVehicleWeaponHud, armed);
    Show(NonVehicleNonWeaponHud, !armed);
    const bool launched = player._ParachutePart.IsLaunched;
    Show(ParachuteHUD, launched);
    Show(NonParachuteHUD, !launched);
}

}  // namespace tess
