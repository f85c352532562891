/*
 * Runs a match from the loading of its world to the return to the lobby, and serves as the hub
 * through which other scripts reach shared state. Awake picks the mode and starts loading its
 * world, then setUp retries until the world has registered, and only then switches the mode's
 * parts on and spawns the local character. From then on Update follows room membership, refreshes
 * the read-outs and steps input, vehicles and canvases. Session callbacks feed the message list
 * and the connection-lost dialog.
 */
#include "match/game_manager.h"

#include <algorithm>

#include "camera_input_hud/play_controler_input.h"
#include "platform/ui/text.h"
#include "camera_input_hud/hud_health_slider.h"
#include "camera_input_hud/hud_info.h"
#include "front_end/dialog.h"
#include "front_end/loading_screen.h"
#include "front_end/run_server_address.h"
#include "match/actual_game_mode.h"
#include "match/game_services.h"
#include "match/house_spawn_source.h"
#include "match/key_poll.h"
#include "match/mode_switchable.h"
#include "match/spawn_points.h"
#include "match/world.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/ui/rich_text.h"
#include "player/player.h"
#include "vehicles/veh_lib.h"
#include "vehicles/vehicle_hub.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/item_lib.h"
#include "weapons/normal_inventory.h"
#include "weapons/pool.h"
#include "weapons/raycast_shoot.h"

