#include "server/account_service.h"

#include <type_traits>

#include "platform/core/log.h"

namespace tess::server {

void AccountService::Unavailable(PeerSession& s, const std::string& what) {
    outbox_.Send(
        s, net::RequestFailed{static_cast<std::uint8_t>(RequestOperation::Account),
                              static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable), what});
}

Verdict AccountService::Handle(PeerSession& s, const net::ToServerMessage& message,
                               std::int64_t unix_now) {
    return std::visit(
        [&](const auto& m) -> Verdict {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, net::GuestCreate>) {
                return OnCreate(s, unix_now);
            } else if constexpr (std::is_same_v<M, net::GuestSignIn>) {
                return OnSignIn(s, m, unix_now);
            } else if constexpr (std::is_same_v<M, net::AccountSignOut>) {
                OnSignOut(s);
            } else if constexpr (std::is_same_v<M, net::PlayerInfoRequest>) {
                OnInfo(s);
            }
            return std::nullopt;
        },
        message);
}

Verdict AccountService::OnCreate(PeerSession& s, std::int64_t unix_now) {
    if (++s.guest_creations > limits_.max_guest_creations_per_connection) {
        return DropRequest{ErrorCode::RateExceeded, "too many guest accounts from one connection"};
    }
    if (store_ == nullptr) {
        Unavailable(s, "accounts are not available on this server");
        return std::nullopt;
    }
    const auto guest = store_->CreateGuest(unix_now);
    if (!guest) {
        log_.Error("guest account creation failed for " + s.Describe());
        Unavailable(s, "the account could not be created");
        return std::nullopt;
    }
    ++guests_created_;
    log_.Info("guest " + guest->player_id + " created for " + s.Describe());
    outbox_.Send(s, net::GuestCreated{guest->player_id, guest->secret});
    return std::nullopt;
}

Verdict AccountService::OnSignIn(PeerSession& s, const net::GuestSignIn& m, std::int64_t unix_now) {
    if (++s.sign_ins > limits_.max_sign_ins_per_connection) {
        return DropRequest{ErrorCode::RateExceeded,
                           "too many sign-in attempts from one connection"};
    }
    if (store_ == nullptr) {
        outbox_.Send(s,
                     net::SignInFailed{static_cast<std::uint16_t>(ErrorCode::AccountsUnavailable),
                                       "accounts are not available on this server"});
        return std::nullopt;
    }
    if (!store_->Verify(m.player_id, m.secret, unix_now)) {
        ++failed_sign_ins_;
        // The id is logged to trace abuse; the secret never is.
        log_.Info("refused sign-in of " + m.player_id + " from " + s.Describe() +
                  ": wrong credentials");
        outbox_.Send(s, net::SignInFailed{static_cast<std::uint16_t>(ErrorCode::WrongCredentials),
                                          "unknown player id or wrong secret"});
        return std::nullopt;
    }
    ++sign_ins_;
    s.account_id = m.player_id;
    log_.Info("signed in " + m.player_id + " from " + s.Describe());
    outbox_.Send(s, net::SignedIn{m.player_id});
    return std::nullopt;
}

void AccountService::OnSignOut(PeerSession& s) {
    if (!s.account_id.empty()) log_.Info("signed out " + s.account_id);
    s.account_id.clear();
    outbox_.Send(s, net::SignedOut{});
}

void AccountService::OnInfo(PeerSession& s) {
    if (s.account_id.empty() || store_ == nullptr) {
        outbox_.Send(s, net::RequestFailed{static_cast<std::uint8_t>(RequestOperation::Account),
                                           static_cast<std::uint16_t>(ErrorCode::NotSignedIn),
                                           "sign in first"});
        return;
    }
    const auto record = store_->Find(s.account_id);
    if (!record) {
        Unavailable(s, "the account is gone");
        return;
    }
    outbox_.Send(s,
                 net::PlayerInfo{record->player_id, record->created_at, record->last_sign_in, {}});
}

}  // namespace tess::server
