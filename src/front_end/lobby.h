#pragma once

#include <string>
#include <string_view>

#include "match/game_mode.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/network/network_callbacks.h"
#include "platform/ui/ui_event.h"

namespace tess {

class Button;
class Dialog;
class GameObject;
class LoadingScreen;
class LobbyShop;
class NetworkSession;
class NotificationSound;
class Text;
class Transform;

// The lobby scene: the mode list, the name and cash, and matchmaking. It keeps the client
// connected in the chosen region for the online modes (or in offline mode for the offline
// ones) and, once in a room, starts the networked load of the match scene.
class Lobby final : public Behaviour, public NetworkCallbacks, public UiCallReceiver {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    void Play();
    void SelectLobby(std::string_view Which);
    void SetPos(std::string_view Which);
    void PlaySound(std::string_view Which);
    // The mode "LobbyType" names, or none.
    GameMode* ActiveMode() const;

    // ---- Room events ----
    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;
    void OnJoinLobbyFailed(ErrorCode code, const std::string& message) override;
    void OnCreatedRoom() override;
    void OnCreateRoomFailed(ErrorCode code, const std::string& message) override;
    void OnJoinRandomFailed(ErrorCode code, const std::string& message) override;
    void OnJoinedRoom() override;
    // A failed or lost connection of an online mode: the status says why, Play retries at
    // once and the lobby retries by itself after kRetrySeconds.
    void OnDisconnected(DisconnectCause cause, const std::string& reason) override;

    static constexpr float kRetrySeconds = 5.0f;

    Ref<Text> DebugText;
    Ref<Button> PlayBtn;
    Ref<Text> PlayerNameText;
    GameModeLib ModeLib;
    std::string ModeBtnPref = "FrontEnd/ModeBtn";
    Ref<Transform> ContentModeHolder;
    Ref<Text> ModeText;
    Ref<GameObject> ModeChangeBtn;
    Ref<LobbyShop> TheShop;
    std::string ActivePos;
    Ref<NotificationSound> TheSoundMan;
    Ref<Text> TotalMoneyText;
    float TempTotalCoins = 0.0f;
    Ref<LoadingScreen> _LoadingScreen;
    bool LoadingOfflineMode = false;
    Ref<Dialog> TheDialog;

private:
    void BuildModeList();
    void SelectKnownMode();
    void CountCoins();
    void OfflineFrame(NetworkSession& session);
    void OnlineFrame(NetworkSession& session);
    void Connect(NetworkSession& session);
    void SetStatus(std::string_view text);
    void SetPlayable(bool playable);
    void LoadMatch();
    Routine LoadMatchNextFrame();
    Routine LoadMatchUnlessFollowing();
    NetworkSession* Session() const;
    // The server failed; the next attempt is due at this game time.
    bool unreachable_ = false;
    double retryAt_ = 0.0;
    std::string unreachableWhy_;
};

}  // namespace tess
