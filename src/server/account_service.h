#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/net/protocol.h"
#include "server/account_store.h"
#include "server/address_limits.h"
#include "server/log_limiter.h"
#include "server/outbox.h"
#include "server/peer_session.h"
#include "server/relay.h"
#include "server/server_config.h"

namespace tess {
class Log;
}

namespace tess::server {

// Guest creation, sign-in, sign-out and player information for one
// connection at a time. Sign-in state belongs to the connection.
//
// Requests are checked against the limits when they arrive and answered, in
// order, by ProcessPending at the end of the server's poll: the writes of all
// of them are committed together first, so a burst of sign-ins costs one disk
// flush instead of one each, and no client hears of an account before it is
// stored.
//
// Failed sign-ins and guest creations are also limited per source address,
// across connections, and the account lines of the log are rate-limited.
class AccountService {
public:
    using FindSession = std::function<PeerSession*(net::PeerId)>;

    AccountService(AccountStore* store, Outbox& outbox, Log& log, const ServerLimits& limits);

    // Takes the account messages; others are ignored. A verdict drops the sender at once.
    Verdict Handle(PeerSession& s, const net::ToServerMessage& message);
    // Answers what Handle took since the last call; peers gone by now are skipped.
    void ProcessPending(const FindSession& find, std::int64_t unix_now);
    // Now and then: deletes a batch of expired unused guests, forgets addresses
    // whose limits have refilled and writes the counts of held-back log lines.
    void Housekeeping(std::int64_t unix_now);

    std::uint64_t GuestsCreated() const { return guests_created_; }
    std::uint64_t SignIns() const { return sign_ins_; }
    std::uint64_t FailedSignIns() const { return failed_sign_ins_; }

private:
    struct Pending {
        net::PeerId peer;
        net::ToServerMessage message;
    };
    struct Reply {
        net::PeerId peer;
        net::ToClientMessage message;
    };

    void Run(PeerSession& s, const net::ToServerMessage& message, std::int64_t unix_now);
    // Answers every request of `batch` with "accounts unavailable" (code 18).
    void RefuseBatch(const std::vector<Pending>& batch, const FindSession& find);
    void OnCreate(PeerSession& s, std::int64_t unix_now);
    // Answers and logs a request refused before the database is asked; false when it may go on.
    bool RefuseCreate(PeerSession& s);
    bool RefuseSignIn(PeerSession& s);
    void OnSignIn(PeerSession& s, const net::GuestSignIn& m, std::int64_t unix_now);
    void OnSignOut(PeerSession& s);
    void OnInfo(PeerSession& s);
    void Unavailable(PeerSession& s, const std::string& what);
    template <class M>
    void Answer(PeerSession& s, M message) {
        replies_.push_back({s.peer, net::ToClientMessage(std::move(message))});
    }
    // After a failed commit: what was created or signed in did not happen.
    void Revoke(PeerSession& s, net::ToClientMessage& reply);
    void Send(PeerSession& s, const net::ToClientMessage& reply);
    // Tells connections apart across restarts of the server, for "signed in again".
    std::uint64_t ConnectionTag(const PeerSession& s) const { return connection_key_ ^ s.serial; }
    double Now() const;

    AccountStore* store_;  // null: accounts are switched off
    Outbox& outbox_;
    const ServerLimits& limits_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::uint64_t connection_key_ = 0;
    LogLimiter log_limiter_;
    AddressLimits sign_in_failures_;
    AddressLimits guest_creations_;
    std::uint64_t guests_created_ = 0;
    std::uint64_t sign_ins_ = 0;
    std::uint64_t failed_sign_ins_ = 0;
    std::vector<Pending> pending_;
    std::vector<Reply> replies_;
};

}  // namespace tess::server
