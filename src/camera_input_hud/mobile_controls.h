#pragma once

#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/ui/ui_event.h"

namespace tess {

class GameManager;
class GameObject;
class Joystick;
class Player;
class Slider;
class UiImage;
class VehicleManager;

// The on-screen controls of the touch scheme: it shows the control groups that fit where the
// local player is (on foot, driving, passenger, aircraft, turret, parachute), writes the hub's
// X, V, HandBrake, AimPressed and ShootPressed from its joysticks and held buttons, and routes
// taps on named buttons to the player, the vehicle and the hub.
class MobileControls final : public Behaviour, public UiCallReceiver {
public:
    static constexpr double kHandBrakeHold = 0.5;

    struct AircraftPart {
        Ref<Joystick> ControlJoystick;
        Ref<Slider> ThrottleSlider;
        Ref<UiImage> ThrottleImg;
        double TheTimestamp = 0.0;
        void VisitFields(FieldVisitor& v);
    };

    void VisitFields(FieldVisitor& v) override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    void ButtonPressed(std::string_view _Which);
    void ButtonDown(std::string_view _Which);
    void ButtonUp(std::string_view _Which);
    void HornPress();

    Ref<GameObject> VehicleHud, NonVehicleHud, NonVehicleWeaponHud, NonVehicleNonWeaponHud;
    Ref<GameObject> VehicleWeaponHud, VehicleWeaponNonHud, DriverHud, NonDriverHud;
    Ref<GameObject> NonDriverWeaponHud, NonDriverNoWeaponHud;
    Ref<GameManager> TheMan;
    Ref<Player> TheP;
    Ref<Joystick> MoveJoystick;
    Ref<GameObject> SeatChangeObj, TurrentHud, Vehicle_TurrentHud, NonVehicle_TurrentHud;
    Ref<GameObject> InteractHud;
    double Handbraketimestamp = 0.0;
    bool HandBrakeDown = false;
    Ref<GameObject> HandbrakeOnObj;
    Ref<GameObject> ParachuteHUD, NonParachuteHUD, CarHUD, AircraftHUD, HoverBikeHud;
    AircraftPart _AirCraftPart;
    int HoverAscend = 0;

private:
    Player* Local();
    void HandBrakeLatch(GameManager& hub);
    void InVehicle(GameManager& hub, Player& player, VehicleManager& vehicle);
    void AsDriver(GameManager& hub, VehicleManager& vehicle);
    void OnFoot(GameManager& hub, Player& player);
    void HideMainGroups();
};

}  // namespace tess
