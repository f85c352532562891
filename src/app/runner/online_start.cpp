/*
 * Takes a run from the lobby scene into an online match, one stage at a time. Begin registers for
 * network callbacks, starts the sign-in and loads the lobby; BeforeFrame then polls the sign-in,
 * the connection and the GameManager to move stage_ forward. Errors from Begin, from the sign-in
 * and from the callbacks meet in Fail, and once it has stored a message BeforeFrame does nothing
 * more. Begin has to come first, because it sets the request that CheckSignIn reads.
 */
#include "app/runner/online_start.h"

#include "app/runner/mode_list.h"
#include "front_end/front_end_services.h"
#include "front_end/lobby.h"
#include "front_end/run_server_address.h"
#include "match/game_manager.h"
#include "platform/content/content_file.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/network/network_session.h"

namespace tess {

bool ModeIsOnline(EngineContext& context, std::string_view mode) {
    ContentLibrary* library = context.Instance<ContentLibrary>();
    const std::vector<std::string>& scenes = context.BuildScenes();
    // The size test keeps the index below inside the list. A lobby that cannot be loaded also
    // gives false, and the reason in `error` is dropped here.
    if (!library || scenes.size() <= kLobbySceneIndex) return false;
    std::string error;
    const auto lobby = library->Load(ContentKind::Scene, scenes[kLobbySceneIndex], error);
    if (!lobby) return false;
    for (const ModeEntry& entry : ModesOfScene(lobby->json)) {
        // The first record with this name decides, even if a later one has the same name and
        // another `online` value.
        if (entry.name == mode) return entry.online;
    }
    return false;
}

bool OnlineStart::Begin(EngineContext& context) {
    // Set before anything can fail, because Fail puts this address in front of its message.
    server_ = FormatServerAddress(CurrentServerAddress(context));
    AuthenticationService* auth = AuthenticationOf(context);
    NetworkSession* session = SessionOf(context);
    if (!auth || !session) {
        Fail("the game has no account or room service");
        return false;
    }
    session->AddCallbacks(*this, life_);
    const ServerAddress server = CurrentServerAddress(context);
    auth->Configure(server.host, server.port);
    // The request may still be running when the lobby loads; its result is looked at in
    // CheckSignIn.
    signIn_ = auth->SignInAnonymously();
    std::string error;
    if (!context.LoadSceneNow(context.BuildScenes()[kLobbySceneIndex], false, &error)) {
        Fail("the lobby cannot be loaded: " + error);
        return false;
    }
    return true;
}

void OnlineStart::BeforeFrame(EngineContext& context) {
    if (Failed() || stage_ == Stage::InMatch) return;
    // These are separate tests, not an else chain, so one call can pass through several stages: a
    // finished sign-in with a session already connected goes from SigningIn to Matchmaking in the
    // same frame.
    if (stage_ == Stage::SigningIn) CheckSignIn();
    if (stage_ == Stage::Connecting) PlayWhenConnected(context);
    if (stage_ == Stage::Matchmaking && GameManager::Instance(context)) stage_ = Stage::InMatch;
}

void OnlineStart::CheckSignIn() {
    if (!signIn_->done) return;
    if (signIn_->failed) {
        Fail("cannot sign in: " + signIn_->errorType + ": " + signIn_->message);
        return;
    }
    stage_ = Stage::Connecting;
}

// Play is what the lobby's button calls; the lobby enables the button once connected.
void OnlineStart::PlayWhenConnected(EngineContext& context) {
    const NetworkSession* session = SessionOf(context);
    Lobby* lobby = context.FindObjectOfType<Lobby>();
    // Leaving stage_ as it is makes the next frame try again, so a lobby or connection that comes
    // late is simply waited for.
    if (!session || !lobby || !session->IsConnectedAndReady()) return;
    lobby->Play();
    // Moving on at once keeps Play from being called again on the next frame.
    stage_ = Stage::Matchmaking;
}

void OnlineStart::OnDisconnected(DisconnectCause cause, const std::string& reason) {
    // Once the match is reached, a lost connection no longer counts as a failed start.
    if (stage_ == Stage::InMatch) return;
    Fail("the room server cannot be reached (" + std::string(DisconnectCauseName(cause)) +
         (reason.empty() ? "" : ": " + reason) + ")");
}

void OnlineStart::OnJoinLobbyFailed(ErrorCode code, const std::string& message) {
    Fail("the mode's lobby refused this game: " + std::string(ErrorCodeName(code)) + " " + message);
}

void OnlineStart::OnCreateRoomFailed(ErrorCode code, const std::string& message) {
    Fail("no room could be made: " + std::string(ErrorCodeName(code)) + " " + message);
}

void OnlineStart::OnJoinRandomFailed(ErrorCode code, const std::string& message) {
    Fail("no room could be joined: " + std::string(ErrorCodeName(code)) + " " + message);
}

void OnlineStart::Fail(const std::string& what) {
    // The first reason is kept, so a disconnect that follows a refused request does not hide the
    // refusal. The prefix also makes error_ non-empty for an empty `what`, which Failed() relies
    // on.
    if (error_.empty()) error_ = "server " + server_ + ": " + what;
}

}  // namespace tess