namespace tess {

namespace {

// Awake stamps the earliest set-up time this many seconds ahead, and setUp tries again every
// kSetupRetry seconds. With 2.0 and 0.5, about four retries pass before the other conditions are
// even looked at.
constexpr float kSetupDelay = 2.0f;
constexpr float kSetupRetry = 0.5f;
constexpr double kInfoLife = 3.0;
// At 0.3, one second of game time takes about 3.3 real seconds.
constexpr float kWastedTimeScale = 0.3f;
constexpr int kLobbyScene = 1;

}  // namespace

void GameManager::CantShootPart::VisitFields(FieldVisitor& v) {
    v.Field("CantShootImg", CantShootImg);
}

void GameManager::SpectatePart::VisitFields(FieldVisitor& v) {
    v.Field("NameText", NameText);
}

void GameManager::Sensitivity::VisitFields(FieldVisitor& v) {
    v.Field("XSens", XSens);
    v.Field("YSens", YSens);
    v.Field("XAimSens", XAimSens);
    v.Field("YAimSens", YAimSens);
}

void GameManager::CanvasPart::VisitFields(FieldVisitor& v) {
    v.Field("MainCanvas", MainCanvas);
    v.Field("CameraCanvas", CameraCanvas);
}

GameManager* GameManager::Instance(const EngineContext& context) {
    return context.Instance<GameManager>();
}

// Runtime state such as ActiveMode, ActiveWorld and Init is left out, because Awake and set-up
// work it out for each match.
void GameManager::VisitFields(FieldVisitor& v) {
    v.Field("PlayerPref", PlayerPref);
    v.Field("IsMobile", IsMobile);
    v.Field("MobileControlHolder", MobileControlHolder);
    v.Field("InteractHUD", InteractHUD);
    v.Field("InteractObj", InteractObj);
    v.Field("_CantShootPart", _CantShootPart);
    v.Field("_Sensitivity", _Sensitivity);
    v.Field("ControlerInput", ControlerInput);
    v.Field("NonSpectateHUD", NonSpectateHUD);
    v.Field("SpectateHUD", SpectateHUD);
    v.Field("_SpectatePart", _SpectatePart);
    v.Field("TheItemLib", TheItemLib);
    v.Field("TheVehLib", TheVehLib);
    v.Field("VehicleUI", VehicleUI);
    v.Field("SirenUI", SirenUI);
    v.Field("ThePool", ThePool);
    v.Field("TheInventory", TheInventory);
    v.Field("TheNormalInventory", TheNormalInventory);
    v.Field("TheGameModeLib", TheGameModeLib);
    v.Field("TheActualModes", TheActualModes);
    v.Field("Effects", Effects);
    v.Field("_CanvasPart", _CanvasPart);
    v.Field("HurtUi", HurtUi);
    v.Field("HealthRegenerateUi", HealthRegenerateUi);
    v.Field("ShieldRegenerateUi", ShieldRegenerateUi);
    v.Field("WastedUi", WastedUi);
    v.Field("InfoParent", InfoParent);
    v.Field("InfoPref", InfoPref);
    v.Field("TheHealthSlider", TheHealthSlider);
    v.Field("TheShieldSlider", TheShieldSlider);
    v.Field("_WantedSystem", _WantedSystem);
    v.Field("mapCam", mapCam);
    v.Field("cashMan", cashMan);
    v.Field("radio", radio);
    v.Field("_AimAssistMan", _AimAssistMan);
    v.Field("houseManager", houseManager);
    v.Field("fuelUi", fuelUi);
}

double GameManager::Now() const {
    return Context().Time().Time();
}

// ---- Creation ------------------------------------------------------------------------

void GameManager::Awake() {
    EngineContext& context = Context();
    // The loading overlay of the match start is shown here once the loading screen exists.
    if (GameManager* previous = Instance(context); previous && previous != this) {
        // The newer hub wins: an older one that is still registered is destroyed before this one
        // takes its place.
        context.Destroy(previous->Object());
    }
    context.SetInstance<GameManager>(this);
    context.Time().SetTargetFrameRate(60);
    // ShowWastedUi may have slowed the clock in an earlier match, and the time scale belongs to
    // the context, not to this object, so it has to be put back here.
    context.Time().SetTimeScale(1.0f);
    StartControls();
    if (NetworkSession* session = SessionOf(context)) session->AddCallbacks(*this, LifeToken());

    const Prefs* prefs = PrefsOf(context);
    const std::string lobbyType = prefs ? prefs->GetString("LobbyType", "") : std::string();
    ActiveMode = TheGameModeLib.GetActiveMode(lobbyType);
    if (!ActiveMode) {
        // The lobby always stores a mode; a stale or hand-edited value must not stop the match.
        ActiveMode = TheGameModeLib.FirstMode();
        context.GetLog().Info(
            "No game mode named \"" + lobbyType + "\"; using " +
            (ActiveMode ? std::string(GameModeName(ActiveMode->TheMode)) : "none"));
    }
    if (GameMode* mode = ActiveMode.Get()) {
        // Modes with a waiting area start in that world. Update swaps in the mode's own world once
        // the local character's game has started.
        if (mode->UseWaitingWorld) {
            inwaitingarea = true;
            LoadWorld(WorldType::WaitingWorld);
        } else {
            LoadWorld(mode->TheWorld);
        }
    }
    // The timestamp has to be set before the call below, because setUp tests it first. That first
    // call therefore only schedules a retry.
    SetupTimestamp = Context().Time().After(kSetupDelay);
    setUp();
}

// Undoes the registration made in Awake, so the session does not keep calling a destroyed hub.
void GameManager::OnDestroy() {
    if (NetworkSession* session = SessionOf(Context())) session->RemoveCallbacks(*this);
}

// Replaces the current world scene with another. Going from the waiting world to the mode's world
// unloads the first and then starts loading the second. The load is additive, so the match scene
// holding this hub stays.
void GameManager::LoadWorld(WorldType type) {
    EngineContext& context = Context();
    if (loadedworld != WorldType::None && type != loadedworld) {
        context.GetLog().Info("Unloading " + std::string(WorldTypeName(loadedworld)));
        context.UnloadScene(WorldTypeName(loadedworld));
    }
    loadedworld = type;
    // The handle is kept so that WorldLoadFailed can tell a failed load from one that is still
    // running.
    worldLoad_ = context.LoadSceneAdditive(WorldTypeName(type));
}

// Sets the earliest set-up time to two seconds from now, replacing the old value instead of adding
// to it: a call at 1.5 s moves it from 2.0 s to 3.5 s. It has no effect once Init is set.
void GameManager::AddSetupTime() {
    SetupTimestamp = Context().Time().After(kSetupDelay);
}

// ---- Set-up ----------------------------------------------------------------------------

void GameManager::setUp() {
    // Retries end here: set-up is already done, there is no mode to play, or SetupMustWait has
    // recorded that the world failed to load.
    if (Init || !ActiveMode || !SetupError.empty()) return;
    // Every wait comes before the first step with a side effect, so a repeated set-up never
    // appends the catalogues twice or joins the room twice.
    if (SetupMustWait()) {
        // Each waiting attempt schedules the next one. After a failed world load one more attempt
        // is still scheduled, and it stops at the check above.
        StartRoutine(SetUpLater());
        return;
    }
    GameMode& mode = *ActiveMode;
    ActivateModeSubsystems();
    ActivateActualMode();
    SelectInventory();
    AppendCatalogues();
    // Both values are inputs of ChooseSpawn, so they must be filled in before it is called.
    // ActiveWorld is known to be set here because SetupMustWait has returned false.
    SpawnWhich = LocalMemberIndex();
    SpawnPos = ActiveWorld->SpawnPos;
    const Transform* spawn = ChooseSpawn();
    SpawnLocalCharacter(spawn);
    // The analytics reporter's progression-start event for the mode is sent here once it exists.
    if (mode.AimAssistOn) {
        if (GameObject* aimAssist = _AimAssistMan.Get()) aimAssist->SetActive(true);
    }
    // Set last, because Update does little more than expire messages until then.
    Init = true;
}

Routine GameManager::SetUpLater() {
    co_await WaitSeconds{kSetupRetry};
    setUp();
}

// Checks run from cheapest to most specific: the timestamp, then the world, then the house source.
// ActiveMode must be set, since the last check reads it without testing; setUp makes sure of that.
bool GameManager::SetupMustWait() {
    if (SetupTimestamp > Now()) return true;
    if (!ActiveWorld) {
        if (WorldLoadFailed()) {
            // A non-empty SetupError is also the flag that stops further set-up attempts.
            SetupError = "The world \"" + std::string(WorldTypeName(loadedworld)) +
                         "\" could not be loaded. Go back to the lobby?";
            Context().GetLog().Error("Match set-up stopped: " +
                                     std::string(WorldTypeName(loadedworld)) + " did not load");
            return true;
        }
        // The world scene registers at its first frame; spawning before it would have no
        // spawn positions.
        if (!loggedWorldWait_) Context().GetLog().Info("Waiting for the world to register");
        // Attempts repeat twice a second, so this keeps the waiting message to a single log line.
        loggedWorldWait_ = true;
        return true;
    }
    return WaitForHouseManager();
}

// True only for a load that has finished and failed. With no load handle, or with one still
// running, set-up goes on waiting.
bool GameManager::WorldLoadFailed() const {
    return worldLoad_ && worldLoad_->isDone && worldLoad_->failed;
}

// Only an offline single-player match waits here, and only while the scene has a house source that
// houseManager does not refer to yet. All other matches go on at once.
bool GameManager::WaitForHouseManager() {
    const NetworkSession* session = SessionOf(Context());
    if (!session || !session->OfflineMode() || ActiveMode->TheMode != TheGameMode::SinglePlayer)
        return false;
    if (houseManager || !Context().FindObjectOfType<HouseSpawnSource>()) return false;
    // Pushing the timestamp forward makes the next retries stop at the first check, so the scene
    // is searched about every two seconds and not on every attempt.
    SetupTimestamp = Context().Time().After(kSetupDelay);
    return true;
}

void GameManager::ActivateModeSubsystems() {
    const GameMode& mode = *ActiveMode;
    if (mode.UseWantedSystem) {
        if (GameObject* wanted = _WantedSystem.Get()) wanted->SetActive(true);
    }
    // These parts are told the mode's choice either way, on or off, while the wanted system above
    // is only ever switched on.
    if (ModeSwitchable* map = mapCam.Get()) map->Activate(mode.UseMap);
    if (ModeSwitchable* cash = cashMan.Get()) cash->Activate(mode.UseCash);
    if (ModeSwitchable* music = radio.Get()) music->Activate(mode.UseRadio);
    if (ModeSwitchable* fuel = fuelUi.Get()) fuel->Activate(mode.UseFuel);
}

// Leaves at most one mode object active. The first entry whose mode matches wins over later
// duplicates, and if none matches, the first entry that exists is used. An empty list leaves
// TheActiveMode null.
void GameManager::ActivateActualMode() {
    ActualGameMode* chosen = nullptr;
    ActualGameMode* first = nullptr;
    for (const Ref<ActualGameMode>& entry : TheActualModes) {
        ActualGameMode* actual = entry.Get();
        if (!actual) continue;
        // Every entry is switched off during the search, the chosen one included, so objects that
        // content left active cannot run beside it.
        actual->Object().SetActive(false);
        if (!first) first = actual;
        if (!chosen && actual->_GameMode == ActiveMode->TheMode) chosen = actual;
    }
    if (!chosen) chosen = first;
    if (chosen) chosen->Object().SetActive(true);
    TheActiveMode = chosen;
}

void GameManager::SelectInventory() {
    UseInventory = ActiveMode->UseInventory;
    // When the mode has no inventory, IsNormalInventory keeps its earlier value. That does not
    // matter below, where both holders are switched off because UseInventory is false.
    if (UseInventory) IsNormalInventory = ActiveMode->IsNormalInventory;
    if (GameObject* inventory = TheInventory.Get())
        inventory->SetActive(UseInventory && !IsNormalInventory);
    if (GameObject* normal = TheNormalInventory.Get())
        normal->SetActive(UseInventory && IsNormalInventory);
}

void GameManager::AppendCatalogues() {
    if (const VehLib* vehicles = TheVehLib.Get()) {
        VehPref.insert(VehPref.end(), vehicles->TheVehicles.begin(), vehicles->TheVehicles.end());
    }
    if (const ItemLib* items = TheItemLib.Get()) {
        ItemPref.insert(ItemPref.end(), items->TheItems.begin(), items->TheItems.end());
        // Ammo goes after the items, so its positions depend on the item count: starting from an
        // empty list with ten items, the first ammo entry is at index 10.
        ItemPref.insert(ItemPref.end(), items->AmmoItems.begin(), items->AmmoItems.end());
    }
}

// The place in the member list serves as the spawn number, so members get different numbers: the
// third in the list gets 2. Without a session or a local entry, SpawnWhich keeps its current
// value.
int GameManager::LocalMemberIndex() const {
    const NetworkSession* session = SessionOf(Context());
    if (!session) return SpawnWhich;
    const std::vector<Member>& members = session->Members();
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].is_local) return static_cast<int>(i);
    }
    return SpawnWhich;
}

