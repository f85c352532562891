/*
 * Drives the lobby screen: mode choice, server connection, matchmaking and the load of the match
 * scene. The chosen mode lives in the preference LobbyType and is looked up anew when needed, so
 * Update can change between the offline and online frame at once. Online play runs as a chain:
 * OnlineFrame connects, OnConnectedToMaster enables Play, Play joins the lobby named after the
 * mode, OnJoinedLobby asks for a room and OnJoinedRoom leads to the scene load. Offline, Play
 * creates the room directly. A failed connection is kept in unreachable_, which OnlineFrame and
 * Play both read.
 */
#include "front_end/lobby.h"

#include <cmath>

#include "front_end/dialog.h"
#include "front_end/front_end_services.h"
#include "front_end/loading_screen.h"
#include "front_end/lobby_shop.h"
#include "front_end/mode_btn.h"
#include "front_end/notification_sound.h"
#include "front_end/region_list.h"
#include "front_end/run_server_address.h"
#include "front_end/ui_call_table.h"
#include "platform/content/content_library.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/input/input_service.h"
#include "platform/network/network_session.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace tess {

void Lobby::VisitFields(FieldVisitor& v) {
    v.Field("DebugText", DebugText);
    v.Field("PlayBtn", PlayBtn);
    v.Field("PlayerNameText", PlayerNameText);
    v.Field("ModeLib", ModeLib);
    v.Field("ModeBtnPref", ModeBtnPref);
    v.Field("ContentModeHolder", ContentModeHolder);
    v.Field("ModeText", ModeText);
    v.Field("ModeChangeBtn", ModeChangeBtn);
    v.Field("TheShop", TheShop);
    v.Field("TheSoundMan", TheSoundMan);
    v.Field("TotalMoneyText", TotalMoneyText);
    v.Field("_LoadingScreen", _LoadingScreen);
    v.Field("TheDialog", TheDialog);
}

NetworkSession* Lobby::Session() const {
    return SessionOf(Context());
}

// Null when there are no preferences or when the stored name matches no mode, so callers must
// check it.
GameMode* Lobby::ActiveMode() const {
    const Prefs* prefs = PrefsOf(Context());
    return prefs ? ModeLib.GetActiveMode(prefs->GetString("LobbyType", "")) : nullptr;
}

// ---- Start -------------------------------------------------------------------------------

void Lobby::Start() {
    if (NetworkSession* session = Session()) session->AddCallbacks(*this, LifeToken());
    if (InputService* input = Context().Service<InputService>()) {
        input->SetCursorVisible(true);
        input->SetCursorLockState(CursorLockMode::Confined);
    }
    BuildModeList();
    SelectKnownMode();
    Prefs* prefs = PrefsOf(Context());
    if (Text* name = PlayerNameText.Get())
        name->SetText(prefs ? prefs->GetString("TheName", "") : "");
    if (LobbyShop* shop = TheShop.Get()) shop->ManualStart();

    std::size_t modes = 0;
    // Empty slots do not count: three entries with one empty give 2, which still shows the change
    // button. With fewer than two there is nothing to choose, so the first mode is stored.
    for (const Ref<GameMode>& mode : ModeLib.TheGameModes) modes += mode ? 1 : 0;
    if (modes < 2) {
        if (const GameMode* first = ModeLib.FirstMode()) SelectLobby(GameModeName(first->TheMode));
    }
    if (GameObject* change = ModeChangeBtn.Get()) change->SetActive(modes >= 2);
    // On the first start the cover goes up at once; OfflineFrame then starts a game behind it, or
    // OnlineFrame takes it down.
    if (prefs && prefs->GetInt("_FirstStart", 0) == 0) {
        if (LoadingScreen* loading = _LoadingScreen.Get()) loading->SetValues(0.0f);
    }
}

