#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/net_types.h"
#include "platform/net/server_connection.h"

namespace tess {

class Log;
class Prefs;

struct GuestCredentials {
    std::string player_id;
    std::string secret;
};

// Where the client keeps its guest credentials between runs.
class CredentialCache {
public:
    virtual ~CredentialCache() = default;
    virtual std::optional<GuestCredentials> Load() const = 0;
    virtual void Store(const GuestCredentials& credentials) = 0;
    virtual void Clear() = 0;
};

class MemoryCredentialCache : public CredentialCache {
public:
    std::optional<GuestCredentials> Load() const override { return credentials_; }
    void Store(const GuestCredentials& credentials) override { credentials_ = credentials; }
    void Clear() override { credentials_.reset(); }

private:
    std::optional<GuestCredentials> credentials_;
};

// The credentials in the preference store, committed as soon as they change.
class PrefsCredentialCache : public CredentialCache {
public:
    static constexpr std::string_view kPlayerIdKey = "GuestPlayerId";
    static constexpr std::string_view kSecretKey = "GuestSecret";

    explicit PrefsCredentialCache(Prefs& prefs) : prefs_(prefs) {}
    std::optional<GuestCredentials> Load() const override;
    void Store(const GuestCredentials& credentials) override;
    void Clear() override;

private:
    Prefs& prefs_;
};

struct PlayerInfo {
    std::string player_id;
    std::int64_t created_at = 0;              // Unix seconds
    std::int64_t last_sign_in = 0;            // Unix seconds
    std::vector<std::string> identity_types;  // linked identities; none for a guest
};

class AccountListener {
public:
    virtual ~AccountListener() = default;
    virtual void OnSignedIn(std::string_view /*player_id*/) {}
    virtual void OnSignedOut() {}
    virtual void OnSignInFailed(ErrorCode /*code*/, std::string_view /*message*/) {}
    virtual void OnPlayerInfo(const PlayerInfo& /*info*/) {}
};

struct AccountSettings {
    std::string server_host;        // "": 127.0.0.1
    std::uint16_t server_port = 0;  // 0: kDefaultServerPort
    std::string app_version;        // "": this build's version
    double connect_timeout_seconds = 10.0;
};

// Guest accounts on tessmara-server: a new guest gets a random player id
// and secret from the server, which this client caches; later runs sign in
// with them. The secret is never logged. Driven by Service() like NetClient.
class AccountClient {
public:
    AccountClient(Log& log, CredentialCache& cache) : log_(log), cache_(cache) {}
    ~AccountClient();
    AccountClient(const AccountClient&) = delete;
    AccountClient& operator=(const AccountClient&) = delete;

    void SetListener(AccountListener* listener) { listener_ = listener; }
    void Configure(const AccountSettings& settings) { settings_ = settings; }

    bool HasCachedCredentials() const { return cache_.Load().has_value(); }
    // With cached credentials: signs in with them. Without: creates a guest,
    // caches it, then signs in.
    void SignInAnonymously();
    // Ends the session; the cached credentials stay.
    void SignOut();
    void ClearCredentials() { cache_.Clear(); }
    void FetchPlayerInfo();
    bool IsSignedIn() const { return signed_in_; }
    const std::string& PlayerId() const { return player_id_; }
    bool Busy() const { return !pending_.empty(); }

    void Service(double now);
    // Drops the connection (a later request opens a new one); the sign-in
    // state is kept and re-established with the server when needed.
    void CloseConnection();

private:
    enum class Op { SignIn, SignOut, PlayerInfo };
    enum class Awaiting { Nothing, Created, SignedIn, Reauth, SignedOut, Info };

    void StartNext();
    void SendSignIn(Awaiting awaiting);
    // Drops refused cached credentials and asks for a new guest; false once tried.
    bool ReplaceRefusedGuest();
    void Handle(const net::ToClientMessage& message);
    void Complete();
    void FailAll(ErrorCode code, const std::string& message);

    Log& log_;
    CredentialCache& cache_;
    AccountListener* listener_ = nullptr;
    AccountSettings settings_;
    std::unique_ptr<net::ServerConnection> connection_;
    std::deque<Op> pending_;
    Awaiting awaiting_ = Awaiting::Nothing;
    bool signed_in_ = false;
    bool session_on_server_ = false;
    bool replacing_guest_ = false;  // a refused guest was replaced in this sign-in
    std::string player_id_;
    std::vector<net::ToClientMessage> incoming_;
    double now_ = 0;
};

}  // namespace tess
