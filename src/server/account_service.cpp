/*
 * Takes guest account requests into a queue, runs them against the store inside one transaction
 * and sends the answers once that transaction has ended. Handle only counts and queues;
 * ProcessPending runs the handlers, which put their answers into a second queue instead of sending
 * them. If the commit fails, answers that promised a stored change are turned into failures before
 * they leave. Without a store the same path runs, and the handlers themselves refuse whatever
 * needs one.
 */
#include "server/account_service.h"

#include <type_traits>

#include "platform/core/log.h"
#include "server/secure_random.h"

namespace tess::server {

namespace {

// Expired guests deleted per housekeeping call: a large backlog goes in steps, never in one stall.
constexpr int kExpiryBatch = 500;

}  // namespace

// The limits are kept by reference and must outlive the service. Rates given per minute and per
// hour are divided down to per second, the unit of Now().
AccountService::AccountService(AccountStore* store, Outbox& outbox, Log& log,
                               const ServerLimits& limits)
    : store_(store),
      outbox_(outbox),
      limits_(limits),
      connection_key_(SecureRandomU64()),
      log_limiter_(log, limits.account_log_lines, limits.account_log_interval_seconds),
      sign_in_failures_(limits.sign_in_failures_per_minute / 60, limits.sign_in_failure_burst,
                        static_cast<std::size_t>(limits.max_limited_addresses)),
      guest_creations_(limits.guest_creations_per_hour / 3600, limits.guest_creation_burst,
                       static_cast<std::size_t>(limits.max_limited_addresses)) {}

// Seconds since construction on the steady clock, so a change of the system time cannot disturb
// the limiters. Dates stored with accounts use the caller's unix_now instead; the two must not be
// mixed.
double AccountService::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

void AccountService::Housekeeping(std::int64_t unix_now) {
    const double now = Now();
    sign_in_failures_.Expire(now);
    guest_creations_.Expire(now);
    if (store_ != nullptr) {
        // With an expiry of 86400 seconds and unix_now at 1000000, guests created before 913600
        // are deleted.
        const auto expiry = static_cast<std::int64_t>(limits_.unused_guest_expiry_seconds);
        const int deleted = store_->DeleteUnusedGuests(unix_now - expiry, kExpiryBatch);
        if (deleted > 0) {
            log_limiter_.Info(
                "expired-guest deletions",
                "deleted " + std::to_string(deleted) + " unused guest accounts past their expiry",
                now);
        }
    }
    log_limiter_.Flush(now);
}

// Queues a general account failure. Sign-ins do not use it, since they are answered with
// SignInFailed.
void AccountService::Unavailable(PeerSession& s, const std::string& what) {
    Answer(s, net::RequestFailed{static_cast<std::uint8_t>(RequestOperation::Account),
                                 static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable), what});
}

Verdict AccountService::Handle(PeerSession& s, const net::ToServerMessage& message) {
    // The count goes up before the comparison, so with a limit of 3 the fourth request drops the
    // peer. It covers every attempt of the connection, whether or not the request later succeeds.
    if (std::holds_alternative<net::GuestCreate>(message) &&
        ++s.guest_creations > limits_.max_guest_creations_per_connection) {
        return DropRequest{ErrorCode::RateExceeded, "too many guest accounts from one connection"};
    }
    if (std::holds_alternative<net::GuestSignIn>(message) &&
        ++s.sign_ins > limits_.max_sign_ins_per_connection) {
        return DropRequest{ErrorCode::RateExceeded,
                           "too many sign-in attempts from one connection"};
    }
    // The peer id is kept rather than the session, which may be gone by the time the batch runs.
    pending_.push_back({s.peer, message});
    return std::nullopt;
}

