#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/net/client_room.h"
#include "platform/net/net_listener.h"
#include "platform/net/net_settings.h"
#include "platform/net/net_types.h"
#include "platform/net/offline_room.h"
#include "platform/net/protocol.h"
#include "platform/net/server_connection.h"

namespace tess {

class Log;

enum class ClientState {
    Disconnected,
    Connecting,
    Connected,  // to the server (or offline), in no room
    JoiningRoom,
    InRoom,
    Disconnecting,
};

struct ViewInfo {
    std::int32_t view_id = 0;
    std::int32_t object_id = 0;
    std::int32_t owner = 0;  // the actor that owns it now
    std::int32_t creator = 0;
    bool room_object = false;
    bool scene_view = false;
    bool is_mine = false;
    OwnershipOption ownership = OwnershipOption::Fixed;
};

struct NetClientStats {
    std::uint64_t messages_sent = 0;
    std::uint64_t messages_received = 0;
    std::uint64_t stream_updates_sent = 0;
    std::uint64_t stream_updates_received = 0;
    std::uint64_t rpcs_sent = 0;
    std::uint64_t rpcs_received = 0;
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_received = 0;
    std::uint64_t datagrams_sent = 0;
    std::uint64_t datagrams_received = 0;
};

// The game's handle on the room service. The game owns it, calls Service()
// once per frame on the main thread and hears back through a NetListener.
// Online it talks to tessmara-server; in offline mode the same calls run
// against an in-process room of one member with no socket at all.
class NetClient {
public:
    explicit NetClient(Log& log);
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // Not owned; null silences the client.
    void SetListener(NetListener* listener) { listener_ = listener; }

    // ---- connection --------------------------------------------------------
    // Starts connecting; false in offline mode or while a connection exists.
    bool Connect(const NetSettings& settings);
    // Ends the online connection. Safe to call every frame; does nothing
    // offline or when not connected.
    void Disconnect();
    // Safe to call every frame. Switching on ends an online connection and
    // keeps an offline room that already exists; switching off leaves it.
    void SetOfflineMode(bool offline);
    bool OfflineMode() const { return offline_mode_; }
    // True from the start of a connection attempt, and in offline mode.
    bool IsConnected() const;
    bool IsConnectedAndReady() const;
    ClientState State() const { return state_; }
    // Receive, then Transmit: for callers with one network step per frame.
    void Service(double now);
    // Delivers what arrived (the listener's callbacks run here).
    void Receive(double now);
    // Stream updates when due, and the packet flush at the send rate.
    void Transmit(double now);

    // ---- lobbies and rooms -------------------------------------------------
    bool JoinLobby(std::string_view name, LobbyKind kind = LobbyKind::Sql);
    bool LeaveLobby();
    bool InLobby() const { return in_lobby_; }
    const std::string& LobbyName() const { return lobby_name_; }
    // An empty name lets the server pick one.
    bool CreateRoom(std::string_view name, const RoomOptions& options = {});
    bool JoinRoom(std::string_view name);
    bool JoinOrCreateRoom(std::string_view name, const RoomOptions& options = {});
    bool JoinRandomRoom(const MatchFilter& filter = {});
    bool JoinRandomOrCreateRoom(const MatchFilter& filter = {}, std::string_view room_name = {},
                                const RoomOptions& options = {});
    bool LeaveRoom();
    bool InRoom() const { return state_ == ClientState::InRoom; }
    // Null outside a room.
    const RoomInfo* CurrentRoom() const;
    // Master client only; unchanged values are not sent again.
    bool SetRoomOpen(bool open);
    bool SetRoomVisible(bool visible);
    bool SetMaxPlayers(std::int32_t max_players);
    // A property with a none value is removed.
    bool SetRoomProperties(std::span<const RoomProperty> properties);

    const std::vector<Member>& Members() const { return room_.Members(); }
    const Member* FindMember(std::int32_t actor) const { return room_.FindMember(actor); }
    std::int32_t LocalActor() const { return InRoom() ? room_.LocalActor() : 0; }
    std::int32_t MasterActor() const { return InRoom() ? room_.MasterActor() : 0; }
    bool IsMasterClient() const { return InRoom() && room_.IsMaster(); }
    bool SetMasterClient(std::int32_t actor);
    // False for a name the wire cannot carry (over 64 bytes, control characters).
    bool SetNickname(std::string_view nickname);
    const std::string& Nickname() const { return nickname_; }