// Online, the spawn point follows from the member index. Offline, this also joins the room named
// after the mode, which has to happen before SpawnLocalCharacter instantiates through the session.
Transform* GameManager::ChooseSpawn() {
    EngineContext& context = Context();
    NetworkSession* session = SessionOf(context);
    if (!session || !session->OfflineMode())
        return WrappedSpawnPoint(SpawnPos, SpawnWhich, context.GetLog());
    const GameMode& mode = *ActiveMode;
    const std::string modeName(GameModeName(mode.TheMode));
    context.GetLog().Info(modeName);
    session->JoinOrCreateRoom(modeName);
    Transform* spawn = WrappedSpawnPoint(SpawnPos, 0, context.GetLog());
    if (mode.TheMode == TheGameMode::SinglePlayer) {
        if (HouseSpawnSource* houses = houseManager.Get()) {
            // A house without a spawn position leaves the world's first spawn point in use.
            if (Transform* house = houses->GetSpawnPos()) spawn = house;
        }
    }
    return spawn;
}

// A null spawn is allowed and only changes where the character starts. Without a session nothing
// is spawned, yet set-up still completes, and Update then stops at its check for a local
// character.
void GameManager::SpawnLocalCharacter(const Transform* spawn) {
    EngineContext& context = Context();
    NetworkSession* session = SessionOf(context);
    if (!session) {
        context.GetLog().Info("No network session: no character spawned");
        return;
    }
    Vector3 position;
    Quaternion rotation;
    if (spawn) {
        position = spawn->Position();
        rotation = spawn->Rotation();
    } else {
        context.GetLog().Info("No spawn position: the character starts at the origin");
    }
    session->Instantiate(PlayerPref, position, rotation, 0);
}

