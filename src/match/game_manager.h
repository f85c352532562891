#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "match/game_mode.h"
#include "match/world.h"
#include "match/world_type.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/network/network_session.h"
#include "vehicles/vehicle_types.h"

namespace tess {

class ActualGameMode;
class ControlSource;
class EngineContext;
class GameObject;
class HealthSlider;
class HouseSpawnSource;
class KeyPoll;
class ModeSwitchable;
class PlayControlerInput;
class Player;
class Text;
class Transform;

// Subsystems that later work brings; the hub only holds their places.
class Damagable;
class Item;
class Pool;
struct RaycastHit;
class Turrent;
class ItemLib;
class TheCam;
class VehLib;
class VehicleManager;

// The match hub, one per match scene: loads the mode's world, switches the mode's
// subsystems, spawns the local character and runs the match's frame loop. Everything else
// reaches it through GameManager::Instance.
class GameManager final : public Behaviour, public NetworkCallbacks, public WorldListener {
public:
    // Ground under feet, wheels and rotors.
    enum class Effect { None = 0, Sand = 1, Mud = 2, Water = 3, Snow = 4, Grass = 5 };
    enum class InputType { KBM = 0, Controller = 1, Touch = 2 };

    // One line of the info feed; it goes away on its own after a few seconds.
    struct InfoEntry {
        std::string Text;
        double RemoveTimestamp = 0.0;
    };

    // The marker shown where a held weapon's muzzle is blocked.
    struct CantShootPart {
        Ref<Transform> CantShootImg;
        double CantShootTimestamp = 0.0;
        void VisitFields(FieldVisitor& v);
    };

    // The spectating overlay's name label.
    struct SpectatePart {
        Ref<Text> NameText;
        void VisitFields(FieldVisitor& v);
    };

    // Look multipliers; until the settings screen restores the stored ones, looking around
    // works at 1 on both axes.
    struct Sensitivity {
        float XSens = 1.0f;
        float YSens = 1.0f;
        float XAimSens = 1.0f;
        float YAimSens = 1.0f;
        void VisitFields(FieldVisitor& v);
    };

    struct CanvasPart {
        Ref<GameObject> MainCanvas;
        Ref<GameObject> CameraCanvas;
        void VisitFields(FieldVisitor& v);
    };

    // The hub of the match running in `context`, or none.
    static GameManager* Instance(const EngineContext& context);

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // ---- Operations other parts of the game call ----
    void LoadWorld(WorldType type);
    // A late subsystem postpones the set-up by two seconds.
    void AddSetupTime();
    void setUp();
    // Uniformly random index into `NamesArray`.
    int GetNpcCharacter(const std::vector<std::string>& NamesArray);
    void UpdateGame();
    void OfflineRefreshPlayerList();
    GameObject* GetIdGameobject(int TheId) const;
    // ---- Vehicles (vehicles/vehicle_hub.cpp) ----
    // Master client only (none elsewhere): creates catalogue entry `Which`, or the entry
    // that is `RefVeh`, as a room object for the character `TheId` (0: none).
    GameObject* SpawnVehicle(int Which, const Vector3& SpawnPos, const Vector3& SpawnRot,
                             const GameObject* RefVeh, int TheId, bool isSpawnEnter);
    // The template `Name` from the folder of `TheType`.
    GameObject* SpawnVehicle_Name(const std::string& Name, VehicleType TheType,
                                  const Vector3& SpawnPos, const Vector3& SpawnRot,
                                  const GameObject* RefVeh, int TheId, bool isSpawnEnter);
    // Index of `RefVeh` in VehPref, 0 when absent.
    int GetIntVeh(const GameObject* RefVeh) const;
    // The first listed vehicle whose TheName is `TName`.
    VehicleManager* GetActiveVehicle(const std::string& TName) const;
    GameObject* GetPlayerObj(int _Id) const { return GetIdGameobject(_Id); }
    std::string GetIdName(int TheId) const;
    void LocalPlayerSetup(GameObject& Which);
    void NewPlayerJoined(Player& Which);
    void ShowInfo(std::string_view Type, Player* WhichP, std::string_view TheMessage);
    void ShowHurtUi();
    void ShowHealthRegenerateUi();
    void ShowShieldRegenerateUi();
    void ShowWastedUi();
    // The hit resolver of every gun (weapons/raycast_shoot.h): exactly one of TheVeh, ThePl
    // and turrent is the shooter. Vehicles and turrets hand their own shot record to
    // ResolveShot until they exist.
    void RaycastShoot(const RaycastHit& hit, VehicleManager* TheVeh, Player* ThePl,
                      Turrent* turrent, float Damage, int TheShooterId, const Vector3& HurtPos);
    // A blood puff from the pool at `Pos` (melee hits).
    void GetBloodHit(const Vector3& Pos);
    void DeactivateEffects();
    // Surface notification from feet and vehicles; the hub itself changes nothing.
    void SetEffect(Effect Which, bool Deactive, GameObject* WhichVeh);
    bool CheckIsVisible(GameObject& Which) const;
    static bool IsUpsideDown(const Transform& Which);
    void Emote(int Which);
    void TogglePhone();
    void TogglePhoneCall();
    void ExitGame();

