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

namespace tess {

class ActualGameMode;
class EngineContext;
class GameObject;
class HouseSpawnSource;
class KeyPoll;
class ModeSwitchable;
class Player;
class Transform;

// Subsystems that later work brings; the hub only holds their places.
class Damagable;
class Item;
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
    GameObject* GetPlayerObj(int _Id) const { return GetIdGameobject(_Id); }
    std::string GetIdName(int TheId) const;
    void LocalPlayerSetup(GameObject& Which);
    void NewPlayerJoined(Player& Which);
    void ShowInfo(std::string_view Type, Player* WhichP, std::string_view TheMessage);
    void ShowHurtUi();
    void ShowHealthRegenerateUi();
    void ShowShieldRegenerateUi();
    void ShowWastedUi();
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

    // ---- Read by the runner, tests and the HUD ----
    Player* LocalCharacter() const;
    const std::vector<InfoEntry>& InfoFeed() const { return infoFeed_; }
    // Keys polled directly by the characters; set by the input layer.
    void SetKeyPoll(std::weak_ptr<const KeyPoll> keys) { keys_ = std::move(keys); }
    bool GetKeyDown(char key) const;

    // ---- Designer-set and run-time state ----
    Ref<VehLib> TheVehLib;
    std::vector<Ref<VehicleManager>> VehPref;
    Ref<ItemLib> TheItemLib;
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
    Ref<ModeSwitchable> fuelUi;

private:
    bool SetupMustWait();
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
    void ReadOuts();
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
    bool loggedWorldWait_ = false;
};

}  // namespace tess