void AccountService::ProcessPending(const FindSession& find, std::int64_t unix_now) {
    if (pending_.empty()) return;
    // Working on a swapped-out copy leaves the member queue empty, ready for the next round, on
    // every way out of this method.
    std::vector<Pending> batch;
    batch.swap(pending_);
    if (store_ != nullptr && !store_->BeginBatch()) {
        RefuseBatch(batch, find);
        return;
    }
    for (const Pending& p : batch) {
        // Handlers change the session at once, so a later request in the same batch sees the
        // sign-in or sign-out of an earlier one.
        if (PeerSession* s = find(p.peer)) Run(*s, p.message, unix_now);
    }
    // Without a store there is nothing to commit, and the handlers' refusals go out unchanged.
    const bool committed = store_ == nullptr || store_->CommitBatch();
    if (!committed) {
        log_limiter_.Error("failed account commits",
                           "account changes could not be stored; " + std::to_string(batch.size()) +
                               " requests answered with a failure",
                           Now());
    }
    std::vector<Reply> replies;
    replies.swap(replies_);
    for (Reply& reply : replies) {
        // Sessions are looked up again because the pointers of the first loop were not kept; a
        // peer that is gone gets no answer, though its stored changes stay.
        PeerSession* s = find(reply.peer);
        if (s == nullptr) continue;
        // Revoke must come before Send, which counts successes from the kind of reply it is given.
        if (!committed) Revoke(*s, reply.message);
        Send(*s, reply.message);
    }
}

// The database is locked or failing: asking it once per request would stall the server
// for each, so the whole batch is refused and nothing it asked for happens.
void AccountService::RefuseBatch(const std::vector<Pending>& batch, const FindSession& find) {
    log_limiter_.Error("unavailable account database",
                       "the account database could not start a batch; " +
                           std::to_string(batch.size()) + " requests answered as unavailable",
                       Now());
    // These answers go straight to the outbox, as no handler ran and there is no commit to wait
    // for. Session state is untouched: a connection whose sign-out was refused here is still
    // signed in.
    for (const Pending& p : batch) {
        PeerSession* s = find(p.peer);
        if (s == nullptr) continue;
        if (std::holds_alternative<net::GuestSignIn>(p.message)) {
            outbox_.Send(
                *s, net::SignInFailed{static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable),
                                      "accounts are unavailable; try again later"});
        } else {
            outbox_.Send(
                *s, net::RequestFailed{static_cast<std::uint8_t>(RequestOperation::Account),
                                       static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable),
                                       "accounts are unavailable; try again later"});
        }
    }
}

void AccountService::Run(PeerSession& s, const net::ToServerMessage& message,
                         std::int64_t unix_now) {
    // The branch is picked at compile time for each message type; a type without a branch does
    // nothing and gets no answer. A new account message needs its branch here.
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

// Rewrites only the two replies that rest on a stored change; refusals, sign-outs and player
// information pass as they are. The id and secret of a rolled-back guest must not reach the
// client, as no row exists for them.
void AccountService::Revoke(PeerSession& s, net::ToClientMessage& reply) {
    if (std::holds_alternative<net::GuestCreated>(reply)) {
        reply = net::RequestFailed{static_cast<std::uint8_t>(RequestOperation::Account),
                                   static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable),
                                   "the account could not be created"};
    } else if (std::holds_alternative<net::SignedIn>(reply)) {
        // OnSignIn had set this ahead of the commit. A connection that was signed in to another
        // account before ends up signed out as well.
        s.account_id.clear();
        reply = net::SignInFailed{static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable),
                                  "the sign-in could not be recorded"};
    }
}

// Successes are counted here rather than in the handlers, so one that Revoke has turned into a
// failure is not counted.
void AccountService::Send(PeerSession& s, const net::ToClientMessage& reply) {
    if (std::holds_alternative<net::GuestCreated>(reply)) ++guests_created_;
    if (std::holds_alternative<net::SignedIn>(reply)) ++sign_ins_;
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            // The empty alternative of the reply has nothing to send.
            if constexpr (!std::is_same_v<M, std::monostate>) outbox_.Send(s, m);
        },
        reply);
}

// Needs a store, which OnCreate checks first. True means that the refusal is already logged and
// its answer queued, so the caller must simply stop.
bool AccountService::RefuseCreate(PeerSession& s) {
    const auto refuse = [&](ErrorCode code, const char* kind, const std::string& why) {
        log_limiter_.Info(kind, "refused a guest account for " + s.Describe() + ": " + why, Now());
        Answer(s, net::RequestFailed{static_cast<std::uint8_t>(RequestOperation::Account),
                                     static_cast<std::uint16_t>(code), why});
        return true;
    };
    // The cap first: a refusal there costs the address nothing.
    if (store_->UnusedGuests() >= limits_.max_unused_guests) {
        return refuse(ErrorCode::LimitReached, "guest creations refused at the unused-guest cap",
                      "too many guest accounts are waiting for a first return; try again later");
    }
    // This uses up part of the address's allowance, even if the store then fails to create the
    // guest.
    if (!guest_creations_.Take(SourceAddress(s.address), Now())) {
        return refuse(ErrorCode::RateExceeded, "guest creations refused for their address",
                      "too many guest accounts from this address; try again later");
    }
    return false;
}