// ---- Frame loop ------------------------------------------------------------------------

void GameManager::Update() {
    // Runs before the Init check so that messages also expire while set-up is still waiting.
    PruneInfo();
    if (!Init) return;
    // Comes before the check for a local character, so the player list and the room's visibility
    // are kept up even while this client has none.
    MembershipCheck();
    Player* local = LocalCharacter();
    if (!local) return;
    ReadOuts();
    if (!local->TheVehicle) DeactivateEffects();
    if (local->IsGameStarted && inwaitingarea) {
        // Cleared before the load so that the swap happens once, not on every later frame.
        inwaitingarea = false;
        if (GameMode* mode = ActiveMode.Get()) LoadWorld(mode->TheWorld);
    }
    if (const NetworkSession* session = SessionOf(Context()))
        PingText = session->OfflineMode() ? "offline" : std::to_string(session->PingMilliseconds());
    InputMan();
    VehicleMan();
    InteractMan();
    CantShootMan();
    CanvasMan();
}

// Two things trigger the refresh: the number of listed characters differs from the number of
// members, or the set of members has changed. The first also covers characters that appear some
// time after their member joined.
void GameManager::MembershipCheck() {
    NetworkSession* session = SessionOf(Context());
    if (!session) return;
    const std::size_t members = session->Members().size();
    const bool cameOrWent = TakeMembership(session->Members());
    if (ThePlayers.size() != members || cameOrWent) {
        const GameMode* mode = ActiveMode.Get();
        if (session->IsMasterClient() && mode) {
            // The clamp keeps a negative MaxPlayers from turning into a huge unsigned number. With
            // a maximum of 4, the fourth member hides and closes the room; when one leaves, it
            // opens again only if the mode can be joined mid-match.
            if (members == static_cast<std::size_t>(std::max(mode->MaxPlayers, 0))) {
                session->SetRoomVisible(false);
                session->SetRoomOpen(false);
            } else if (mode->MatchJoinable) {
                session->SetRoomVisible(true);
                session->SetRoomOpen(true);
            }
        }
        // Offline rooms too: the waiting banner and the report count the characters here.
        OfflineRefreshPlayerList();
        // Each vehicle of TheVehicles repeats its details here once vehicles exist.
        UpdateGame();
        // The window in which vehicles repeat their details opens when someone comes or goes.
        if (cameOrWent) UpdateTimestamp = Now() + 5.0;
    }
    if (!session->OfflineMode()) ResendDetails(cameOrWent);
}

