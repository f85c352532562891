#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/network/network_view.h"
#include "player/character_details.h"
#include "player/damage_limits.h"
#include "player/move_step.h"
#include "player/player_damage.h"
#include "player/player_parts.h"

namespace tess {

class Animator;
class CharacterController;
class GameManager;
class GameMode;
class JumpHelper;
class Model;
class PlayerAudio;
class Prefs;

// Subsystems that later work brings; the character only holds their places.
class Bones;
class Collectible;
class Item;
class Lobby;
class MeleeHelper;
class TheSeat;
struct SeatPath;
class Turrent;
class VehicleManager;

// The one networked character behaviour: the local player's character, remote copies of
// other members' characters, pedestrians and cops. Its frame driver calls the character's
// steps in a fixed order; the steps of other subsystems hang off the same driver.
class Player final : public Behaviour, public NetworkStreamed, private MoveProbes {
public:
    enum class Type { Null = 0, Player = 1, Npc_Citizen = 2, Npc_Cop = 3 };

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnControllerColliderHit(const ControllerColliderHit& hit) override;

    // The character's stream (player_stream.cpp): the owner writes, remote copies read.
    void WriteStream(StreamWriter& stream) override;
    void ReadStream(StreamReader& stream, const RpcInfo& info) override;

    // ---- Frame steps ----
    void LayerMaskSetup();
    void InputMan();
    void MoveMan();
    void LogicMan();
    void AnimMan();
    void ActiveNameMan();
    void CanvasHolderMan();
    void UniversalMan();
    void CheckOnSpawnIslandMan();
    void RegenerativeHealthMan();
    void PhoneMan();
    void ParentedCollisionMan();
    void AnimNormalize();

    // ---- Operations ----
    void Jump();
    void ToggleCrouch();
    bool CheckShouldStand() override;
    bool IsFalling() override;
    bool IsSinking() override;
    void RestoreHealth(int Amount);
    void RestoreShield(int Amount);
    void TogglePhone();
    void TogglePhoneCall();
    void OfflineGameStartSetUp();
    void GameStartSetUp();
    void Emote(int Which);
    // Shows model `Which` and takes its animator.
    void SetUpModel(int Which);

    // ---- Damage, death and respawn (player_damage.cpp) ----
    // Sends the damage to every member of the room.
    void RpcDamage(float Amount, bool CanDamageShield, int AttackerId,
                   const std::string& DeathStyle, const Vector3& DamagePos);
    // Damage as every member applies it: shield first (when it may be hit), then health.
    void Damage(float Amount, bool CanDamageShield, int AttackerId, const std::string& DeathStyle,
                const Vector3& DamagePos);
    // The handlers VehicleDamage, TAddKills, TAddKilled and RPCShowMessage, declared with
    // the character RPCs below, live in player_damage.cpp as well.
    // Death consequences of a pedestrian or cop owned here.
    void NPCDead(Player* TheKiller);
    // Death consequences for the local player's inventory (offline only).
    void LocalPlayerDead();
    void Respawn();
    // The body part of the active model nearest to `point`, or none.
    Bones* GetBoneHit(const Vector3& point) const;