    // A world scene's World registers at its first frame; the last one to register is the
    // active world. The World finds the hub on the object tagged "GameController".
    void RegisterWorld(World& world);
    void OnWorldStarted(World& world) override { RegisterWorld(world); }

    // ---- Room events ----
    void OnPlayerLeftRoom(const Member& member) override;
    void OnPlayerEnteredRoom(const Member& member) override;
    // The server went away: the match dialog says so and offers the way back to the lobby.
    void OnDisconnected(DisconnectCause cause, const std::string& reason) override;

    // ---- Read by the runner, tests and the HUD ----
    Player* LocalCharacter() const;
    const std::vector<InfoEntry>& InfoFeed() const { return infoFeed_; }
    // Keys polled directly by the characters: the keyboard's, and a script's set here.
    void SetKeyPoll(std::weak_ptr<const KeyPoll> keys) { keys_ = std::move(keys); }
    bool GetKeyDown(char key) const;
    // A script whose control values win over the devices' (camera_input_hud/control_source.h).
    void SetControlSource(std::weak_ptr<const ControlSource> source) {
        controlSource_ = std::move(source);
    }

    // ---- Control schemes and the interaction prompt ----
    void ChangeInput(InputType Type);
    void ToggleCursor();
    bool IsPointerOverUIObject() const;
    bool IsPointerOverUIObjectPos(Vector2 ThePos) const;
    void PressBtn(int Which);
    void ActivateBtn(int Which);
    void _JumpPress();
    void HornPress();
    void Interact(GameObject& Which);
    void SetInteractPos(const Transform& _Pos);
    void ToggleInteract();
    void Press_Interact();
    void ShowCantShoot(const Vector3& _Pos);

    // ---- Designer-set and run-time state ----
    Ref<VehLib> TheVehLib;
    Ref<GameObject> VehicleUI;
    Ref<GameObject> SirenUI;
    std::vector<Ref<VehicleManager>> VehPref;
    Ref<ItemLib> TheItemLib;
    Ref<Pool> ThePool;
    // The kill-feed lines of the match so far, oldest first (the feed itself forgets them
    // after a few seconds); the newest kKillFeedHistory are kept, for reports.
    static constexpr std::size_t kKillFeedHistory = 64;
    std::vector<std::string> KillFeed;
    // The local character's ammunition reserves as the HUD shows them ("n0").
    std::string ARAmmoText;
    std::string ShotgunAmmoText;
    std::string RocketAmmoText;
    std::vector<Ref<Item>> ItemPref;
    // Resource name of the character template: the networked resource of the local character.
    std::string PlayerPref = "Player";
    std::vector<Ref<Transform>> SpawnPos;
    Ref<GameObject> LocalPlayer;

    // Control state, written by the control schemes.
    bool IsMobile = false;
    float X = 0.0f;
    float V = 0.0f;
    float MouseV = 0.0f;
    float MouseX = 0.0f;
    bool HandBrake = false;
    InputType _InputType = InputType::KBM;
    Ref<GameObject> MobileControlHolder;
    Ref<GameObject> InteractHUD;
    // Placed at the screen point (pixels from the bottom-left corner) of the offered seat.
    Ref<Transform> InteractObj;
    double InteractTimestamp = 0.0;
    Ref<GameObject> TempInteractObj;
    CantShootPart _CantShootPart;
    Sensitivity _Sensitivity;
    int replacetest = 0;
    // The keyboard, mouse and controller reader; the hub runs it inside InputMan so that the
    // walking clamp sees this frame's values.
    Ref<PlayControlerInput> ControlerInput;
    Ref<GameObject> NonSpectateHUD;
    Ref<GameObject> SpectateHUD;
    SpectatePart _SpectatePart;