// Reports whether the set of members differs from the last call, and remembers the new set.
// Comparing actor numbers instead of counts catches one member replacing another between two
// calls: {1, 2} becoming {1, 3} is a change although the size stays 2.
bool GameManager::TakeMembership(const std::vector<Member>& members) {
    std::vector<std::int32_t> actors;
    actors.reserve(members.size());
    for (const Member& member : members) actors.push_back(member.actor);
    // Sorting makes the comparison independent of the order in which the session lists its
    // members.
    std::sort(actors.begin(), actors.end());
    if (actors == knownMembers_) return false;
    knownMembers_ = std::move(actors);
    return true;
}

void GameManager::ResendDetails(bool cameOrWent) {
    // Pedestrians and cops keep the character list longer than the member list, so the
    // membership branch runs on most frames: resending there would repeat the details every
    // frame. They go out when someone came or went, or when they changed.
    Player* local = LocalCharacter();
    if (local && (cameOrWent || local->DetailsChanged())) local->UpdateStats();
    if (cameOrWent) UpdateVehicleStats(*this);
}

void GameManager::ReadOuts() {
    if (const Player* local = LocalCharacter()) {
        if (HealthSlider* health = TheHealthSlider.Get()) health->SetValue(local->HealthAmount);
        if (HealthSlider* shield = TheShieldSlider.Get()) shield->SetValue(local->ShieldAmount);
        ARAmmoText = FormatN0(local->_Ammo.ARAmmo);
        ShotgunAmmoText = FormatN0(local->_Ammo.ShotGunAmmo);
        RocketAmmoText = FormatN0(local->_Ammo.RocketAmmo);
    }
}