    // ---- networked objects -------------------------------------------------
    // Creates the object here at once (OnInstantiate) and on every member.
    // Room objects belong to the room and need the master client.
    std::optional<InstantiateInfo> Instantiate(const InstantiateRequest& request);
    // The owner (room objects: also the master client) destroys for everyone.
    bool Destroy(std::int32_t view_id);
    // A view placed in the current scene, the same id on every member
    // (1..4999). The master client tells the server its ownership option.
    bool RegisterSceneView(std::int32_t view_id, OwnershipOption ownership);
    bool UnregisterSceneView(std::int32_t view_id);
    std::optional<ViewInfo> FindView(std::int32_t view_id) const;
    bool IsMine(std::int32_t view_id) const;
    std::vector<std::int32_t> ObjectIds() const;
    // Takeover or request, as the object's option allows. Repeated calls
    // within a second send nothing more.
    bool RequestOwnership(std::int32_t view_id);
    // The owner (room objects: also the master client) hands the object on.
    bool TransferOwnership(std::int32_t view_id, std::int32_t actor);

    // ---- RPCs and scenes ---------------------------------------------------
    bool Rpc(std::int32_t view_id, std::string_view method, RpcTarget target,
             std::span<const NetValue> args = {});
    // The master client's load is followed by every member; anyone else's is
    // local. Fires OnLoadScene here.
    void LoadScene(int build_index);
    void ReportSceneLoadProgress(float progress);
    float SceneLoadProgress() const { return scene_progress_; }
    bool IsSceneLoading() const { return scene_loading_; }
    // Pausing holds incoming messages (streams are dropped) until resumed.
    void SetMessageQueueRunning(bool running) { queue_running_ = running; }

    // ---- figures -------------------------------------------------------------
    std::uint32_t PingMs() const;
    // The server's clock in seconds; the local clock offline.
    double ServerTime() const;
    const std::string& ServerRegion() const { return server_region_; }
    void SetSerializationRate(int per_second);
    void SetSendRate(int per_second);
    // Totals over every connection this client has had.
    NetClientStats Stats();
    // True while a socket exists (never in offline mode).
    bool HasSocket() const { return connection_ != nullptr; }

private:
    struct PendingFailure {
        double at = 0;
        std::string reason;
    };

    template <class M>
    void Send(const M& message);
    void HandleOffline(const net::ToServerMessage& message);
    void Deliver(net::ToClientMessage message);
    void DispatchHeld();
    bool QueuePaused() const { return !queue_running_ || (scene_loading_ && pause_for_scene_); }
    void Handle(net::ToClientMessage& message);
    void OnRoomMessage(net::ToClientMessage& message);

    void OnWelcome(const net::Welcome& m);
    void OnRoomJoined(const net::RoomJoined& m);
    void OnRequestFailed(const net::RequestFailed& m);
    void OnMemberLeft(const net::MemberLeft& m);
    void OnMasterChanged(std::int32_t actor);
    void OnInstantiated(const net::Instantiated& m);
    void OnOwnerChanged(const net::OwnerChanged& m);
    void OnStream(const net::StreamFrom& m);
    void OnRpc(const net::RpcFrom& m);

    bool CanRequestRoom() const;
    bool JoinRandom(const MatchFilter& filter, bool create, std::string_view room_name,
                    const RoomOptions& options);
    void AbsorbConnectionStats();
    void BeginJoin();
    void CleanUpRoom(bool notify_left);
    // `reason` by value: it may come from the connection this ends.
    void FinishDisconnect(DisconnectCause cause, std::string reason);
    void LoadSceneLocal(int build_index);
    void SerializeIfDue();
    void SendRoomFlags();
    void DeclareSceneViews();
    void RemoveObjectLocally(std::int32_t object_id);

    Log& log_;
    NetListener* listener_ = nullptr;
    NetSettings settings_;
    ClientState state_ = ClientState::Disconnected;
    bool offline_mode_ = false;
    std::unique_ptr<net::ServerConnection> connection_;
    std::unique_ptr<net::OfflineRoom> offline_;
    std::optional<PendingFailure> pending_failure_;
    net::ClientRoom room_;
    std::string nickname_;
    std::string server_region_;
    bool in_lobby_ = false;
    std::string lobby_name_;
    int pending_leave_acks_ = 0;
    std::deque<net::ToClientMessage> held_;
    std::vector<net::ToClientMessage> incoming_;
    bool queue_running_ = true;
    bool scene_loading_ = false;
    bool pause_for_scene_ = true;
    float scene_progress_ = 1.0f;
    double scene_load_started_ = 0;
    std::unordered_map<std::int32_t, double> ownership_requests_;
    double now_ = 0;
    double next_serialize_ = 0;
    double next_flush_ = 0;
    StreamWriter writer_;
    NetClientStats stats_;
    int write_failures_logged_ = 0;
};

}  // namespace tess
