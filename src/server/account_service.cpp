/*
 * Queues account requests and answers them together, with their database writes in one
 * transaction. Handle applies the per-connection limits and stores the message; ProcessPending
 * runs the queue in arrival order, where handlers change the session and leave replies in a list.
 * Replies reach the outbox only after the commit, and a failed commit first turns the ones that
 * promised a stored change into failures.
 */
#include "server/account_service.h"

#include <type_traits>

#include "platform/core/log.h"

namespace tess::server {

void AccountService::Unavailable(PeerSession& s, const std::string& what) {
    Answer(s, net::RequestFailed{static_cast<std::uint8_t>(RequestOperation::Account),
                                 static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable), what});
}

Verdict AccountService::Handle(PeerSession& s, const net::ToServerMessage& message) {
    // The counter rises only for this message type, and before the comparison: with a limit of 3,
    // the fourth request is dropped.
    if (std::holds_alternative<net::GuestCreate>(message) &&
        ++s.guest_creations > limits_.max_guest_creations_per_connection) {
        return DropRequest{ErrorCode::RateExceeded, "too many guest accounts from one connection"};
    }
    if (std::holds_alternative<net::GuestSignIn>(message) &&
        ++s.sign_ins > limits_.max_sign_ins_per_connection) {
        return DropRequest{ErrorCode::RateExceeded,
                           "too many sign-in attempts from one connection"};
    }
    // Other message types are queued too, and Run does nothing for them. Only the peer id is kept,
    // as the session may be gone when the queue runs.
    pending_.push_back({s.peer, message});
    return std::nullopt;
}

void AccountService::ProcessPending(const FindSession& find, std::int64_t unix_now) {
    if (pending_.empty()) return;
    std::vector<Pending> batch;
    batch.swap(pending_);
    // If the transaction cannot start, the requests still run; each write then commits by itself
    // and the batch counts as committed.
    const bool batched = store_ != nullptr && store_->BeginBatch();
    for (const Pending& p : batch) {
        if (PeerSession* s = find(p.peer)) Run(*s, p.message, unix_now);
    }
    const bool committed = !batched || store_->CommitBatch();
    if (!committed) {
        log_.Error("account changes could not be stored; " + std::to_string(batch.size()) +
                   " requests answered with a failure");
    }
    std::vector<Reply> replies;
    replies.swap(replies_);
    for (Reply& reply : replies) {
        PeerSession* s = find(reply.peer);
        if (s == nullptr) continue;
        // This comes before Send, which counts successes by the type of the reply.
        if (!committed) Revoke(*s, reply.message);
        Send(*s, reply.message);
    }
}

void AccountService::Run(PeerSession& s, const net::ToServerMessage& message,
                         std::int64_t unix_now) {
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, net::GuestCreate>) {
                OnCreate(s, unix_now);
            } else if constexpr (std::is_same_v<M, net::GuestSignIn>) {
                OnSignIn(s, m, unix_now);
            } else if constexpr (std::is_same_v<M, net::AccountSignOut>) {
                OnSignOut(s);
            } else if constexpr (std::is_same_v<M, net::PlayerInfoRequest>) {
                OnInfo(s);
            }
        },
        message);
}

// Only the two replies that rest on a write change; the others go out as they are. Clearing
// account_id undoes OnSignIn and leaves the connection signed out, even if it held another account
// before.
void AccountService::Revoke(PeerSession& s, net::ToClientMessage& reply) {
    if (std::holds_alternative<net::GuestCreated>(reply)) {
        reply = net::RequestFailed{static_cast<std::uint8_t>(RequestOperation::Account),
                                   static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable),
                                   "the account could not be created"};
    } else if (std::holds_alternative<net::SignedIn>(reply)) {
        s.account_id.clear();
        reply = net::SignInFailed{static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable),
                                  "the sign-in could not be recorded"};
    }
}

void AccountService::Send(PeerSession& s, const net::ToClientMessage& reply) {
    if (std::holds_alternative<net::GuestCreated>(reply)) ++guests_created_;
    if (std::holds_alternative<net::SignedIn>(reply)) ++sign_ins_;
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (!std::is_same_v<M, std::monostate>) outbox_.Send(s, m);
        },
        reply);
}

void AccountService::OnCreate(PeerSession& s, std::int64_t unix_now) {
    if (store_ == nullptr) {
        Unavailable(s, "accounts are not available on this server");
        return;
    }
    const auto guest = store_->CreateGuest(unix_now);
    if (!guest) {
        log_.Error("guest account creation failed for " + s.Describe());
        Unavailable(s, "the account could not be created");
        return;
    }
    log_.Info("guest " + guest->player_id + " created for " + s.Describe());
    // The store keeps only a hash, so this reply is where the client learns the secret. It does
    // not sign the connection in.
    Answer(s, net::GuestCreated{guest->player_id, guest->secret});
}

void AccountService::OnSignIn(PeerSession& s, const net::GuestSignIn& m, std::int64_t unix_now) {
    if (store_ == nullptr) {
        Answer(s, net::SignInFailed{static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable),
                                    "accounts are not available on this server"});
        return;
    }
    // The real time makes Verify record the sign-in too. It returns false alike for an unknown id,
    // a wrong secret or a failed query.
    if (!store_->Verify(m.player_id, m.secret, unix_now)) {
        ++failed_sign_ins_;
        // The id is logged to trace abuse; the secret never is.
        log_.Info("refused sign-in of " + m.player_id + " from " + s.Describe() +
                  ": wrong credentials");
        Answer(s, net::SignInFailed{static_cast<std::uint16_t>(ErrorCode::WrongCredentials),
                                    "unknown player id or wrong secret"});
        return;
    }
    // Set before the commit, so an information request later in the same batch finds the
    // connection signed in.
    s.account_id = m.player_id;
    log_.Info("signed in " + m.player_id + " from " + s.Describe());
    Answer(s, net::SignedIn{m.player_id});
}

// Touches only the session, so it works without a store and also when nobody is signed in.
void AccountService::OnSignOut(PeerSession& s) {
    if (!s.account_id.empty()) log_.Info("signed out " + s.account_id);
    s.account_id.clear();
    Answer(s, net::SignedOut{});
}

void AccountService::OnInfo(PeerSession& s) {
    // Without a store no sign-in succeeds, so both cases get the same answer.
    if (s.account_id.empty() || store_ == nullptr) {
        Answer(s, net::RequestFailed{static_cast<std::uint8_t>(RequestOperation::Account),
                                     static_cast<std::uint16_t>(ErrorCode::NotSignedIn),
                                     "sign in first"});
        return;
    }
    const auto record = store_->Find(s.account_id);
    if (!record) {
        Unavailable(s, "the account is gone");
        return;
    }
    Answer(s, net::PlayerInfo{record->player_id, record->created_at, record->last_sign_in, {}});
}

}  // namespace tess::server