void GameManager::VehicleMan() {
    VehicleHubStep(*this);
}

// Exactly one of the two canvases is shown. The camera canvas needs both the local character on
// the phone and the phone in camera mode; otherwise the main one is up.
void GameManager::CanvasMan() {
    const Player* local = LocalCharacter();
    const bool cameraMode = local && local->OnPhone && PhoneInCameraMode();
    if (GameObject* main = _CanvasPart.MainCanvas.Get()) main->SetActive(!cameraMode);
    if (GameObject* camera = _CanvasPart.CameraCanvas.Get()) camera->SetActive(cameraMode);
}

// ---- Lists and lookups --------------------------------------------------------------------

int GameManager::GetNpcCharacter(const std::vector<std::string>& NamesArray) {
    return Context().Rng().Range(0, static_cast<int>(NamesArray.size()));
}

void GameManager::UpdateGame() {
    // Drops entries whose object no longer exists.
    std::erase_if(TheDamagable, [](const Ref<Damagable>& d) { return !d; });
    // Each remaining damageable object refreshes its health here once they exist.
}

// Kept as it is while it already lists the same characters in the same order: the list is
// checked on most frames, and its readers (the name tags, the score board) rebuild on change.
void GameManager::OfflineRefreshPlayerList() {
    const std::vector<GameObject*> tagged = Context().FindGameObjectsWithTag("Player");
    // Giving both end positions makes lists of different length compare as unequal. A listed
    // character that has been destroyed reads as null, so it also counts as a difference.
    const bool same = std::equal(tagged.begin(), tagged.end(), ThePlayers.begin(), ThePlayers.end(),
                                 [](GameObject* a, const Ref<GameObject>& b) { return a == b.Get(); });
    if (same) return;
    ThePlayers.assign(tagged.begin(), tagged.end());
}

// Returns null when no character has the id. The player list is searched first, then the session's
// views.
GameObject* GameManager::GetIdGameobject(int TheId) const {
    for (const Ref<GameObject>& entry : ThePlayers) {
        GameObject* object = entry.Get();
        if (!object) continue;
        const Player* player = object->GetComponent<Player>();
        if (player && player->NetworkId() == TheId) return object;
    }
    // Offline the list is the path manager's; a character it does not know yet is still
    // found by its view.
    const NetworkSession* session = SessionOf(Context());
    // Id 0 is never looked up among the views.
    NetworkView* view = TheId != 0 && session ? session->FindView(TheId) : nullptr;
    // Other objects can have views too, so a view without a Player component does not count as a
    // character.
    if (view && view->GetComponent<Player>()) return &view->Object();
    return nullptr;
}

// Only human players show their own name; other characters get a fixed label. An unknown id gives
// an empty string.
std::string GameManager::GetIdName(int TheId) const {
    const GameObject* object = GetIdGameobject(TheId);
    if (!object) return {};
    const Player* player = object->GetComponent<Player>();
    if (!player) return {};
    switch (player->ActiveType) {
        case Player::Type::Player:
            return player->TheName;
        case Player::Type::Npc_Cop:
            return "Cop";
        default:
            return "Random Citizen";
    }
}