    // ---- Held items (player_items.cpp) ----
    // Gives the character an item or ammunition; a pickup is taken away when it pays.
    void AddToItems(const std::string& TheName, Collectible* TheCollectible, bool IsAmmo,
                    int AmountCount);
    void SelectItem(int Which);
    void RemoveItem(int Which, bool CreateCollectible, bool IsUsed, int Remaining,
                    bool AutoDestruct);
    void DestroyItem(int Which);
    // Rebuilds a remote copy's slots from the streamed slot list.
    void ClientItemMan();
    int GetItemInt(const std::string& Name) const;
    bool SameItemTypeInInventory(const Item& Which) const;
    int SameItemTypeInInventoryInt(const Item& Which) const;
    Item* GetActualItem(const std::string& TheName) const;
    GameObject* GetItem(const std::string& TheName);
    void Reload();
    void FinishedReload();
    // The handler MasterCreateCollectible, declared with the character RPCs below, lives in
    // player_items.cpp.
    // The reserve an ammunition name feeds, or none.
    int* AmmoReserve(std::string_view AmmoName);
    // The item in slot `slot`, or none.
    Item* SlotItem(int slot) const;
    // The name of that slot's item, "" for an empty slot.
    std::string SlotItemName(std::size_t slot) const;
    // Uses the held item: the owner fires for real, remote copies replay the look.
    void ItemAction(bool IsMine = true);
    // ---- Character RPCs (player_rpcs.cpp) ----
    // Senders: each sends its RPC to every member, this one included.
    // Sends this character's details so that other members can dress their copies.
    void UpdateStats();
    // Whether the details differ from what UpdateStats sent last.
    bool DetailsChanged() const;
    void RpcVehicleHit(float Amount, float Velocity, const Vector3& HitPos,
                       const Vector3& Direction, int AttackerId, const std::string& DeathStyle,
                       float VehRbdyDir);
    void AddKills(int HowMuch);
    void AddKilled(int HowMuch);
    void ShowMessage(int Killer, const std::string& Message);
    void SpawnVehNonMaster(int Which, const Vector3& SpawnPos, const Vector3& SpawnRot,
                           const GameObject* RefVeh, int TheID, bool _isSpawnEnter);
    void TheNetworkExitVehicle();
    void CreateCollectible(const std::string& Name, const Vector3& Pos, bool IsUsed,
                           int Remaining, bool AutoDestruct);
    void SendCustData(const std::string& TheData);
    // Handlers, as every member runs them.
    void UpdateDetails(const std::string& Name, float TheT, int WhichModel, int WhichBackBling,
                       float UpdateTimes, const std::string& PartData, int TKills);
    void VehicleDamage(float Amount, float Velocity, const Vector3& HitPos,
                       const Vector3& Direction, int AttackerId, const std::string& DeathStyle,
                       float VehRbdyDir);
    void TAddKills(int HowMuch);
    void TAddKilled(int HowMuch);
    void RPCShowMessage(int Killer, const std::string& Message);
    void SpawnVehicleNonMaster(int Which, const Vector3& SpawnPos, const Vector3& SpawnRot,
                               int _TheId, bool _isSpawnEnter);
    void NetworkForceExitVehicle();
    void MasterCreateCollectible(const std::string& Name, const Vector3& Pos, bool IsUsed,
                                 int Remaining, bool AutoDestruct);
    void UpdateCustData(const std::string& TheData);

    // ---- Seats: entering, riding and leaving vehicles (vehicles/player_seats.cpp) ----
    // Offers `_Which` for 0.1 s; the interaction prompt renews it every frame.
    void SetTempVeh(VehicleManager* _Which);
    void ToggleVehicle();
    void EnterVehicle(VehicleManager* TempVehicle, bool DirectEnter);
    void ExitVehicle(bool ForceExit, bool Removed);
    void ChangeSeat();
    // Normalized time of the state playing on the base layer (0 without a model).
    float AnimProgress() const;
    bool OnDrivingSeat() const;

    // Operations that other subsystems own; each does nothing until its subsystem fills it.
    void SelectBackBling(int /*Which*/) {}
    void ApplyCustData(const std::string& /*TheData*/) {}
    void ResetObjs() {}
    void ReplaceModel(const std::string& /*_Which*/) {}
    void SetRagdoll(const Vector3& /*direction*/, float /*force*/, float /*realisticTime*/,
                    float /*bodyDirection*/) {}
    void RemoveRagdoll() {}

    // The id of this character's network view; 0 when not networked.
    int NetworkId() const;
    bool IsLocalPlayer() const;
    bool InVehicleOrTurret() const;