void Lobby::BuildModeList() {
    Transform* holder = ContentModeHolder.Get();
    if (!holder) return;
    for (const Ref<GameMode>& ref : ModeLib.TheGameModes) {
        const GameMode* mode = ref.Get();
        if (!mode) continue;
        GameObject* entry =
            Instantiate(Context(), ModeBtnPref, holder->Position(), holder->Rotation(), holder);
        ModeBtn* button = entry ? entry->GetComponent<ModeBtn>() : nullptr;
        if (!button) continue;
        entry->GetTransform().SetLocalScale(Vector3::One());
        // Named after its mode, so that scripts and tests can tap it.
        entry->SetName(std::string(GameModeName(mode->TheMode)));
        button->TheLobby = this;
        button->Setup(GameModeName(mode->TheMode), mode->TheIcon, mode->MaxPlayers);
    }
}

// A stored mode that names no mode of the catalogue would leave the lobby with nothing to
// play, so it is replaced like an empty one.
void Lobby::SelectKnownMode() {
    const GameMode* first = ModeLib.FirstMode();
    if (!first || ActiveMode()) return;
    SelectLobby(GameModeName(first->TheMode));
}

void Lobby::SelectLobby(std::string_view Which) {
    // Only the preference changes; the next Update reads it and switches between offline and
    // online handling if needed.
    if (Prefs* prefs = PrefsOf(Context())) prefs->SetString("LobbyType", Which);
}

// ---- Frame -------------------------------------------------------------------------------

void Lobby::Update() {
    CountCoins();
    Prefs* prefs = PrefsOf(Context());
    if (!prefs) return;
    if (Text* mode = ModeText.Get()) mode->SetText(prefs->GetString("LobbyType", ""));
    // Start fills the label from the stored name; from then on the label is the source and its
    // text is written back every frame.
    if (const Text* name = PlayerNameText.Get()) prefs->SetString("TheName", name->GetText());
    const GameMode* mode = ActiveMode();
    NetworkSession* session = Session();
    if (!mode || !session) return;
    if (mode->OfflineMode) {
        OfflineFrame(*session);
    } else {
        OnlineFrame(*session);
    }
}

void Lobby::CountCoins() {
    const Prefs* prefs = PrefsOf(Context());
    const float total = prefs ? static_cast<float>(prefs->GetInt("TotalCoins", 0)) : 0.0f;
    // The shown total closes a share of the gap each frame. At 0.02 s the share is 0.1, so from 0
    // towards 1000 it shows 100, then 190. The clamp stops a frame longer than 0.2 s from
    // overshooting.
    TempTotalCoins = Lerp(TempTotalCoins, total, Clamp01(Context().Time().DeltaTime() * 5.0f));
    if (Text* money = TotalMoneyText.Get()) money->SetText(FormatN0(TempTotalCoins));
}

void Lobby::OfflineFrame(NetworkSession& session) {
    // Both calls are safe every frame: the offline room, once made, is kept.
    session.Disconnect();
    session.SetOfflineMode(true);
    SetStatus(LoadingOfflineMode ? "Loading..." : "Click to play");
    Prefs* prefs = PrefsOf(Context());
    // Play sets LoadingOfflineMode, so the button is disabled below in the same frame, and setting
    // _FirstStart afterwards keeps the automatic start to a single run.
    if (!LoadingOfflineMode && prefs && prefs->GetInt("_FirstStart", 0) == 0) {
        Play();
        prefs->SetInt("_FirstStart", 1);
    }
    SetPlayable(!LoadingOfflineMode);
}

void Lobby::OnlineFrame(NetworkSession& session) {
    session.SetOfflineMode(false);
    // The first start only goes straight into an offline game; for an online one the cover
    // shown at start would otherwise stay over the lobby for good.
    Prefs* prefs = PrefsOf(Context());
    if (prefs && prefs->GetInt("_FirstStart", 0) == 0) {
        if (LoadingScreen* loading = _LoadingScreen.Get()) loading->Object().SetActive(false);
        prefs->SetInt("_FirstStart", 1);
    }
    // Once connected, the status line and the button belong to Play and the callbacks.
    if (session.IsConnected()) return;
    if (unreachable_ && Context().Time().Time() < retryAt_) {
        // Rounded up, so 4.8 s left reads 5 and the count never shows 0 while the wait lasts.
        const int seconds = static_cast<int>(std::ceil(retryAt_ - Context().Time().Time()));
        SetStatus(unreachableWhy_ + ". Retrying in " + std::to_string(seconds) +
                  " s; Play retries now");
        SetPlayable(true);
        return;
    }
    // Reached when no failure is on record or its waiting time is over.
    SetPlayable(false);
    Connect(session);
}