// Null before the character has been set up and after it is gone, so callers test the result each
// time.
Player* GameManager::LocalCharacter() const {
    GameObject* local = LocalPlayer.Get();
    return local ? local->GetComponent<Player>() : nullptr;
}

void GameManager::LocalPlayerSetup(GameObject& Which) {
    LocalPlayer = &Which;
    const GameMode* mode = ActiveMode.Get();
    if (!mode || !mode->UseInventory || !mode->IsNormalInventory) return;
    GameObject* holder = TheNormalInventory.Get();
    // The inventory receives the mode as its numeric enum value, so reordering TheGameMode would
    // change what it is started with.
    if (NormalInventory* inventory = holder ? holder->GetComponent<NormalInventory>() : nullptr)
        inventory->ManualStart(static_cast<int>(mode->TheMode));
}

void GameManager::RaycastShoot(const RaycastHit& hit, VehicleManager* TheVeh, Player* ThePl,
                               Turrent* /*turrent*/, float Damage, int TheShooterId,
                               const Vector3& HurtPos) {
    // A character takes precedence when both targets are given, and with neither the shot is
    // ignored. The flag after the label is true only for a human player's character that this
    // client owns; for vehicles it is always false.
    if (ThePl) {
        ResolveShot(*this, hit, {ThePl->HitPos, ThePl->HitNormal, ThePl->HitType}, "Shot",
                    ThePl->ActiveType == Player::Type::Player && ThePl->IsMine, Damage,
                    TheShooterId, HurtPos);
    } else if (TheVeh) {
        ResolveShot(*this, hit, {TheVeh->HitPos, TheVeh->HitNormal, TheVeh->HitType},
                    "Vehicle Shot", false, Damage, TheShooterId, HurtPos);
    }
    // A turret records its own hit and passes "Turrent" once turrets exist.
}

void GameManager::GetBloodHit(const Vector3& Pos) {
    Pool* pool = ThePool.Get();
    GameObject* blood = pool ? pool->GetBloodShow() : nullptr;
    if (blood) blood->GetTransform().SetPosition(Pos);
}

void GameManager::NewPlayerJoined(Player& /*Which*/) {
    if (Player* local = LocalCharacter()) local->UpdateStats();
}

// This is the event set-up waits for: until a world registers, SetupMustWait holds the match back.
void GameManager::RegisterWorld(World& world) {
    ActiveWorld = &world;
}

bool GameManager::GetKeyDown(char key) const {
    // The key source is held weakly. Locking it keeps it alive during the query, and if it is
    // already gone, only the device keys are asked.
    const std::shared_ptr<const KeyPoll> keys = keys_.lock();
    if (keys && keys->GetKeyDown(key)) return true;
    return deviceKeys_ && deviceKeys_->GetKeyDown(key);
}

// ---- Feed and overlays ------------------------------------------------------------------

void GameManager::ShowInfo(std::string_view Type, Player* WhichP, std::string_view TheMessage) {
    if (Type == "Join") {
        if (!WhichP) {
            AddInfo({});
            return;
        }
        // The name is escaped before the colour markup is added, so angle brackets in a name show
        // as plain characters.
        AddInfo(EscapeRichText(WhichP->TheName) + "<color=#008000ff> Joined</color>");
        RefreshPlayerNames();
    } else if (Type == "Left") {
        // Here the message carries the name of the member who left, because OnPlayerLeftRoom has
        // no character to pass.
        AddInfo(EscapeRichText(TheMessage) + " <color=#ff0000ff>Left</color>");
        RefreshPlayerNames();
    } else {
        AddInfo(std::string(TheMessage));
    }
}

