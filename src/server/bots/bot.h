#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/net/account_client.h"
#include "platform/net/net_client.h"

namespace tess {
class Log;
}

namespace tess::bots {

struct BotOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = kDefaultServerPort;
    int room_size = 8;
    bool use_accounts = true;
    std::string lobby = "OnlineFreePlay";
    double details_interval = 1.0;  // seconds between UpdateDetails RPCs
};

struct BotFigures {
    bool signed_in = false;
    bool sign_in_failed = false;
    bool reached_room = false;
    bool in_room = false;
    bool dropped = false;
    std::string room;
    std::uint64_t messages_sent = 0;
    std::uint64_t messages_received = 0;
    std::uint64_t stream_updates_sent = 0;
    std::uint64_t stream_updates_received = 0;
    std::uint64_t bad_stream_updates = 0;
    std::uint64_t rpcs_sent = 0;
    std::uint64_t rpcs_received = 0;
    std::uint64_t bytes_received = 0;
    std::uint64_t datagrams_received = 0;
    // Characters of other actors present now, not all that were ever seen.
    int remote_characters = 0;
    std::string drop_reason;
};

// One simulated player: signs in as a guest, joins the lobby, joins or
// creates a room of `room_size`, instantiates a character and streams it at
// the default rates, with a details RPC every second.
class Bot : public NetListener, public AccountListener {
public:
    Bot(int index, const BotOptions& options, Log& log, double start_at);

    void Service(double now);
    void Stop();
    // Looks at the room connection only, not at the account one.
    bool Stopped() const;
    BotFigures Figures();

    // NetListener
    void OnConnected() override;
    void OnDisconnected(DisconnectCause cause, std::string_view reason) override;
    void OnJoinedLobby() override;
    void OnJoinedRoom() override;
    void OnJoinRandomFailed(ErrorCode code, std::string_view message) override;
    void OnInstantiate(const InstantiateInfo& info) override;
    void OnDestroy(std::int32_t object_id) override;
    void OnSerializeWrite(std::int32_t view_id, StreamWriter& writer) override;
    void OnSerializeRead(std::int32_t view_id, StreamReader& reader, std::int32_t sender,
                         double timestamp) override;
    void OnRpc(std::int32_t view_id, std::string_view method, std::span<const NetValue> args,
               std::int32_t sender) override;
    // AccountListener
    void OnSignedIn(std::string_view player_id) override;
    void OnSignInFailed(ErrorCode code, std::string_view message) override;

private:
    void ConnectRooms();

    int index_;
    BotOptions options_;
    NetClient net_;
    // Declared before account_, which is constructed with it: members are built in this order and
    // destroyed in reverse.
    MemoryCredentialCache credentials_;
    AccountClient account_;
    double start_at_;
    double now_ = 0;
    bool started_ = false;
    bool stopping_ = false;
    // Negative when no retry is pending; otherwise the Service() time at which to ask for a room
    // again.
    double retry_at_ = -1;
    double next_details_ = 0;
    // 0 until the bot has a character of its own, which also holds back the details RPC.
    std::int32_t my_view_ = 0;
    std::unordered_map<std::int32_t, std::int32_t> remote_characters_;  // object -> creator
    BotFigures figures_;
};

}  // namespace tess::bots
