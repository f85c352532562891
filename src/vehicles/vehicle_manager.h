/*
 * Holds a vehicle's whole state on one member together with the frame steps that work on it. The
 * public fields are shared: the hub marks a spawned vehicle through them, the owner's frame writes
 * its controls and pose there, and the stream carries many of them to the copies. Update must run
 * after Start, which finds the controllers and fills the lists. Times come in two kinds: a double
 * holds a moment on the engine clock, while several floats named Timestamp count seconds.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/network/network_view.h"
#include "vehicles/vehicle_stream.h"
#include "vehicles/vehicle_types.h"

namespace tess {

class AircraftControl;
class BikeControl;
class BrakeLight;
class CarControlCS;
class Collider;
class CollisionMan;
class GameManager;
class NetworkSession;
class Player;
class Rigidbody;
class SpeedLines;
class TheSeat;
class Transform;
class VehicleCollisionCheck;
class VehicleWeapon;
class WheelCollider;
struct Collision;

// The one networked behaviour of every drivable vehicle: catalogue data, health, fuel and
// seats; which member simulates it (ownership follows the driver); the controller of its
// kind fed with the driver's inputs; the stream and its smoothing on the other members;
// damage, wrecks and contacts (vehicle_damage.cpp). See docs/vehicles.md.
class VehicleManager final : public Behaviour, public NetworkStreamed {
public:
    // The owner's own pose on the owner, and the pose to move towards on a copy.
    struct NetworkTrans {
        Vector3 Pos;
        Vector3 Rot;  // Euler degrees
    };
    // Filled from the bike on the owner and applied to it on a copy.
    struct BikePart {
        Vector3 MainRot;  // local Euler degrees of the leaning main body
        bool IsCrashed = false;
    };
    struct AircraftPart {
        float Throttle = 0.0f;  // -1 idle or no fuel .. 1
    };

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void WriteStream(StreamWriter& stream) override;
    void ReadStream(StreamReader& stream, const RpcInfo& info) override;

    // ---- Core operations ----
    void SetUp();
    void UpdateStats();
    // Uses up one frame of fuel; 0 means the rate follows the throttle.
    void BurnFuel(float ExtraBurn);
    void Refuel();
    // Unlike Refuel, which adds a little per frame, this gives Amount in one go.
    void EmergencyRefuel(int Amount);
    void OfflineCustUpdate();
    void UpdateCustData();
    void TransferOwnership();
    bool AiDriverReady() const;
    // The parameter is a switch and has nothing to do with the field Which.
    void SetGravityState(bool Which);
    void FloatMan() {}
    void ChangeWeapon();
    void ActivateSiren();
    void DeactivateSiren();
    void PressHorn();
    TheSeat* GetSeat() const;
    TheSeat* GetClosestSeat(const Vector3& RefPos) const;
    float HeightCheck() const;
    // Strictly above 3, so a height of exactly 3 does not count. With no ground found HeightCheck
    // gives 0 and the answer is false.
    bool SafeParachuteDist() const { return HeightCheck() > 3.0f; }
    // Meant for the local driver's vehicle; VehicleHubStep calls it once per frame.
    void PlayerForwardCheck();

    // ---- Damage, wrecks and contacts (vehicle_damage.cpp) ----
    void RpcDamage(float Amount, int AttackerId, bool ExplosionDamage);
    void Damage(float Amount, int AttackerId);
    void UpdateDamageParticles();
    void WhichParticle(int Which);
    void Repair(int setamount);
    void ResetVeh();
    void RpcAddForce(float Amount, const Vector3& Dir, const Vector3& HitPoint);
    void AddForce(float Amount, const Vector3& Dir, const Vector3& HitPoint);
    Routine Respawn(float T);
    Routine MasterDestroy(float T);

    // ---- Wheels and brakes (car driving) ----
    void WheelCollisionMan();
    void BurnoutMan();
    void BrakeSoundMan();
    void BrakeLightMan();

    // ---- RPC handlers ----
    void UpdateDetails(const std::string& TName, float THealth, const std::string& TCustData,
                       int TWhich, std::int32_t sender);
    // Takes the CustData string that UpdateCustData sends.
    void UpdateCust(const std::string& TheData);
    void UpdateTransferTimestamp(int _TheId);

    // ---- Queries for other parts (camera, audio, HUD, runner) ----
    Player* Driver() const;
    // The kind of vehicle follows from the controller FindCompanions found, so these answer false
    // before Start or SetUp has run.
    bool HasBike() const { return static_cast<bool>(bike_); }
    bool HasAircraft() const { return static_cast<bool>(aircraft_); }
    bool HasWeaponBlock() const { return hasGun_; }
    bool FirstSeatOccupied() const;
    CarControlCS* Car() const { return car_.Get(); }
    BikeControl* Bike() const { return bike_.Get(); }
    AircraftControl* Aircraft() const { return aircraft_.Get(); }
    int DamageStage() const { return PrevDamageParticle; }

    // ---- Designer-set and run-time state ----
    VehicleInfo _VehicleInfo;
    // Index into the hub's VehPref catalogue, sent along with the details.
    int Which = 0;
    std::string TheIcon;
    // Start replaces it with the view id in an online room.
    std::string TheName;
    int Price = 0;
    float Health = 100.0f;
    // Runs from 0 to MaxFuel; at 0 the owner's throttle is cut.
    float Fuel = 100.0f;
    float MaxFuel = 100.0f;
    // The health found by Start, before any frame has run.
    float OrigiHealth = 100.0f;
    Ref<Transform> VehCamPos;
    Ref<Transform> LobbyCamPos;
    // The driving character's object. The hub compares it with the local player to decide who gets
    // the controls.
    Ref<GameObject> TheDriver;
    // Throttle in -1 .. 1, where a negative value also lights the brake lamps.
    float V = 0.0f;
    // Steering in -1 .. 1; aircraft use it for two of their axes.
    float X = 0.0f;
    bool HandBrake = false;
    Ref<GameManager> TheMan;
    // Index 0 is the driver's seat, and the order gives each seat its Which.
    std::vector<Ref<TheSeat>> Seats;
    // Speed without direction, so it is not negative even in reverse.
    float Velocity = 0.0f;
    Ref<Transform> CamPos;
    double DamageTimestamp = 0.0;
    Ref<GameObject> DestroyedHolder;
    Ref<GameObject> NonDestroyedHolder;
    std::vector<Ref<GameObject>> ParticlesObj;
    int TheAttackerId = 0;
    std::string CustData;
    // Renewed at the start of each frame, so it can lag behind an ownership change until then.
    bool IsMine = false;
    Vector3 HitPos;
    int HitType = 0;
    Vector3 HitNormal;
    Vector3 WeaponRot;
    bool Armed = false;
    // True while the trigger is held; copies fire from it.
    bool IsAction = false;
    int ActiveWeapon = 0;
    std::vector<Ref<VehicleWeapon>> TheWeapons;
    // Asks Start to pass the vehicle to the member TheId.
    bool ShouldTransferOwnership = false;
    // Network id of the member the vehicle was spawned for, 0 for none.
    int TheId = 0;
    // Seconds of detail broadcasts left, not a clock time.
    float TransferedTimestamp = 0.0f;
    bool OnLobby = false;
    // Sum of the seconds driven while this member was the owner.
    float DriveTimestamp = 0.0f;
    // Stays set until the member TheId sits at the wheel.
    bool IsSpawnEnter = false;
    std::vector<Ref<WheelCollider>> TheWheels;
    // Clock time until which the vehicle counts as grounded, 0.3 s after the last wheel contact.
    double GroundedTime = 0.0;
    // Found among the children and used for dust, burnout and brake sound; the horn uses the
    // designer-set collisionMan instead.
    Ref<CollisionMan> TheCollisionMan;
    NetworkTrans _NetworkTrans;
    BikePart _BikePart;
    AircraftPart _AircraftPart;
    Ref<Rigidbody> Rbdy;
    // Layers HeightCheck ignores; it inverts this mask for its ray.
    std::uint32_t HeightIgnoreCheckLayers = 0;
    std::vector<Ref<BrakeLight>> _BrakeLights;
    // Last state given to the lamps, so they switch only on a change.
    bool IsBrakeLightOn = false;
    Ref<Transform> PathPos;
    bool CanRelocate = true;
    double Entertimestamp = 0.0;
    Ref<GameObject> SirenObj;
    float BurnTimestamp = 0.0f;
    Ref<SpeedLines> _SpeedLines;
    // The colliders whose objects change layer with the vehicle.
    std::vector<Ref<Collider>> cols;
    double RefuelTimestamp = 0.0;
    double RepairTimestamp = 0.0;
    Ref<GameObject> EngineAudio;
    Ref<CollisionMan> collisionMan;
    double playerchecktimestamp = 0.0;
    int PrevDamageParticle = 0;

private:
    double Now() const;
    float DeltaTime() const;
    NetworkView* View() const;
    NetworkSession* Session() const;
    bool OfflineRoom() const;
    bool IsMasterClient() const;
    void RegisterRpcs(NetworkView& view);
    void FindCompanions();
    void SpawnHandOver();

    // Frame update pieces.
    void LobbyFrame();
    void SpawnEntry();
    void OwnerFrame();
    void OwnerInputs();
    void OwnerController();
    void OwnerAircraft(Player* driver);
    void DetailsBroadcast();
    void WeaponMan();
    void ClientFrame();
    void ClientController();
    void CommonFrame();
    void DamageMan();
    void NetworkTransMan();
    void SeatMan();
    void MovingLayer();
    void Eject(Player& occupant);
    void BurnOut();
    bool HasWheels() const;
    float RbdyDirection() const;

    Ref<AircraftControl> aircraft_;
    Ref<BikeControl> bike_;
    Ref<CarControlCS> car_;
    bool hasGun_ = false;
    // Holds Update back until Start has finished.
    bool created_ = false;
    // The explosion and the removal start once per wreck, even without wreck visuals.
    bool exploded_ = false;
    // Cleared at the start of each WeaponMan call and copied to IsAction at its end.
    bool shotThisFrame_ = false;
};

// The vehicle a collider, trigger or character part belongs to, or none.
VehicleManager* VehicleOf(const GameObject& object);

}  // namespace tess