void AccountService::OnCreate(PeerSession& s, std::int64_t unix_now) {
    if (store_ == nullptr) {
        Unavailable(s, "accounts are not available on this server");
        return;
    }
    if (RefuseCreate(s)) return;
    // The connection's tag is stored as the creator, so that a later sign-in can tell a return
    // from the same visit.
    const auto guest = store_->CreateGuest(unix_now, ConnectionTag(s));
    if (!guest) {
        log_limiter_.Error("failed guest creations",
                           "guest account creation failed for " + s.Describe(), Now());
        Unavailable(s, "the account could not be created");
        return;
    }
    log_limiter_.Info("guests created",
                      "guest " + guest->player_id + " created for " + s.Describe(), Now());
    // The store keeps only a hash, so this reply is the one chance to hand over the secret.
    // Creating a guest does not sign it in; the client has to send a sign-in for that.
    Answer(s, net::GuestCreated{guest->player_id, guest->secret});
}

bool AccountService::RefuseSignIn(PeerSession& s) {
    // Only asks whether the address has allowance left; OnSignIn takes from it after wrong
    // credentials, so good sign-ins cost nothing. A refused address causes no query or hashing.
    if (sign_in_failures_.Allows(SourceAddress(s.address), Now())) return false;
    log_limiter_.Info(
        "sign-ins refused for their address",
        "refused sign-in from " + s.Describe() + ": too many failed sign-ins from this address",
        Now());
    Answer(s, net::SignInFailed{static_cast<std::uint16_t>(ErrorCode::RateExceeded),
                                "too many failed sign-ins from this address; try again later"});
    return true;
}

void AccountService::OnSignIn(PeerSession& s, const net::GuestSignIn& m, std::int64_t unix_now) {
    if (store_ == nullptr) {
        Answer(s, net::SignInFailed{static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable),
                                    "accounts are not available on this server"});
        return;
    }
    if (RefuseSignIn(s)) return;
    if (!store_->Verify(m.player_id, m.secret, unix_now, ConnectionTag(s))) {
        ++failed_sign_ins_;
        sign_in_failures_.Take(SourceAddress(s.address), Now());
        // The id is logged to trace abuse; the secret never is.
        log_limiter_.Info(
            "refused sign-ins",
            "refused sign-in of " + m.player_id + " from " + s.Describe() + ": wrong credentials",
            Now());
        // One answer covers both an unknown id and a wrong secret. An account the connection was
        // already signed in to stays signed in.
        Answer(s, net::SignInFailed{static_cast<std::uint16_t>(ErrorCode::WrongCredentials),
                                    "unknown player id or wrong secret"});
        return;
    }
    // Set ahead of the commit so that a player information request later in the same batch finds
    // it; Revoke clears it if the commit fails.
    s.account_id = m.player_id;
    log_limiter_.Info("sign-ins", "signed in " + m.player_id + " from " + s.Describe(), Now());
    Answer(s, net::SignedIn{m.player_id});
}

// Touches no stored data. A connection that is not signed in gets the same answer, only without a
// log line.
void AccountService::OnSignOut(PeerSession& s) {
    if (!s.account_id.empty()) log_limiter_.Info("sign-outs", "signed out " + s.account_id, Now());
    s.account_id.clear();
    Answer(s, net::SignedOut{});
}

void AccountService::OnInfo(PeerSession& s) {
    if (s.account_id.empty() || store_ == nullptr) {
        Answer(s, net::RequestFailed{static_cast<std::uint8_t>(RequestOperation::Account),
                                     static_cast<std::uint16_t>(ErrorCode::NotSignedIn),
                                     "sign in first"});
        return;
    }
    const auto record = store_->Find(s.account_id);
    // A signed-in guest can lose its row: signing in only on the connection that created it leaves
    // it unused, and housekeeping deletes unused guests by age.
    if (!record) {
        Unavailable(s, "the account is gone");
        return;
    }
    Answer(s, net::PlayerInfo{record->player_id, record->created_at, record->last_sign_in, {}});
}

}  // namespace tess::server
