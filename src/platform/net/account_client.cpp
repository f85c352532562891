/*
 * Runs guest account requests against the server one at a time. The public calls only append to a
 * queue; Service() does the work: it opens a connection when something is queued, hands received
 * messages to Handle(), then lets StartNext() send the request at the front. That request stays at
 * the front until its final reply, while awaiting_ names the reply expected next, so one sign-in
 * may take several exchanges. Being signed in as the game sees it is tracked apart from having a
 * session on the current connection, which lets the sign-in outlive a dropped connection.
 */
#include "platform/net/account_client.h"

#include <type_traits>

#include "platform/core/log.h"
#include "platform/storage/prefs.h"

namespace tess {

// An empty id or secret counts as no credentials at all, so half a stored pair is not sent to the
// server.
std::optional<GuestCredentials> PrefsCredentialCache::Load() const {
    GuestCredentials c{prefs_.GetString(kPlayerIdKey, ""), prefs_.GetString(kSecretKey, "")};
    if (c.player_id.empty() || c.secret.empty()) return std::nullopt;
    return c;
}

// Both values are set before the single commit, so the pair is committed together.
void PrefsCredentialCache::Store(const GuestCredentials& credentials) {
    prefs_.SetString(kPlayerIdKey, credentials.player_id);
    prefs_.SetString(kSecretKey, credentials.secret);
    prefs_.Commit();
}

void PrefsCredentialCache::Clear() {
    prefs_.DeleteKey(kPlayerIdKey);
    prefs_.DeleteKey(kSecretKey);
    prefs_.Commit();
}

// No further Service() call can see an orderly close through, hence CloseNow() rather than
// Close().
AccountClient::~AccountClient() {
    if (connection_) connection_->CloseNow();
}

void AccountClient::SignInAnonymously() {
    pending_.push_back(Op::SignIn);
}

void AccountClient::SignOut() {
    pending_.push_back(Op::SignOut);
}

void AccountClient::FetchPlayerInfo() {
    pending_.push_back(Op::PlayerInfo);
}

// Uses the time of the last Service() call. The connection object stays until Service() sees it in
// the Closed phase, and requests still queued at that point fail.
void AccountClient::CloseConnection() {
    if (connection_) connection_->Close(now_);
}

// Empties the queue and reports the failures in order. The queue is swapped out first, so a
// request that a listener makes from its callback lands in the fresh queue and is not failed with
// the old ones. A queued sign-out counts as done, and clearing signed_in_ makes a second one in
// the same batch silent.
void AccountClient::FailAll(ErrorCode code, const std::string& message) {
    std::deque<Op> failed;
    failed.swap(pending_);
    awaiting_ = Awaiting::Nothing;
    for (Op op : failed) {
        if (op == Op::SignIn) {
            log_.Error("Sign-in failed: " + message);
            if (listener_) listener_->OnSignInFailed(code, message);
        } else if (op == Op::SignOut && signed_in_) {
            // Nothing to end on a server that is gone.
            signed_in_ = false;
            if (listener_) listener_->OnSignedOut();
        }
    }
}

void AccountClient::Service(double now) {
    now_ = now;
    if (!pending_.empty() && !connection_) {
        net::ConnectionOptions options;
        options.host = settings_.server_host.empty() ? "127.0.0.1" : settings_.server_host;
        options.port = settings_.server_port == 0 ? kDefaultServerPort : settings_.server_port;
        options.app_version = settings_.app_version.empty() ? TESS_VERSION : settings_.app_version;
        options.connect_timeout_seconds = settings_.connect_timeout_seconds;
        std::string error;
        connection_ = net::ServerConnection::Open(options, error);
        if (!connection_) {
            // A connection that can't be opened fails the whole queue at once; the next attempt
            // comes only with a new request.
            FailAll(ErrorCode::AccountsUnavailable, error);
            return;
        }
    }
    if (!connection_) return;
    incoming_.clear();
    connection_->Pump(now, incoming_);
    // Messages are handled before the phase is checked, so replies that arrived just ahead of a
    // close still count.
    for (const net::ToClientMessage& m : incoming_) Handle(m);
    if (connection_->GetPhase() == net::ServerConnection::Phase::Closed) {
        // Reason and cause are read here because reset() destroys the connection.
        const std::string reason = connection_->Reason();
        const bool ours = connection_->Cause() == DisconnectCause::ClientDisconnect;
        connection_.reset();
        // The session ends with its connection, but signed_in_ stays: a later player info request
        // signs in again first, and a sign-out finishes locally.
        session_on_server_ = false;
        if (!pending_.empty()) {
            FailAll(ErrorCode::AccountsUnavailable, ours ? "connection closed" : reason);
        }
        return;
    }
    // Runs before Flush(), so a request started here goes out in the same call.
    if (connection_->GetPhase() == net::ServerConnection::Phase::Ready) StartNext();
    connection_->Flush();
}

void AccountClient::SendSignIn(Awaiting awaiting) {
    const auto credentials = cache_.Load();
    if (!credentials) {
        connection_->Queue(net::GuestCreate{});
        awaiting_ = Awaiting::Created;
        return;
    }
    // Queue() returning false is treated like a refusal by the server. During a Reauth the guest
    // is not replaced, since the game would find itself under another player id.
    if (!connection_->Queue(net::GuestSignIn{credentials->player_id, credentials->secret})) {
        if (awaiting != Awaiting::Reauth && ReplaceRefusedGuest()) return;
        FailAll(ErrorCode::WrongCredentials, "the cached credentials are not well-formed");
        return;
    }
    awaiting_ = awaiting;
}

bool AccountClient::ReplaceRefusedGuest() {
    // A guest whose own credentials were just refused is not replaced again: the failure
    // lies elsewhere, and a loop would only use up the server's guest limit.
    if (replacing_guest_) return false;
    replacing_guest_ = true;
    log_.Info("The cached guest credentials were refused; creating a new guest account");
    cache_.Clear();
    connection_->Queue(net::GuestCreate{});
    awaiting_ = Awaiting::Created;
    return true;
}

// Starts at most one request per call, and none while a reply is outstanding.
void AccountClient::StartNext() {
    if (awaiting_ != Awaiting::Nothing || pending_.empty()) return;
    switch (pending_.front()) {
        case Op::SignIn:
            // Each requested sign-in may replace a refused guest once.
            replacing_guest_ = false;
            SendSignIn(Awaiting::SignedIn);
            break;
        case Op::SignOut:
            // Without a session there is nothing to ask of the server, so the sign-out completes
            // locally.
            if (!session_on_server_) {
                pending_.pop_front();
                if (signed_in_) {
                    signed_in_ = false;
                    log_.Info("Signed out");
                    if (listener_) listener_->OnSignedOut();
                }
                break;
            }
            connection_->Queue(net::AccountSignOut{});
            awaiting_ = Awaiting::SignedOut;
            break;
        case Op::PlayerInfo:
            if (!signed_in_) {
                pending_.pop_front();
                log_.Info("Player information needs a sign-in first");
                break;
            }
            if (!session_on_server_) {
                // The request stays at the front while the session is renewed; StartNext() comes
                // back to it afterwards.
                SendSignIn(Awaiting::Reauth);
                break;
            }
            connection_->Queue(net::PlayerInfoRequest{});
            awaiting_ = Awaiting::Info;
            break;
    }
}

// Callers run this before telling the listener, so a callback sees the finished request gone and
// can queue another without it being popped by mistake.
void AccountClient::Complete() {
    awaiting_ = Awaiting::Nothing;
    if (!pending_.empty()) pending_.pop_front();
}

void AccountClient::Handle(const net::ToClientMessage& message) {
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, net::GuestCreated>) {
                // As in the other branches, a reply that isn't the awaited one is ignored.
                if (awaiting_ != Awaiting::Created) return;
                cache_.Store(GuestCredentials{m.player_id, m.secret});
                log_.Info("Guest account created: " + m.player_id);
                // The sign-in request is still at the front: Created gives way to SignedIn, and
                // only that reply completes it.
                SendSignIn(Awaiting::SignedIn);
            } else if constexpr (std::is_same_v<M, net::SignedIn>) {
                if (awaiting_ != Awaiting::SignedIn && awaiting_ != Awaiting::Reauth) return;
                session_on_server_ = true;
                player_id_ = m.player_id;
                if (awaiting_ == Awaiting::Reauth) {
                    // Complete() is not called, as it would pop the waiting request. For a player
                    // info request, StartNext() now finds session_on_server_ true and sends it.
                    awaiting_ = Awaiting::Nothing;  // the request it was for runs next
                    return;
                }
                signed_in_ = true;
                Complete();
                if (listener_) listener_->OnSignedIn(player_id_);
            } else if constexpr (std::is_same_v<M, net::SignInFailed>) {
                if (awaiting_ == Awaiting::Nothing) return;
                // Taken before Complete() resets awaiting_.
                const bool reauth = awaiting_ == Awaiting::Reauth;
                // Only wrong credentials mean the cached guest is gone for good; a busy or
                // limited server keeps it for the next try.
                const bool refused =
                    m.code == static_cast<std::uint16_t>(ErrorCode::WrongCredentials);
                if (awaiting_ == Awaiting::SignedIn && refused && ReplaceRefusedGuest()) return;
                Complete();
                log_.Error("Sign-in failed: " + m.message);
                // The game already believed itself signed in, so a failed renewal reaches it as a
                // sign-out, whatever the error code.
                if (reauth) {
                    signed_in_ = false;
                    if (listener_) listener_->OnSignedOut();
                } else if (listener_) {
                    listener_->OnSignInFailed(static_cast<ErrorCode>(m.code), m.message);
                }
            } else if constexpr (std::is_same_v<M, net::SignedOut>) {
                if (awaiting_ != Awaiting::SignedOut) return;
                Complete();
                session_on_server_ = false;
                signed_in_ = false;
                log_.Info("Signed out");
                if (listener_) listener_->OnSignedOut();
            } else if constexpr (std::is_same_v<M, net::PlayerInfo>) {
                if (awaiting_ != Awaiting::Info) return;
                Complete();
                tess::PlayerInfo info{m.player_id, m.created_at, m.last_sign_in, {}};
                for (const net::IdentityRecord& id : m.identities)
                    info.identity_types.push_back(id.type_id);
                if (listener_) listener_->OnPlayerInfo(info);
            } else if constexpr (std::is_same_v<M, net::RequestFailed>) {
                // Failures of other kinds of operation are not answers to this client's requests.
                if (m.operation != static_cast<std::uint8_t>(RequestOperation::Account)) return;
                if (awaiting_ == Awaiting::Nothing) return;
                // A refused guest creation or sign-in is the sign-in failing: the game must
                // hear of it, or it waits for ever.
                const bool signingIn =
                    awaiting_ == Awaiting::Created || awaiting_ == Awaiting::SignedIn;
                Complete();
                log_.Error("Account request failed: " + m.message);
                if (signingIn && listener_)
                    listener_->OnSignInFailed(static_cast<ErrorCode>(m.code), m.message);
            }
        },
        message);
}

}  // namespace tess