    // ---- State ----
    bool VehicleAnimationsTest = false;
    Type ActiveType = Type::Null;
    float HealthAmount = 100.0f;
    float ShieldAmount = 100.0f;
    std::string TheName;
    bool OnLobby = false;
    Ref<CharacterController> controller;
    float speed = 6.0f;
    float jumpSpeed = 8.0f;
    float gravity = 20.0f;
    Vector3 moveDirection;
    Vector2 AnimDirection;
    Vector3 CamRot;
    bool SendRotInfo = false;
    float RotSpeed = 5.0f;
    float X = 0.0f;
    float V = 0.0f;
    Ref<GameManager> TheMan;
    Ref<Lobby> LobbyMan;
    bool DataUpdated = false;
    float InGameTime = 0.0f;
    Ref<Transform> ModelHolder;
    std::vector<std::string> ModelNames;
    std::vector<Ref<Model>> TheModels;
    std::vector<Ref<GameObject>> TheBacks;
    Ref<GameObject> ActiveBackBling;
    Ref<Transform> BackHolder;
    int ActiveModelInt = 0;
    Ref<Model> ActiveModel;
    Ref<Animator> Anim;
    Vector3 LastPos;
    Ref<Transform> JumpHelperHolder;
    Ref<Transform> JumpHelper;
    int BackblingSelected = 0;
    double UpdateTimestamp = 0.0;
    bool IsGrounded = false;
    std::string CustData;
    bool IsCrouch = false;
    std::uint32_t crouchIgnoreLayers = 0;
    float NotGroundedTimestamp = 0.0f;
    Ref<VehicleManager> TheVehicle;
    Ref<VehicleManager> TempVehicle;
    double TempVehTimestamp = 0.0;
    int WhichSeat = 0;
    Ref<TheSeat> AvailableSeat;
    bool InVehicle = false;
    std::string ActiveVehicleName;
    Ref<Transform> ItemHolder;
    int ActiveItem = 0;
    std::string ActiveItemName;
    std::vector<Ref<Item>> TheItems;
    Ref<Item> TheActiveItem;
    double IkRefreshTimestamp = 0.0;
    bool IsAiming = false;
    Vector3 SplineRot;
    Vector3 AimWeaponRot;
    Vector3 TheRot;
    Vector3 HitPos;
    Vector3 HitNormal;
    int HitType = 0;
    bool IsAction = false;
    float ActionTimestamp = 0.0f;
    Ref<Transform> MuzzleHelper;
    bool IsThrow = false;
    double ThrowTimestamp = 0.0;
    float WhichReload = 0.0f;
    bool IsMasterPlayer = false;
    float ActiveEmote = 0.0f;
    Ammo _Ammo;
    double VehicleHitTimestamp = 0.0;
    int VehicleHitDriverId = 0;
    float HitVelocity = 0.0f;
    Vector3 VehHitDir;
    double VehicleDamageWait = 0.0;
    float DeadTimestamp = 0.0f;
    int Kills = 0;
    int Killed = 0;
    // The kill that this character's last death may still credit.
    KillCredit DeathCredit;
    bool OnPhone = false;
    bool OnCall = false;
    Ref<GameObject> ThePhone;
    bool CanRagdoll = false;
    bool IsRagdolled = false;
    bool FromRagdolledSetup = false;
    bool IsMine = false;
    std::string BonesData;
    float RagdollSafeTime = 0.0f;
    float ReviveTimestamp = 0.0f;
    float CombatTimestamp = 0.0f;
    float WhichCombat = 0.0f;
    float ReactionTimestamp = 0.0f;
    float WhichReaction = 0.0f;
    Ref<GameObject> LobbyItem;
    std::string CustItemData;
    float MatchTime = 0.0f;
    bool IsGameStarted = false;
    bool IsGameOver = false;
    bool OnSpawnIsland = false;
    double ShouldJumpTimestamp = 0.0;
    Ref<MeleeHelper> _MeleeHelper;
    bool InTurrent = false;
    int Turrent_Id = 0;
    Ref<Turrent> _Turrent;
    SwimPart _SwimPart;
    ParachutePart _ParachutePart;
    NetworkTrans _NetworkTrans;
    BikeAnim _BikeAnim;
    GhostMuzzleHelper _GhostMuzzleHelper;
    std::string AppliedData;
    std::string ItemAppliedData;
    std::uint32_t HeightIgnoreCheckLayers = 0;
    double VehicleAnimationTimestamp = 0.0;
    Ref<VehicleManager> AnimationTempVehicle;
    Ref<TheSeat> AnimationTempSeatVehicle;
    Ref<GameObject> PlayerTriggerChecker;
    bool IsRopeDescend = false;
    Ref<GameObject> TheRope;
    double RopeStartTimestamp = 0.0;
    Vector3 RopeTarget;
    double RegenerativeWaitTimestamp = 0.0;
    double AutoMoveTimestamp = 0.0;
    bool RelocateDone = false;
    double ExitTimestamp = 0.0;

private:
    double Now() const;
    float DeltaTime() const;
    Prefs* GetPrefs() const;
    GameMode* Mode() const;
    bool Launched() const;
    bool InAnimatedVehicleMove() const;

