#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_service.h"

namespace tess {

class Log;
class Prefs;

// The outcome of one sign-in call, filled in when the account server answers. A failed call
// carries an error kind name ("AuthenticationException" for refused credentials,
// "RequestFailedException" when the server cannot be asked) and the server's message.
struct SignInRequest {
    bool done = false;
    bool failed = false;
    std::string errorType;
    std::string message;
};

// What the account server reports about the signed-in player.
struct AccountPlayerInfo {
    std::string playerId;
    std::int64_t createdAt = 0;              // Unix seconds
    std::int64_t lastSignIn = 0;             // Unix seconds
    std::vector<std::string> identityTypes;  // linked identities; none for a guest
};

// Account events for game code; they run on the main thread inside the service's step.
class AuthenticationCallbacks {
public:
    virtual ~AuthenticationCallbacks() = default;
    virtual void OnSignedIn() {}
    virtual void OnSignedOut() {}
    virtual void OnSignInFailed(int /*errorCode*/) {}
    virtual void OnPlayerInfo(const AccountPlayerInfo& /*info*/) {}
};

// The account service as game code sees it: anonymous guest sign-in with the guest's
// credentials cached in the preference store, sign-out that keeps them, and the player
// information. Talks to tessmara-server on a connection of its own; the game's code never
// sees the transport. Steps in EarlyUpdate.
class AuthenticationService final : public EngineService {
public:
    AuthenticationService(Prefs& prefs, Log& log);
    ~AuthenticationService() override;
    AuthenticationService(const AuthenticationService&) = delete;
    AuthenticationService& operator=(const AuthenticationService&) = delete;

    // Where the account server is; "" and 0 mean 127.0.0.1 and the default port.
    void Configure(std::string_view host, std::uint16_t port);
    // How long a sign-in waits for an unreachable server before it fails (10 s by default).
    void SetConnectTimeout(double seconds);

    // The client has nothing to initialise beyond this object.
    std::string_view InitializationState() const { return "Initialized"; }
    // Credentials of an earlier guest are cached, so a sign-in reuses that account.
    bool SessionTokenExists() const;
    // Guests share one local profile.
    std::string_view Profile() const { return "default"; }

    // Callbacks live as long as their owner's life token; they are dropped once it expires.
    void AddCallbacks(AuthenticationCallbacks& callbacks, std::weak_ptr<void> life);
    void RemoveCallbacks(const AuthenticationCallbacks& callbacks);

    std::shared_ptr<const SignInRequest> SignInAnonymously();
    void SignOut();
    void GetPlayerInfo();
    bool IsSignedIn() const;
    const std::string& PlayerId() const;

    void EarlyUpdate() override;

private:
    struct Client;
    std::unique_ptr<Client> client_;
};

}  // namespace tess
