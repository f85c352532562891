#pragma once

#include <cstdint>

#include "platform/net/protocol.h"
#include "server/account_store.h"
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
class AccountService {
public:
    AccountService(AccountStore* store, Outbox& outbox, Log& log, const ServerLimits& limits)
        : store_(store), outbox_(outbox), log_(log), limits_(limits) {}

    // Handles the account messages; others are ignored.
    Verdict Handle(PeerSession& s, const net::ToServerMessage& message, std::int64_t unix_now);

    std::uint64_t GuestsCreated() const { return guests_created_; }
    std::uint64_t SignIns() const { return sign_ins_; }
    std::uint64_t FailedSignIns() const { return failed_sign_ins_; }

private:
    Verdict OnCreate(PeerSession& s, std::int64_t unix_now);
    Verdict OnSignIn(PeerSession& s, const net::GuestSignIn& m, std::int64_t unix_now);
    void OnSignOut(PeerSession& s);
    void OnInfo(PeerSession& s);
    void Unavailable(PeerSession& s, const std::string& what);

    AccountStore* store_;  // null: accounts are switched off
    Outbox& outbox_;
    Log& log_;
    const ServerLimits& limits_;
    std::uint64_t guests_created_ = 0;
    std::uint64_t sign_ins_ = 0;
    std::uint64_t failed_sign_ins_ = 0;
};

}  // namespace tess::server