// Text goes two ways: to a line object under InfoParent, if content provides the parent and the
// template, and always to infoFeed_.
void GameManager::AddInfo(std::string text) {
    if (Transform* parent = InfoParent.Get(); parent && !InfoPref.empty()) {
        GameObject* line =
            Instantiate(Context(), InfoPref, parent->Position(), parent->Rotation(), parent);
        if (Info* info = line ? line->GetComponent<Info>() : nullptr) info->UpdateText(text);
    }
    // The text is moved into the feed, so this has to stay after the line object has used it.
    infoFeed_.push_back({std::move(text), Now() + kInfoLife});
}

// An entry added at 10.0 s is dropped on the first frame at or after 13.0 s. Only the feed is
// pruned here, not the line objects made in AddInfo.
void GameManager::PruneInfo() {
    const double now = Now();
    std::erase_if(infoFeed_, [now](const InfoEntry& e) { return e.RemoveTimestamp <= now; });
}

void GameManager::ShowWastedUi() {
    if (GameObject* ui = WastedUi.Get()) ui->SetActive(true);
    const GameMode* mode = ActiveMode.Get();
    // Only modes marked offline are slowed, since the time scale affects this client's clock alone
    // and would put it behind the others in an online match.
    if (mode && mode->OfflineMode) Context().Time().SetTimeScale(kWastedTimeScale);
}

void GameManager::DeactivateEffects() {
    for (const Ref<GameObject>& effect : Effects) {
        if (GameObject* object = effect.Get()) object->SetActive(false);
    }
}

void GameManager::SetEffect(Effect /*Which*/, bool /*Deactive*/, GameObject* /*WhichVeh*/) {}

bool GameManager::CheckIsVisible(GameObject& /*Which*/) const {
    // Without a camera nothing is visible; the renderer answers this once it exists.
    return false;
}

// Positive once the object's up direction points below the horizon. Upright gives -1, lying
// exactly on its side gives 0 and counts as not upside down, and resting on the roof gives 1.
bool GameManager::IsUpsideDown(const Transform& Which) {
    return Vector3::Dot(Which.Up(), Vector3::Down()) > 0.0f;
}

void GameManager::Emote(int Which) {
    if (Player* local = LocalCharacter()) local->Emote(Which);
}

void GameManager::TogglePhone() {
    if (Player* local = LocalCharacter()) local->TogglePhone();
}

void GameManager::TogglePhoneCall() {
    if (Player* local = LocalCharacter()) local->TogglePhoneCall();
}

// Leaves the room before loading the lobby, with the loading screen put up in between. Without a
// session nothing happens, because the load goes through it.
void GameManager::ExitGame() {
    NetworkSession* session = SessionOf(Context());
    if (!session) return;
    session->LeaveRoom();
    ShowLoadingScreen(Context());
    session->LoadLevel(kLobbyScene);
}

// ---- Room events --------------------------------------------------------------------------

void GameManager::OnPlayerLeftRoom(const Member& member) {
    ShowInfo("Left", nullptr, member.nickname);
}

// Only logs, because MembershipCheck finds the new member by itself through the changed actor
// numbers.
void GameManager::OnPlayerEnteredRoom(const Member& /*member*/) {
    Context().GetLog().Info("EnteredRoom");
}

void GameManager::OnDisconnected(DisconnectCause cause, const std::string& reason) {
    const NetworkSession* session = SessionOf(Context());
    // A disconnect this client asked for is no error, and an offline session has no connection to
    // lose, so neither raises the dialog.
    if (cause == DisconnectCause::ClientDisconnect || !session || session->OfflineMode()) return;
    const std::string server = FormatServerAddress(CurrentServerAddress(Context()));
    Context().GetLog().Error("Connection to " + server + " lost (" +
                             std::string(DisconnectCauseName(cause)) +
                             (reason.empty() ? "" : ": " + reason) + ")");
    // The log entry above is written in any case; the dialog appears only if the scene has one.
    if (Dialog* dialog = Context().FindObjectOfType<Dialog>(true))
        dialog->ShowConnectionLost(server);
}

}  // namespace tess