void Lobby::Connect(NetworkSession& session) {
    const Prefs* prefs = PrefsOf(Context());
    if (!prefs) return;
    const std::string region = prefs->GetString("regionString", "");
    Context().GetLog().Info(region + " The Region");
    const ServerAddress server = CurrentServerAddress(Context());
    NetSettings settings;
    settings.server_host = server.host;
    settings.server_port = server.port;
    settings.region = FixedRegionFor(region);
    settings.nickname = prefs->GetString("TheName", "");
    // Members follow the master client's scene loads, late joiners included.
    settings.automatically_sync_scene = true;
    // Clearing the flag ends the waiting state, while the reason is kept until OnConnectedToMaster
    // clears it.
    unreachable_ = false;
    // After a failure the reason stays in view while the next attempt runs.
    SetStatus(unreachableWhy_.empty() ? "Connecting to " + FormatServerAddress(server) + "..."
                                      : unreachableWhy_ + ". Connecting again...");
    session.ConnectUsingSettings(settings);
}

void Lobby::SetStatus(std::string_view text) {
    if (Text* debug = DebugText.Get()) debug->SetText(std::string(text));
}

void Lobby::SetPlayable(bool playable) {
    if (Button* play = PlayBtn.Get()) play->interactable = playable;
}

// ---- Play and matchmaking ----------------------------------------------------------------

void Lobby::Play() {
    const GameMode* mode = ActiveMode();
    NetworkSession* session = Session();
    if (!mode || !session) return;
    // After a failed connection Play only reconnects and does not wait out the delay; the player
    // presses it again for a match once OnConnectedToMaster has enabled it.
    if (unreachable_ && !mode->OfflineMode) {
        SetPlayable(false);
        Connect(*session);
        return;
    }
    const std::string name(GameModeName(mode->TheMode));
    SetStatus("MatchMaking");
    Context().GetLog().Info(name);
    if (mode->OfflineMode) {
        session->CreateRoom(name);
        SetStatus("Loading");
        SetPlayable(false);
        // Stays set from here on, so OfflineFrame keeps the button disabled until the match scene
        // replaces the lobby.
        LoadingOfflineMode = true;
        return;
    }
    // The mode name is the lobby name, so players who chose different modes are not put in the
    // same one. The next step comes in OnJoinedLobby.
    session->JoinLobby(name, LobbyKind::Sql);
    SetPlayable(false);
}

void Lobby::OnConnectedToMaster() {
    const NetworkSession* session = Session();
    // Offline, OfflineFrame sets the status and the button, so this report is ignored.
    if (!session || session->OfflineMode()) return;
    unreachableWhy_.clear();
    SetStatus("Connected");
    Context().GetLog().Info("Connected");
    SetPlayable(true);
}

void Lobby::OnDisconnected(DisconnectCause cause, const std::string& reason) {
    const GameMode* mode = ActiveMode();
    // A disconnect the client asked for, such as the one in OfflineFrame, is no failure and must
    // not start the retry delay.
    if (cause == DisconnectCause::ClientDisconnect || !mode || mode->OfflineMode) return;
    const std::string server = FormatServerAddress(CurrentServerAddress(Context()));
    const bool noAnswer =
        cause == DisconnectCause::ConnectFailed || cause == DisconnectCause::ConnectionLost;
    unreachableWhy_ = noAnswer ? "Cannot reach the server at " + server
                               : "The server at " + server + " closed the connection" +
                                     (reason.empty() ? "" : ": " + reason);
    unreachable_ = true;
    // OnlineFrame counts down to this game time and then connects again by itself.
    retryAt_ = Context().Time().Time() + kRetrySeconds;
    Context().GetLog().Error(unreachableWhy_);
    SetStatus(unreachableWhy_);
    SetPlayable(true);
}

