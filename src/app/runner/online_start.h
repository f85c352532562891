#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/network/authentication_service.h"
#include "platform/network/network_callbacks.h"

namespace tess {

class EngineContext;

// Whether the lobby's mode catalogue plays `mode` online. False for an offline mode and for
// a name the catalogue does not list (the match start reports those).
bool ModeIsOnline(EngineContext& context, std::string_view mode);

// A --mode run of an online mode, played the way a player plays it: a guest sign-in on the
// run's server, the lobby with the mode chosen, Play once the lobby is connected, and the
// room's networked load into the match. Stepped before every frame until the match is there;
// a server that cannot be reached, a refused sign-in or a failed matchmaking request ends the
// run with the reason instead of leaving it in the lobby or playing offline.
class OnlineStart final : private NetworkCallbacks {
public:
    // Loads the lobby scene and starts the sign-in; false with the reason in Error().
    bool Begin(EngineContext& context);
    void BeforeFrame(EngineContext& context);

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

private:
    enum class Stage { SigningIn, Connecting, Matchmaking, InMatch };

    void OnDisconnected(DisconnectCause cause, const std::string& reason) override;
    void OnJoinLobbyFailed(ErrorCode code, const std::string& message) override;
    void OnCreateRoomFailed(ErrorCode code, const std::string& message) override;
    void OnJoinRandomFailed(ErrorCode code, const std::string& message) override;
    void Fail(const std::string& what);
    void CheckSignIn();
    void PlayWhenConnected(EngineContext& context);

    Stage stage_ = Stage::SigningIn;
    std::string server_;
    std::string error_;
    std::shared_ptr<const SignInRequest> signIn_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace tess
