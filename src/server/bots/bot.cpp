#include "server/bots/bot.h"

#include "platform/core/log.h"
#include "server/bots/synthetic_character.h"

namespace tess::bots {

Bot::Bot(int index, const BotOptions& options, Log& log, double start_at)
    : index_(index),
      options_(options),
      net_(log),
      account_(log, credentials_),
      start_at_(start_at) {
    // Both clients get this object's address, so a Bot must stay where it was built; the swarm's
    // unique_ptrs keep it there while their vector grows.
    net_.SetListener(this);
    account_.SetListener(this);
    AccountSettings settings;
    settings.server_host = options_.host;
    settings.server_port = options_.port;
    account_.Configure(settings);
}

void Bot::ConnectRooms() {
    NetSettings settings;
    settings.server_host = options_.host;
    settings.server_port = options_.port;
    settings.nickname = "bot" + std::to_string(index_);
    net_.Connect(settings);
}

void Bot::Service(double now) {
    now_ = now;
    if (!started_ && now >= start_at_) {
        started_ = true;
        if (options_.use_accounts) {
            account_.SignInAnonymously();
        } else {
            ConnectRooms();
        }
    }
    account_.Service(now);
    // A due retry waits until the client is Connected. retry_at_ is cleared before the call, so a
    // new failure can set it again.
    if (retry_at_ >= 0 && now >= retry_at_ && net_.State() == ClientState::Connected &&
        !stopping_) {
        retry_at_ = -1;
        OnJoinedLobby();
    }
    if (net_.InRoom() && my_view_ != 0 && now >= next_details_) {
        // Counted from now, not from the last due time, so a long pause skips RPCs instead of
        // causing a burst of them.
        next_details_ = now + options_.details_interval;
        // The shape of a character's details RPC: name, time, model, back item, time, outfit,
        // kills.
        const NetValue args[] = {std::string("bot") + std::to_string(index_),
                                 12.5f,
                                 std::int32_t{3},
                                 std::int32_t{1},
                                 static_cast<float>(now),
                                 std::string("Hat:2,Shirt:5,Pants:1"),
                                 std::int32_t{0}};
        if (net_.Rpc(my_view_, "UpdateDetails", RpcTarget::All, args)) ++figures_.rpcs_sent;
    }
    net_.Service(now);
}

void Bot::Stop() {
    // Set first, so the disconnect isn't counted as a drop and no pending retry fires.
    stopping_ = true;
    net_.Disconnect();
    account_.CloseConnection();
}

bool Bot::Stopped() const {
    return !net_.IsConnected();
}

BotFigures Bot::Figures() {
    figures_.in_room = net_.InRoom();
    const NetClientStats s = net_.Stats();
    figures_.messages_sent = s.messages_sent;
    figures_.messages_received = s.messages_received;
    figures_.stream_updates_sent = s.stream_updates_sent;
    figures_.stream_updates_received = s.stream_updates_received;
    figures_.bytes_received = s.bytes_received;
    figures_.datagrams_received = s.datagrams_received;
    figures_.remote_characters = static_cast<int>(remote_characters_.size());
    return figures_;
}

void Bot::OnSignedIn(std::string_view) {
    figures_.signed_in = true;
    account_.CloseConnection();
    ConnectRooms();
}

void Bot::OnSignInFailed(ErrorCode, std::string_view) {
    // A refused sign-in is only noted; the bot goes on to the rooms like one that uses no
    // accounts.
    figures_.sign_in_failed = true;
    ConnectRooms();
}

void Bot::OnConnected() {
    net_.JoinLobby(options_.lobby, LobbyKind::Sql);
}

void Bot::OnDisconnected(DisconnectCause, std::string_view reason) {
    if (stopping_) return;
    figures_.dropped = true;
    figures_.drop_reason = std::string(reason);
}

void Bot::OnJoinedLobby() {
    MatchFilter filter;
    // The same size is asked for and created, because MatchesRequest() takes only rooms whose
    // maximum equals the expected one.
    filter.expected_max_players = options_.room_size;
    RoomOptions room;
    room.max_players = options_.room_size;
    net_.JoinRandomOrCreateRoom(filter, {}, room);
}

void Bot::OnJoinRandomFailed(ErrorCode, std::string_view) {
    retry_at_ = now_ + 1.0;
}

void Bot::OnJoinedRoom() {
    figures_.reached_room = true;
    figures_.room = net_.CurrentRoom()->name;
    InstantiateRequest request;
    request.resource = "PlayerPref";
    request.position = {100.0f + static_cast<float>(index_ % 50), 1.0f, 200.0f};
    // The first view id stands for the character from here on, in the details RPC and in
    // OnSerializeWrite().
    if (const auto info = net_.Instantiate(request)) my_view_ = info->view_ids.front();
    next_details_ = now_;
}

void Bot::OnInstantiate(const InstantiateInfo& info) {
    if (info.creator != net_.LocalActor()) remote_characters_[info.view_ids.front()] = info.creator;
}

void Bot::OnDestroy(std::int32_t object_id) {
    remote_characters_.erase(object_id);
}

void Bot::OnSerializeWrite(std::int32_t view_id, StreamWriter& writer) {
    if (view_id == my_view_) WriteSyntheticCharacter(writer, now_, index_);
}

void Bot::OnSerializeRead(std::int32_t, StreamReader& reader, std::int32_t, double) {
    Vector3 position;
    if (!ReadSyntheticCharacter(reader, position)) ++figures_.bad_stream_updates;
}

void Bot::OnRpc(std::int32_t, std::string_view, std::span<const NetValue>, std::int32_t sender) {
    if (sender != net_.LocalActor()) ++figures_.rpcs_received;
}

}  // namespace tess::bots