void Lobby::OnJoinedLobby() {
    SetStatus("JoinedLobby");
    Context().GetLog().Info("JoinedLobby");
    if (NetworkSession* session = Session()) session->JoinRandomOrCreateRoom(MatchFilter{});
}

// Without this the Play button would stay disabled for good after a refused lobby.
void Lobby::OnJoinLobbyFailed(ErrorCode, const std::string&) {
    SetStatus("JoinLobbyFailed");
    SetPlayable(true);
}

void Lobby::OnCreatedRoom() {
    SetStatus("RoomCreated");
}

void Lobby::OnCreateRoomFailed(ErrorCode, const std::string&) {
    SetStatus("CreateRoomFailed");
    // Play disabled the button, so a failed step on the way to a room has to enable it again.
    SetPlayable(true);
}

void Lobby::OnJoinRandomFailed(ErrorCode, const std::string&) {
    SetStatus("JoinRandomRoomFailed");
    SetPlayable(true);
}

void Lobby::OnJoinedRoom() {
    SetStatus("JoinedRoom");
    Context().GetLog().Info("JoinedRoom");
    const NetworkSession* session = Session();
    if (!session) return;
    if (session->OfflineMode()) {
        StartRoutine(LoadMatchNextFrame());
    } else if (session->IsMasterClient()) {
        LoadMatch();
    } else {
        StartRoutine(LoadMatchUnlessFollowing());
    }
}

void Lobby::LoadMatch() {
    if (NetworkSession* session = Session()) session->LoadLevel(kMatchSceneIndex);
    // Shown at 0 here; the screen's own Update then follows the progress of the load.
    if (LoadingScreen* loading = _LoadingScreen.Get()) loading->SetValues(0.0f);
}

Routine Lobby::LoadMatchNextFrame() {
    // The wait lets Play and OfflineFrame finish their work after CreateRoom first, even if the
    // join is reported from inside that call.
    co_await NextFrame();
    LoadMatch();
}

// A member that is not the master never loads the match itself: the room's scene comes
// with the join when the master is in the match already, or from the master's networked
// load a moment later when the master has just made the room. Loading it here as well would
// build the match twice (and list this member's character twice on the master). Only a
// member that becomes the master before any load came (the old master left first) loads it.
Routine Lobby::LoadMatchUnlessFollowing() {
    while (true) {
        co_await NextFrame();
        const NetworkSession* session = Session();
        // Tested before the master check, so a load already under way is not started a second
        // time; leaving the room ends the wait as well.
        if (!session || !session->InRoom() || session->IsLevelLoading()) co_return;
        if (session->IsMasterClient()) break;
    }
    LoadMatch();
}

// ---- Buttons -----------------------------------------------------------------------------

void Lobby::SetPos(std::string_view Which) {
    // The position is stored before the shop is asked to show it, so it is recorded even without a
    // shop.
    ActivePos = std::string(Which);
    if (LobbyShop* shop = TheShop.Get()) shop->ShowView(ActivePos);
}

void Lobby::PlaySound(std::string_view Which) {
    if (NotificationSound* sounds = TheSoundMan.Get()) sounds->PlaySound(Which);
}

bool Lobby::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    static constexpr UiCallEntry<Lobby> kCalls[] = {{"Play", &Lobby::Play},
                                                    {"SetPos", &Lobby::SetPos},
                                                    {"PlaySound", &Lobby::PlaySound},
                                                    {"SelectLobby", &Lobby::SelectLobby}};
    return RunUiCall<Lobby>(*this, kCalls, method, argument);
}

}  // namespace tess