    Ref<TheCam> Cam;
    std::vector<Ref<GameObject>> ThePlayers;
    std::vector<Ref<GameObject>> TheVehicles;
    std::vector<Ref<GameObject>> TheCollectibles;
    std::vector<Ref<Damagable>> TheDamagable;
    bool IsNormalInventory = false;
    bool UseInventory = false;
    Ref<GameObject> TheInventory;
    Ref<GameObject> TheNormalInventory;
    double UpdateTimestamp = 0.0;
    Ref<GameObject> MasterPlayer;
    GameModeLib TheGameModeLib;
    Ref<GameMode> ActiveMode;
    Ref<ActualGameMode> TheActiveMode;
    std::vector<Ref<ActualGameMode>> TheActualModes;
    int SpawnWhich = 0;
    bool AimPressed = false;
    bool ShootPressed = false;
    bool ThrottleUpPressed = false;
    bool ThrottleDownPressed = false;
    std::vector<Ref<GameObject>> Effects;
    CanvasPart _CanvasPart;
    // Info feed lines: instances of the InfoPref template under InfoParent.
    Ref<Transform> InfoParent;
    std::string InfoPref = "UI/Info";
    Ref<HealthSlider> TheHealthSlider;
    Ref<HealthSlider> TheShieldSlider;
    // The ping read-out: milliseconds to the server, as the HUD shows it.
    std::string PingText;
    Ref<GameObject> HurtUi;
    Ref<GameObject> HealthRegenerateUi;
    Ref<GameObject> ShieldRegenerateUi;
    Ref<GameObject> WastedUi;
    Ref<GameObject> _WantedSystem;
    Ref<ModeSwitchable> mapCam;
    Ref<ModeSwitchable> cashMan;
    Ref<ModeSwitchable> radio;
    Ref<GameObject> _AimAssistMan;
    Ref<HouseSpawnSource> houseManager;
    Ref<World> ActiveWorld;
    double SetupTimestamp = 0.0;
    bool inwaitingarea = false;
    WorldType loadedworld = WorldType::None;
    bool Init = false;
    // Why the set-up stopped for good ("" while it can go on): the world did not load.
    std::string SetupError;
    Ref<ModeSwitchable> fuelUi;

private:
    bool SetupMustWait();
    bool WorldLoadFailed() const;
    bool WaitForHouseManager();
    Routine SetUpLater();
    void ActivateModeSubsystems();
    void ActivateActualMode();
    void SelectInventory();
    void AppendCatalogues();
    int LocalMemberIndex() const;
    Transform* ChooseSpawn();
    void SpawnLocalCharacter(const Transform* spawn);

    void MembershipCheck();
    // True when the set of members differs from the one seen last.
    bool TakeMembership(const std::vector<Member>& members);
    void ResendDetails(bool cameOrWent);
    void ReadOuts();
    // The device's scheme, the keyboard's developer keys and the locked cursor at start
    // (camera_input_hud/control_schemes.cpp, with InputMan and the scheme operations).
    void StartControls();
    void InputMan();
    void VehicleMan();
    void InteractMan();
    void CantShootMan();
    void CanvasMan();
    // The phone below the hub answers this once it exists.
    bool PhoneInCameraMode() const { return false; }
    void AddInfo(std::string text);
    void PruneInfo();
    void RefreshPlayerNames();
    double Now() const;

    std::vector<InfoEntry> infoFeed_;
    std::weak_ptr<const KeyPoll> keys_;
    // The keyboard's developer keys, read beside the ones SetKeyPoll gives.
    std::shared_ptr<const KeyPoll> deviceKeys_;
    std::weak_ptr<const ControlSource> controlSource_;
    bool loggedWorldWait_ = false;
    std::shared_ptr<const SceneOperation> worldLoad_;
    std::vector<std::int32_t> knownMembers_;
};

}  // namespace tess