    // Set-up at the first frame.
    void LoadModels(int selected);
    void LoadModel(std::size_t index);
    void SetUpLocalPlayer();

    // Driver branches.
    void AliveFrame();
    void DeadFrame();
    void OwnedSteps();
    void RemoteSteps();
    void SendCharacterRpc(std::string_view method, RpcArgs args);
    CharacterDetails CurrentDetails() const;

    // Remote-copy reconstruction (client_ai_man.cpp).
    void ClientMotionInput();
    void ClientPlacement();
    void ClientVehiclePlacement();
    void ClientOnFootPlacement();
    void ClientAimPose();
    void SetLayers();
    void SetLayerWeights(float aim, float reload, float emote, float phone, float ragdoll);

    // Input step pieces. Each returns true when the rest of the input step is skipped.
    void MovementInput();
    bool ItemKeys();
    bool AimingAndFiring();
    void ActionKeys();

    // On-foot pieces.
    MoveState CaptureMoveState() const;
    void ApplyMoveState(const MoveState& state);
    MoveTuning Tuning() const;
    MoveInput MoveFrameInput() const;
    void ApplyCapsule(const CapsuleShape& shape);
    void SetColliderEnabled(bool enabled);
    void HardLanding();
    void FootTucking();
    void ResetFootGoals();
    void ResetIkGoals();

    // Animator access that does nothing without a model.
    void AnimSetBool(std::string_view name, bool value);
    void AnimSetFloat(std::string_view name, float value);

    // The camera heading the player's character turns toward, when a gameplay camera exists.
    std::optional<Vector3> CameraEuler() const;
    void RealignCamera();

    // Steps and operations of other subsystems, called at their place in the frame. Each
    // does nothing until its subsystem fills it.
    void NpcAiMan() {}
    void VehicleMan();
    // The local player on keyboard and mouse pressed left Control: the next free seat.
    bool SeatChangeKey() const;
    void TurrentMan() {}
    void ClientAiMan();
    void GhostMuzzleMan();
    void NetworkTransMan();
    // Remote copies: the held item replays its shot from the streamed hit (IsMine false).
    void ReplayItemAction();
    void ClientTurrentMan() {}
    // The hub's GetActiveVehicle: the vehicle whose TheName is `name`.
    Ref<VehicleManager> FindActiveVehicle(const std::string& name) const;
    // A seated copy: seat WhichSeat of TheVehicle, its lease, hand and foot goals, the item.
    void ClientSeatPlacement();
    // The held item's aim point, turned to the streamed angles.
    void SetAimPointEuler(const Vector3& /*euler*/) {}
    // The muzzle of the held item when it is a gun.
    Transform* HeldGunMuzzle() const;
    // The hub's SpawnVehicle, on the master client.
    void SpawnVehicleForMember(int Which, const Vector3& SpawnPos, const Vector3& SpawnRot,
                               int TheId, bool isSpawnEnter);
    // The room object "Collectible" with its item, use, remaining count and auto-destruct.
    void SpawnDroppedCollectible(const std::string& Name, const Vector3& Pos, bool IsUsed,
                                 int Remaining, bool AutoDestruct);
    void ParachuteMan() {}
    void RopeMan() {}
    void SwimMan() {}
    void ReactionMan() {}
    void CombatMan() {}
    void RagdollMan() {}
    void EmoteMan() {}
    void BikeAnimMan();
    void PressItemButton(int Which);
    void OnMudContact(const ControllerColliderHit& /*hit*/) {}
    void OnLaunchPadContact(const ControllerColliderHit& /*hit*/) {}
    void OnPizzaJobContact(const ControllerColliderHit& /*hit*/) {}
    bool DropFirstItem();
    void AddItem(const std::string& name, bool isAmmo, int count);
    void DamageVehicle(float amount);
    void RaiseCopAlert() {}
    bool HoldsThrowable() const;
    bool ItemShouldAction() const;
    bool PhoneInCameraMode() const { return false; }
    bool HoldsAimableItem() const;
    bool HoldsItem() const;

