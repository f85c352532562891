/*
 * Puts an account client behind a small interface for game code. Calls are forwarded to the
 * AccountClient, and its answers come back to the nested Client, which is its listener. An answer
 * to a sign-in first completes the oldest waiting SignInRequest and then goes to the registered
 * callbacks, so a callback finds the request already filled in. The request queue is shared by
 * SignInAnonymously() and the listener methods. EarlyUpdate() drives the client with seconds
 * counted since construction.
 */
#include "platform/network/authentication_service.h"

#include <chrono>
#include <deque>

#include "platform/core/log.h"
#include "platform/net/account_client.h"
#include "platform/net/net_types.h"

namespace tess {

namespace {

// Only two codes count as a refusal: WrongCredentials gives "AuthenticationException", and a code
// outside the pair gives "RequestFailedException".
std::string ErrorTypeFor(ErrorCode code) {
    const bool refused = code == ErrorCode::WrongCredentials || code == ErrorCode::NotSignedIn;
    return refused ? "AuthenticationException" : "RequestFailedException";
}

}  // namespace

struct AuthenticationService::Client final : AccountListener {
    Client(Prefs& prefs, Log& log) : cache(prefs), account(log, cache) {
        account.SetListener(this);
    }

    template <class F>
    void Notify(F&& call) {
        // A copy: a callback may add or remove callbacks.
        const std::vector<Slot> slots = callbacks;
        for (const Slot& slot : slots) {
            // The copy still holds slots removed during this loop, so each one is looked up in the
            // live list before its pointer is used. An empty token counts as expired, so callbacks
            // registered with one are never called.
            if (slot.life.expired() || !Contains(slot.callbacks)) continue;
            call(*slot.callbacks);
        }
        std::erase_if(callbacks, [](const Slot& s) { return s.life.expired(); });
    }

    bool Contains(const AuthenticationCallbacks* target) const {
        for (const Slot& slot : callbacks)
            if (slot.callbacks == target) return true;
        return false;
    }

    // Requests are answered in the order they were made.
    std::shared_ptr<SignInRequest> TakeRequest() {
        // An answer with no request waiting is allowed; the callbacks are told all the same.
        if (requests.empty()) return nullptr;
        std::shared_ptr<SignInRequest> request = requests.front();
        requests.pop_front();
        // Set before OnSignInFailed() fills in the error, which it does before any callback runs.
        request->done = true;
        return request;
    }

    void OnSignedIn(std::string_view) override {
        TakeRequest();
        Notify([](AuthenticationCallbacks& c) { c.OnSignedIn(); });
    }
    void OnSignedOut() override {
        Notify([](AuthenticationCallbacks& c) { c.OnSignedOut(); });
    }
    void OnSignInFailed(ErrorCode code, std::string_view message) override {
        if (const std::shared_ptr<SignInRequest> request = TakeRequest()) {
            request->failed = true;
            request->errorType = ErrorTypeFor(code);
            request->message = std::string(message);
        }
        Notify([code](AuthenticationCallbacks& c) { c.OnSignInFailed(static_cast<int>(code)); });
    }
    void OnPlayerInfo(const PlayerInfo& info) override {
        // The record lives only for this call, so a callback that needs it later must copy it.
        const AccountPlayerInfo record{info.player_id, info.created_at, info.last_sign_in,
                                       info.identity_types};
        Notify([&record](AuthenticationCallbacks& c) { c.OnPlayerInfo(record); });
    }

    // The steady clock only moves forward, so a change of the system time cannot disturb the times
    // given to the account client.
    double Now() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    struct Slot {
        AuthenticationCallbacks* callbacks;
        std::weak_ptr<void> life;
    };

    // Must stay declared before `account`, which is constructed with a reference to it and
    // destroyed first.
    PrefsCredentialCache cache;
    AccountClient account;
    // Kept whole because Configure() and SetConnectTimeout() each change some fields and hand over
    // the full set; neither undoes the other.
    AccountSettings settings;
    std::vector<Slot> callbacks;
    std::deque<std::shared_ptr<SignInRequest>> requests;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

AuthenticationService::AuthenticationService(Prefs& prefs, Log& log)
    : client_(std::make_unique<Client>(prefs, log)) {}

AuthenticationService::~AuthenticationService() = default;

void AuthenticationService::Configure(std::string_view host, std::uint16_t port) {
    client_->settings.server_host = std::string(host);
    client_->settings.server_port = port;
    client_->account.Configure(client_->settings);
}

void AuthenticationService::SetConnectTimeout(double seconds) {
    client_->settings.connect_timeout_seconds = seconds;
    client_->account.Configure(client_->settings);
}

bool AuthenticationService::SessionTokenExists() const {
    return client_->account.HasCachedCredentials();
}

void AuthenticationService::AddCallbacks(AuthenticationCallbacks& callbacks,
                                         std::weak_ptr<void> life) {
    // A second registration changes nothing: the first life token stays in force until
    // RemoveCallbacks().
    if (client_->Contains(&callbacks)) return;
    client_->callbacks.push_back({&callbacks, std::move(life)});
}

void AuthenticationService::RemoveCallbacks(const AuthenticationCallbacks& callbacks) {
    std::erase_if(client_->callbacks,
                  [&](const Client::Slot& s) { return s.callbacks == &callbacks; });
}

std::shared_ptr<const SignInRequest> AuthenticationService::SignInAnonymously() {
    auto request = std::make_shared<SignInRequest>();
    // Queued before the call, so an answer given from inside it would already find this request.
    // The queue shares ownership, so the caller may drop its pointer early.
    client_->requests.push_back(request);
    client_->account.SignInAnonymously();
    return request;
}

void AuthenticationService::SignOut() {
    client_->account.SignOut();
}

void AuthenticationService::GetPlayerInfo() {
    client_->account.FetchPlayerInfo();
}

bool AuthenticationService::IsSignedIn() const {
    return client_->account.IsSignedIn();
}

const std::string& AuthenticationService::PlayerId() const {
    return client_->account.PlayerId();
}

void AuthenticationService::EarlyUpdate() {
    client_->account.Service(client_->Now());
}

}  // namespace tess