    // Combat pieces (player_damage.cpp, player_items.cpp).
    // The most one honest hit on this character deals; worked out once its models are here.
    DamageLimits Limits();
    // A death at the hands of another character, applied here or reported by the owner,
    // opens the kill it may credit.
    void OpenKillCredit(int AttackerId, bool reportedByOwner);
    void ApplyDeath(int AttackerId, const std::string& DeathStyle, const Vector3& DamagePos,
                    bool blastApplied);
    void OwnerDeathConsequences(int AttackerId, std::string DeathStyle, bool vehicleImpact);
    void RelocateOnRespawn();
    // The character with that network id, or none.
    Player* CharacterById(int id) const;
    // Where the other human characters of the match are (relocation keeps away from them).
    std::vector<Vector3> OtherPlayerPositions() const;
    void PressInventoryAfterRespawn();
    void PlaceHeldItem(Transform* point);
    void ApplyItemHandGoals();
    Item* AddItemCopy(const Item& entry, int catalogueIndex, int slot);
    void RebuildSlots();
    void TakePickup(Collectible* TheCollectible);
    // A rebuild removes and adds slots, which selects again: it must not start another.
    bool rebuildingItems_ = false;

    // Seat pieces (vehicles/player_seats.cpp).
    bool UsesEnterAnimations() const;
    void RightVehicle(VehicleManager& vehicle);
    void SitDown(VehicleManager& vehicle, TheSeat& seat);
    void AssignSeatGoals(const TheSeat& seat);
    void LeaveMoving(VehicleManager& vehicle, float speed, bool openDoor);
    bool BasePlays(std::string_view state) const;
    bool CanPlay(std::string_view state) const;
    void PlayBase(std::string_view state, float normalizedTime);
    bool WalkInterrupted(const VehicleManager& vehicle) const;
    bool WalkTowards(const Transform& target);
    Routine WalkToSeat(Ref<VehicleManager> vehicle, Ref<TheSeat> seat, bool* arrived);
    Routine FollowPath(Ref<TheSeat> seat, const SeatPath* path, int start, int lowest,
                       int step, std::string state, float until);
    Routine EnterRoutine(Ref<VehicleManager> vehicle, Ref<TheSeat> seat);
    Routine DragOutRoutine(Ref<VehicleManager> vehicle, Ref<TheSeat> seat, bool dontEnter);
    Routine ExitRoutine(Ref<VehicleManager> vehicle, Ref<TheSeat> seat);
    Routine RemovedRoutine(Ref<VehicleManager> vehicle, Ref<TheSeat> seat);
    void FinishLeaving(Ref<VehicleManager> vehicle, Ref<TheSeat> seat, float hipsYaw, float speed,
                       bool hadPath);
    void ClearSeatAnimation();
    // The running enter, drag-out or exit routine; a forced exit ends it.
    RoutineHandle seatRoutine_;

    // A landing hurts once, however many contacts report it.
    bool landingHandled_ = false;
    std::optional<CharacterDetails> sentDetails_;
    std::optional<DamageLimits> damageLimits_;
    bool loggedBadStream_ = false;
};

template <>
struct EnumNames<Player::Type> {
    static constexpr std::array<std::string_view, 4> Names = {"Null", "Player", "Npc_Citizen",
                                                              "Npc_Cop"};
};

}  // namespace tess
