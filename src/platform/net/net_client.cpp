/*
 * Runs the client side of a networked session: the connection state, the local room copy, and the
 * traffic between the listener and the server. Receive pumps the connection into a queue of held
 * messages and dispatches them through Handle unless the queue is paused; Transmit asks the
 * listener for stream updates and then flushes. In offline mode Send passes messages to a local
 * room instead and handles its replies before returning, so state must be set before sending.
 * Listener callbacks can call back into the client, which is why loops around them look objects up
 * again.
 */
#include "platform/net/net_client.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/core/log.h"
#include "platform/net/protocol_codec.h"

namespace tess {

namespace {

// Held messages while the queue is paused; beyond this the client gives up
// on the connection rather than grow without bound.
constexpr std::size_t kMaxHeldMessages = 100000;
// A scene load that never reports completion stops holding messages after this.
constexpr double kSceneLoadHoldLimit = 60.0;
// Stream messages are cut at about this size so they fit one datagram.
constexpr std::size_t kStreamMessageBudget = 1100;
// Seconds during which a repeated RequestOwnership for one object reports success without sending
// again.
constexpr double kOwnershipRequestRepeat = 1.0;

// Encodes into a scratch buffer that is thrown away, so that options the protocol cannot carry are
// refused before any state changes.
std::optional<net::RoomOptionsRecord> ToRecord(const RoomOptions& options) {
    net::RoomOptionsRecord record;
    record.max_players = options.max_players;
    record.is_open = options.is_open;
    record.is_visible = options.is_visible;
    for (const RoomProperty& p : options.properties) {
        record.properties.push_back({p.key, p.value});
    }
    std::vector<std::uint8_t> scratch;
    net::ByteWriter w(scratch);
    if (!net::EncodeField(w, record, net::kRecord)) return std::nullopt;
    return record;
}

std::vector<net::PropertyRecord> ToRecords(std::span<const RoomProperty> properties) {
    std::vector<net::PropertyRecord> out;
    for (const RoomProperty& p : properties) out.push_back({p.key, p.value});
    return out;
}

// A monostate value removes its key, and removing an absent key does nothing. {a: 1, b: 2} with
// the changes {a: none, c: 3} becomes {b: 2, c: 3}. Changes apply in order, so the last one for a
// key wins.
void MergeProperties(std::vector<RoomProperty>& into,
                     const std::vector<net::PropertyRecord>& changes) {
    for (const net::PropertyRecord& change : changes) {
        const auto it = std::find_if(into.begin(), into.end(),
                                     [&](const RoomProperty& p) { return p.key == change.key; });
        const bool remove = std::holds_alternative<std::monostate>(change.value);
        if (it != into.end()) {
            if (remove) {
                into.erase(it);
            } else {
                it->value = change.value;
            }
        } else if (!remove) {
            into.push_back({change.key, change.value});
        }
    }
}

}  // namespace

// This one writer is reset and reused for each view in SerializeIfDue.
NetClient::NetClient(Log& log) : log_(log), writer_(net::kStreamValues.max_count) {}

// Closes at once and makes no listener call of its own, unlike FinishDisconnect.
NetClient::~NetClient() {
    if (connection_) connection_->CloseNow();
}

// ---- connection ---------------------------------------------------------------

bool NetClient::Connect(const NetSettings& settings) {
    if (offline_mode_) {
        log_.Info("Connect ignored in offline mode");
        return false;
    }
    if (state_ != ClientState::Disconnected) return false;
    NetSettings s = settings;
    if (s.server_host.empty()) s.server_host = "127.0.0.1";
    if (s.server_port == 0) s.server_port = kDefaultServerPort;
    if (s.app_version.empty()) s.app_version = TESS_VERSION;
    if (!s.nickname.empty()) nickname_ = s.nickname;
    if (!net::CheckText(s.app_version, net::kAppVersionText) ||
        !net::CheckText(s.region, net::kRegionText) ||
        !net::CheckText(nickname_, net::kNicknameText)) {
        log_.Error("Connect: the app version, region or nickname cannot be sent");
        return false;
    }
    // Stored only after the text checks, so a refused call keeps the previous settings.
    settings_ = s;
    pause_for_scene_ = s.pause_queue_during_scene_load;
    // The setters clamp into settings_, so they must follow the assignment above. A send rate of 0
    // becomes 1, which keeps the interval divisions in Transmit and SerializeIfDue finite.
    SetSerializationRate(s.serialization_rate);
    SetSendRate(s.send_rate);

    net::ConnectionOptions options;
    options.host = s.server_host;
    options.port = s.server_port;
    options.app_version = s.app_version;
    options.nickname = nickname_;
    options.region = s.region;
    options.connect_timeout_seconds = s.connect_timeout_seconds;
    std::string error;
    connection_ = net::ServerConnection::Open(options, error);
    // Set even when Open failed, so a second Connect is refused until the failure has been
    // reported. A true result means only that the attempt began; the listener hears how it ended.
    state_ = ClientState::Connecting;
    // A failure right here is still reported through the listener, a second
    // later, so that a caller that retries every frame does not spin.
    if (!connection_) pending_failure_ = PendingFailure{-1.0, error};
    log_.Info("Connecting to " + s.server_host + ":" + std::to_string(s.server_port));
    return true;
}

// With a failure pending there is no connection to close, so the end is reported at once.
// Otherwise the room is emptied now, with OnDestroy for each object but no OnLeftRoom, and
// OnDisconnected follows from Receive once the connection reaches the Closed phase.
void NetClient::Disconnect() {
    if (offline_mode_) return;
    if (pending_failure_) {
        pending_failure_.reset();
        FinishDisconnect(DisconnectCause::ClientDisconnect, "disconnected");
        return;
    }
    if (!connection_ || state_ == ClientState::Disconnecting) return;
    CleanUpRoom(false);
    connection_->Close(now_);
    state_ = ClientState::Disconnecting;
}

// Going offline ends a live or failed connection with OnDisconnected, then reports OnConnected
// within the same call. Going back online empties the offline room with OnLeftRoom and sends no
// OnDisconnected.
void NetClient::SetOfflineMode(bool offline) {
    if (offline == offline_mode_) return;
    if (offline) {
        if (connection_ || pending_failure_) {
            if (connection_) connection_->CloseNow();
            pending_failure_.reset();
            FinishDisconnect(DisconnectCause::ClientDisconnect, "switched to offline mode");
        }
        offline_mode_ = true;
        offline_ = std::make_unique<net::OfflineRoom>(nickname_);
        state_ = ClientState::Connected;
        server_region_.clear();
        log_.Info("Offline mode");
        if (listener_) listener_->OnConnected();
        return;
    }
    CleanUpRoom(true);
    offline_.reset();
    offline_mode_ = false;
    in_lobby_ = false;
    pending_leave_acks_ = 0;
    // Comes after CleanUpRoom, which can set the state to Connected.
    state_ = ClientState::Disconnected;
}

// Connecting and Disconnecting count as connected here; IsConnectedAndReady leaves them out.
bool NetClient::IsConnected() const {
    return offline_mode_ || state_ != ClientState::Disconnected;
}

bool NetClient::IsConnectedAndReady() const {
    return offline_mode_ || state_ == ClientState::Connected ||
           state_ == ClientState::JoiningRoom || state_ == ClientState::InRoom;
}

// Adds the figures of the ending connection to the running totals, so they survive a reconnect. It
// must run exactly once per connection and before the connection is released, or the counts are
// doubled or lost.
void NetClient::AbsorbConnectionStats() {
    if (!connection_) return;
    const net::TransportStats t = connection_->Stats();
    stats_.messages_sent += connection_->MessagesSent();
    stats_.messages_received += connection_->MessagesReceived();
    stats_.bytes_sent += t.bytes_sent;
    stats_.bytes_received += t.bytes_received;
    stats_.datagrams_sent += t.datagrams_sent;
    stats_.datagrams_received += t.datagrams_received;
}

// Takes the reason by value, because the connection it may come from is destroyed inside. Also
// used when no connection was ever opened.
void NetClient::FinishDisconnect(DisconnectCause cause, std::string reason) {
    AbsorbConnectionStats();
    connection_.reset();
    held_.clear();
    pending_leave_acks_ = 0;
    ownership_requests_.clear();
    CleanUpRoom(false);
    in_lobby_ = false;
    // Set before OnDisconnected, so that the listener can call Connect from inside that callback.
    state_ = ClientState::Disconnected;
    log_.Info("Disconnected (" + std::string(DisconnectCauseName(cause)) +
              (reason.empty() ? std::string(")") : "): " + reason));
    if (listener_) listener_->OnDisconnected(cause, reason);
}

// Receives first, so the stream updates written by Transmit follow the newest ownership.
void NetClient::Service(double now) {
    Receive(now);
    Transmit(now);
}

void NetClient::Receive(double now) {
    now_ = now;
    if (pending_failure_) {
        // Connect has no clock argument, so the first Receive after it starts the delay. If that
        // happens at 10.0, the failure is reported by the first call at 11.0 or later.
        if (pending_failure_->at < 0) {
            pending_failure_->at = now + 1.0;
        } else if (now >= pending_failure_->at) {
            const std::string reason = pending_failure_->reason;
            pending_failure_.reset();
            FinishDisconnect(DisconnectCause::ConnectFailed, reason);
        }
    }
    if (connection_) {
        incoming_.clear();
        connection_->Pump(now, incoming_);
        // Deliver only queues, so the batch is complete before a handler runs. If the queue
        // overflows midway, the connection is gone and Deliver drops the rest.
        for (net::ToClientMessage& m : incoming_) Deliver(std::move(m));
        incoming_.clear();
        if (connection_ && connection_->GetPhase() == net::ServerConnection::Phase::Closed) {
            // Hands out what arrived before the close, unless the queue is paused. A handler may
            // end the connection itself, hence the second test of connection_.
            DispatchHeld();
            if (connection_) FinishDisconnect(connection_->Cause(), connection_->Reason());
        }
    }
    // Only the loading flag is lifted here; the DispatchHeld below can then work through the
    // backlog in this same call.
    if (scene_loading_ && now - scene_load_started_ > kSceneLoadHoldLimit) {
        log_.Error("Scene load never reported completion; resuming the message queue");
        scene_loading_ = false;
        scene_progress_ = 1.0f;
    }
    DispatchHeld();
}

void NetClient::Transmit(double now) {
    now_ = now;
    // Runs before the flush, so that fresh updates leave with it when both are due.
    if (InRoom() && connection_) SerializeIfDue();
    if (connection_ && now >= next_flush_) {
        connection_->Flush();
        const double interval = 1.0 / settings_.send_rate;
        // Keeps a steady beat but skips missed ones. At 20 per second with a flush due at 2.00, a
        // call at 2.01 sets the next to 2.05, while a call at 2.30 sets 2.35 instead of catching
        // up in a burst.
        next_flush_ = now - next_flush_ > interval ? now + interval : next_flush_ + interval;
    }
}

// ---- message plumbing ---------------------------------------------------------

template <class M>
void NetClient::Send(const M& message) {
    // Replies are handled before this returns, so a caller that sets its state after Send would
    // overwrite what a reply has just set.
    if (offline_mode_) {
        HandleOffline(net::ToServerMessage(message));
        return;
    }
    // Outside the Ready phase the message is dropped without a log line or an error to the caller.
    if (!connection_ || connection_->GetPhase() != net::ServerConnection::Phase::Ready) return;
    if (!connection_->Queue(message)) {
        log_.Error("Cannot send " + std::string(net::MessageKindName(M::kKind)) +
                   ": a field is out of bounds");
    }
}

void NetClient::HandleOffline(const net::ToServerMessage& message) {
    if (!offline_) return;
    std::vector<net::ToClientMessage> replies;
    offline_->Handle(message, replies);
    // Goes straight to Handle, past held_, so a paused queue does not delay offline replies. A
    // handler may send again; each nested call has its own reply list.
    for (net::ToClientMessage& reply : replies) Handle(reply);
}

void NetClient::Deliver(net::ToClientMessage message) {
    if (!connection_) return;
    // Stream updates are dropped during a pause, not held, so they neither fill the queue nor get
    // replayed after the load.
    if (QueuePaused() && std::holds_alternative<net::StreamFrom>(message)) return;
    if (held_.size() >= kMaxHeldMessages) {
        if (connection_) connection_->CloseNow();
        FinishDisconnect(DisconnectCause::ProtocolError,
                         "too many messages held during a scene load");
        return;
    }
    held_.push_back(std::move(message));
}

void NetClient::DispatchHeld() {
    while (!held_.empty() && !QueuePaused()) {
        // Taken off the queue before it is handled, because the handler may disconnect and clear
        // held_. The pause is tested again before each message, as a handler can start a scene
        // load.
        net::ToClientMessage message = std::move(held_.front());
        held_.pop_front();
        Handle(message);
    }
}

void NetClient::Handle(net::ToClientMessage& message) {
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, net::Welcome>) {
                OnWelcome(m);
            } else if constexpr (std::is_same_v<M, net::LobbyJoined>) {
                in_lobby_ = true;
                lobby_name_ = m.name;
                log_.Info("JoinedLobby " + m.name);
                if (listener_) listener_->OnJoinedLobby();
            } else if constexpr (std::is_same_v<M, net::LobbyLeft>) {
                in_lobby_ = false;
                if (listener_) listener_->OnLeftLobby();
            } else if constexpr (std::is_same_v<M, net::RoomJoined>) {
                // A join answered after this client already left again.
                if (pending_leave_acks_ == 0) OnRoomJoined(m);
            } else if constexpr (std::is_same_v<M, net::RoomLeft>) {
                // Each LeaveRoom expects one RoomLeft. If a client leaves while its join to A is
                // unanswered and then joins B, A's RoomJoined arrives with the count at 1 and is
                // ignored, RoomLeft brings it to 0, and B's RoomJoined is accepted.
                if (pending_leave_acks_ > 0) --pending_leave_acks_;
            } else if constexpr (std::is_same_v<M, net::RequestFailed>) {
                OnRequestFailed(m);
            } else if constexpr (std::is_same_v<M, net::MemberJoined> ||
                                 std::is_same_v<M, net::MemberLeft> ||
                                 std::is_same_v<M, net::MasterChanged> ||
                                 std::is_same_v<M, net::MemberNickname> ||
                                 std::is_same_v<M, net::RoomFlags> ||
                                 std::is_same_v<M, net::RoomPropertiesChanged> ||
                                 std::is_same_v<M, net::Instantiated> ||
                                 std::is_same_v<M, net::InstantiateRefused> ||
                                 std::is_same_v<M, net::Destroyed> ||
                                 std::is_same_v<M, net::OwnerChanged> ||
                                 std::is_same_v<M, net::OwnershipRequested> ||
                                 std::is_same_v<M, net::StreamFrom> ||
                                 std::is_same_v<M, net::RpcFrom> ||
                                 std::is_same_v<M, net::SceneChanged>) {
                // Messages of a room this client has left are stale.
                if (InRoom() && pending_leave_acks_ == 0) OnRoomMessage(message);
            }
            // Account messages belong to AccountClient; Refused and Kicked
            // end the connection inside ServerConnection.
        },
        message);
}

void NetClient::OnWelcome(const net::Welcome& m) {
    server_region_ = m.region;
    // Set before OnConnected, so the listener can already ask for a lobby or a room in that
    // callback.
    state_ = ClientState::Connected;
    log_.Info("Connected (region " + m.region + ", server " + m.server_version + ")");
    if (listener_) listener_->OnConnected();
}

void NetClient::OnRoomJoined(const net::RoomJoined& m) {
    // Without a valid number the member has no view id block and could not create objects, so the
    // connection ends here.
    if (!IsValidActorNumber(m.local_actor)) {
        if (connection_) connection_->CloseNow();
        FinishDisconnect(
            DisconnectCause::ProtocolError,
            "the server gave an actor number out of range: " + std::to_string(m.local_actor));
        return;
    }
    room_.Enter(m);
    // The name the others see, as the server cleaned it.
    if (const Member* self = room_.FindMember(m.local_actor)) nickname_ = self->nickname;
    state_ = ClientState::InRoom;
    // Entering a room ends the lobby stay without an OnLeftLobby call.
    in_lobby_ = false;
    log_.Info("JoinedRoom as actor " + std::to_string(m.local_actor));
    if (listener_ && m.created) listener_->OnCreatedRoom();
    if (listener_) listener_->OnJoinedRoom();
    // The callbacks above may have left the room, so InRoom is asked again. The master is skipped
    // because it is the one that sets the scene.
    if (settings_.automatically_sync_scene && m.scene_index >= 0 && InRoom() && !room_.IsMaster()) {
        LoadSceneLocal(m.scene_index);
    }
}

void NetClient::OnRequestFailed(const net::RequestFailed& m) {
    const auto operation = static_cast<RequestOperation>(m.operation);
    const auto code = static_cast<ErrorCode>(m.code);
    // Lobby failures are reported even while a leave is unacknowledged, since the count concerns
    // room requests only.
    if (operation == RequestOperation::JoinLobby) {
        log_.Info("JoinLobby failed: " + m.message);
        if (listener_) listener_->OnJoinLobbyFailed(code, m.message);
        return;
    }
    if (operation == RequestOperation::Account) return;
    if (pending_leave_acks_ > 0) return;  // the request was abandoned by LeaveRoom
    // Back to Connected before the callback, so the listener can try another room from inside it.
    if (state_ == ClientState::JoiningRoom) state_ = ClientState::Connected;
    log_.Info("Room request failed (" + std::string(ErrorCodeName(code)) + "): " + m.message);
    if (!listener_) return;
    switch (operation) {
        case RequestOperation::CreateRoom:
            listener_->OnCreateRoomFailed(code, m.message);
            break;
        case RequestOperation::JoinRoom:
            listener_->OnJoinRoomFailed(code, m.message);
            break;
        case RequestOperation::JoinRandomRoom:
            listener_->OnJoinRandomFailed(code, m.message);
            break;
        default:
            break;
    }
}

// Relies on Handle having checked that the client is in a room with no leave outstanding.
void NetClient::OnRoomMessage(net::ToClientMessage& message) {
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, net::MemberJoined>) {
                Member member{m.member.actor, m.member.nickname, false};
                // AddMember refuses an actor already listed, so a repeated message does not
                // announce the member twice.
                if (room_.AddMember(member) && listener_) listener_->OnMemberEntered(member);
            } else if constexpr (std::is_same_v<M, net::MemberLeft>) {
                OnMemberLeft(m);
            } else if constexpr (std::is_same_v<M, net::MasterChanged>) {
                OnMasterChanged(m.actor);
            } else if constexpr (std::is_same_v<M, net::MemberNickname>) {
                // The server may have cleaned this member's own name: it is the one shown.
                if (m.actor == room_.LocalActor()) nickname_ = m.nickname;
                if (room_.SetNickname(m.actor, m.nickname) && listener_) {
                    // The lookup cannot fail here: SetNickname returned true, so the actor is
                    // listed.
                    listener_->OnMemberUpdated(*room_.FindMember(m.actor));
                }
            } else if constexpr (std::is_same_v<M, net::RoomFlags>) {
                room_.Info().is_open = m.is_open;
                room_.Info().is_visible = m.is_visible;
                room_.Info().max_players = m.max_players;
                if (listener_) listener_->OnRoomUpdated();
            } else if constexpr (std::is_same_v<M, net::RoomPropertiesChanged>) {
                // The server sends the changed keys only; RoomJoined brought the full set.
                MergeProperties(room_.Info().properties, m.changes);
                if (listener_) listener_->OnRoomUpdated();
            } else if constexpr (std::is_same_v<M, net::Instantiated>) {
                OnInstantiated(m);
            } else if constexpr (std::is_same_v<M, net::InstantiateRefused>) {
                // Instantiate has already added the object locally and announced it, so a refusal
                // has to undo both.
                if (room_.FindObject(m.view_id) != nullptr) {
                    log_.Error("The server refused object " + std::to_string(m.view_id) + ": " +
                               std::string(ErrorCodeName(static_cast<ErrorCode>(m.code))));
                    RemoveObjectLocally(m.view_id);
                }
            } else if constexpr (std::is_same_v<M, net::Destroyed>) {
                if (room_.FindObject(m.view_id) != nullptr) {
                    RemoveObjectLocally(m.view_id);
                } else if (net::SceneViewIds().Contains(m.view_id)) {
                    // The local scene has not registered this view yet. The -1 makes
                    // RegisterSceneView refuse it later and report it as destroyed.
                    room_.SetPendingSceneOwner(m.view_id, -1);
                }
            } else if constexpr (std::is_same_v<M, net::OwnerChanged>) {
                OnOwnerChanged(m);
            } else if constexpr (std::is_same_v<M, net::OwnershipRequested>) {
                const net::NetObject* object = room_.FindObject(m.view_id);
                // Only the effective owner is asked. For an object with owner field 0 that is the
                // master.
                if (object && room_.EffectiveOwner(*object) == room_.LocalActor() && listener_) {
                    listener_->OnOwnershipRequest(m.view_id, m.requester);
                }
            } else if constexpr (std::is_same_v<M, net::StreamFrom>) {
                OnStream(m);
            } else if constexpr (std::is_same_v<M, net::RpcFrom>) {
                OnRpc(m);
            } else if constexpr (std::is_same_v<M, net::SceneChanged>) {
                room_.Info().scene_index = m.build_index;
                LoadSceneLocal(m.build_index);
            }
        },
        message);
}

// Removes the member only. Objects it owned keep its number as owner until an ownership, destroy
// or scene change reaches them.
void NetClient::OnMemberLeft(const net::MemberLeft& m) {
    std::optional<Member> gone = room_.RemoveMember(m.actor);
    if (!gone) return;
    log_.Info("Left " + gone->nickname);
    if (listener_) listener_->OnMemberLeft(*gone);
}

// An unknown actor or the current master is ignored. SetMaster rewrites the owner of each object
// first, so listeners already see the new state when they are called.
void NetClient::OnMasterChanged(std::int32_t actor) {
    if (room_.FindMember(actor) == nullptr) return;
    const std::int32_t previous = room_.MasterActor();
    if (previous == actor) return;
    room_.SetMaster(actor);
    // With the master going from 1 to 2, an object with owner field 0 is reported as moving from 1
    // to 2, while one with owner field 3 is not reported. The ids are copied because callbacks may
    // remove objects.
    std::vector<std::int32_t> followed;
    for (const auto& [id, object] : room_.Objects()) {
        if (object.owner_field == 0) followed.push_back(id);
    }
    // RegisterSceneView declares views only for a master, so a new master has to declare the ones
    // it registered earlier.
    if (room_.IsMaster()) DeclareSceneViews();
    if (!listener_) return;
    for (std::int32_t id : followed) {
        if (room_.FindObject(id) != nullptr) listener_->OnOwnershipChanged(id, previous, actor);
    }
    if (InRoom()) listener_->OnMasterSwitched(actor);
}

void NetClient::OnInstantiated(const net::Instantiated& m) {
    if (m.view_ids.empty()) return;
    if (!m.room_object && !IsValidActorNumber(m.creator)) {
        log_.Error("Ignored an instantiation by an actor number out of range");
        return;
    }
    // Each id must lie in the block that matches the creator, which keeps one member's objects
    // from using ids another may still hand out.
    const net::ViewIdRange range =
        m.room_object ? net::RoomObjectViewIds() : net::ActorViewIds(m.creator);
    const bool ids_ok = std::all_of(m.view_ids.begin(), m.view_ids.end(),
                                    [&](std::int32_t id) { return range.Contains(id); });
    // Room objects must carry creator 0. This member's own objects were added by Instantiate
    // already, so a message naming it as creator is ignored too.
    if (!ids_ok || (m.room_object && m.creator != 0) || m.creator == room_.LocalActor()) {
        log_.Error("Ignored an instantiation with view ids outside its creator's block");
        return;
    }
    InstantiateInfo info;
    info.view_ids = m.view_ids;
    info.creator = m.creator;
    info.resource = m.resource;
    info.position = m.position;
    info.rotation = m.rotation;
    info.group = m.group;
    info.room_object = m.room_object;
    info.ownership = static_cast<OwnershipOption>(m.ownership);
    info.data = net::UnpackValues(m.data);
    if (!room_.AddObject(info, m.owner)) {
        log_.Error("Ignored an instantiation whose view id is taken: " +
                   std::to_string(m.view_ids.front()));
        return;
    }
    // AddObject worked on its own copy, so the resolved owner is read back. An owner of 0 in the
    // message reaches the listener as the master's number.
    info.owner = room_.FindObject(m.view_ids.front())->info.owner;
    if (listener_) listener_->OnInstantiate(info);
}

void NetClient::OnOwnerChanged(const net::OwnerChanged& m) {
    net::NetObject* object = room_.FindObject(m.view_id);
    if (object == nullptr) {
        // The owner may be announced before this member's scene has the view; it is kept until
        // RegisterSceneView collects it.
        if (net::SceneViewIds().Contains(m.view_id)) room_.SetPendingSceneOwner(m.view_id, m.owner);
        return;
    }
    // The answer has come, so a later RequestOwnership may send at once instead of waiting out the
    // repeat time.
    ownership_requests_.erase(m.view_id);
    const std::int32_t previous = room_.SetOwner(*object, m.owner);
    const std::int32_t now_owner = object->info.owner;
    // Compares effective owners, not fields: going from 0 to 2 while actor 2 is master changes
    // nothing the listener can see.
    if (previous != now_owner && listener_)
        listener_->OnOwnershipChanged(m.view_id, previous, now_owner);
}

void NetClient::OnStream(const net::StreamFrom& m) {
    // Without a connection the stamp is only scaled to seconds, so 2500 becomes 2.5.
    const double timestamp =
        connection_ ? connection_->ServerTimeOfStamp(m.server_time_ms) : m.server_time_ms / 1000.0;
    for (const net::StreamRecord& entry : m.entries) {
        // Asked for every entry, because OnSerializeRead may leave the room halfway through the
        // message.
        if (!InRoom()) return;
        if (room_.FindByView(entry.view_id) == nullptr) continue;
        ++stats_.stream_updates_received;
        StreamReader reader(entry.values);
        if (listener_) listener_->OnSerializeRead(entry.view_id, reader, m.sender, timestamp);
    }
}

void NetClient::OnRpc(const net::RpcFrom& m) {
    // A call for a view that is not here is dropped and not counted.
    if (room_.FindByView(m.view_id) == nullptr) return;
    ++stats_.rpcs_received;
    const std::vector<NetValue> args = net::UnpackValues(m.args);
    if (listener_) listener_->OnRpc(m.view_id, m.method, args, m.sender);
}

// ---- lobbies and rooms ----------------------------------------------------------

bool NetClient::CanRequestRoom() const {
    // JoiningRoom does not qualify, so only one room request can be under way at a time.
    return state_ == ClientState::Connected;
}

// Must come before Send: an offline reply can already put the client in the room, and setting
// JoiningRoom afterwards would undo that.
void NetClient::BeginJoin() {
    state_ = ClientState::JoiningRoom;
}

// True means the request was accepted for sending. in_lobby_ changes only when LobbyJoined
// arrives.
bool NetClient::JoinLobby(std::string_view name, LobbyKind kind) {
    if (state_ != ClientState::Connected) return false;
    const std::string text(name);
    if (!net::CheckText(text, net::kLobbyNameText)) return false;
    Send(net::JoinLobby{text, static_cast<std::uint8_t>(kind)});
    return true;
}

bool NetClient::LeaveLobby() {
    if (!in_lobby_ || state_ != ClientState::Connected) return false;
    Send(net::LeaveLobby{});
    return true;
}

// Shares its message with JoinOrCreateRoom, which sets the last field to true and also refuses an
// empty name outright.
bool NetClient::CreateRoom(std::string_view name, const RoomOptions& options) {
    if (!CanRequestRoom()) return false;
    const std::string text(name);
    const auto record = ToRecord(options);
    if (!record || !net::CheckText(text, net::kRoomNameText)) return false;
    BeginJoin();
    Send(net::CreateRoom{text, *record, false});
    return true;
}

bool NetClient::JoinOrCreateRoom(std::string_view name, const RoomOptions& options) {
    if (!CanRequestRoom()) return false;
    const std::string text(name);
    const auto record = ToRecord(options);
    if (!record || text.empty() || !net::CheckText(text, net::kRoomNameText)) return false;
    BeginJoin();
    Send(net::CreateRoom{text, *record, true});
    return true;
}

bool NetClient::JoinRoom(std::string_view name) {
    if (!CanRequestRoom()) return false;
    const std::string text(name);
    if (text.empty() || !net::CheckText(text, net::kRoomNameText)) return false;
    BeginJoin();
    Send(net::JoinRoom{text});
    return true;
}

bool NetClient::JoinRandomRoom(const MatchFilter& filter) {
    return JoinRandom(filter, false, {}, RoomOptions{});
}

bool NetClient::JoinRandomOrCreateRoom(const MatchFilter& filter, std::string_view room_name,
                                       const RoomOptions& options) {
    return JoinRandom(filter, true, room_name, options);
}

// Filters, names and options are checked together by a trial encoding. Every refusal comes before
// BeginJoin, so a false result leaves the state at Connected.
bool NetClient::JoinRandom(const MatchFilter& filter, bool create, std::string_view room_name,
                           const RoomOptions& options) {
    if (!CanRequestRoom()) return false;
    net::JoinRandomRoom request;
    request.expected_max_players = filter.expected_max_players;
    request.matching = static_cast<std::uint8_t>(filter.mode);
    for (const RoomFilter& f : filter.filters) {
        request.filters.push_back({f.key, static_cast<std::uint8_t>(f.op), f.value});
    }
    request.create_if_none = create;
    request.create_name = std::string(room_name);
    const auto record = ToRecord(options);
    if (!record) return false;
    request.create_options = *record;
    std::vector<std::uint8_t> scratch;
    if (!net::EncodeMessage(scratch, request)) return false;
    BeginJoin();
    Send(request);
    return true;
}

// Does not wait for the server: the room is emptied and the state is Connected at once. It also
// abandons a join that has not been answered.
bool NetClient::LeaveRoom() {
    if (state_ != ClientState::InRoom && state_ != ClientState::JoiningRoom) return false;
    // Counted before sending, because an offline RoomLeft would be handled inside Send and find
    // nothing to take off.
    ++pending_leave_acks_;
    CleanUpRoom(true);
    state_ = ClientState::Connected;
    Send(net::LeaveRoom{});
    return true;
}

// Copies the ids and resets the room before any callback, so a listener that asks about a view
// during OnDestroy finds no room. A join still in progress has no active room and triggers no
// callbacks.
void NetClient::CleanUpRoom(bool notify_left) {
    const bool was_in_room = room_.Active();
    std::vector<std::int32_t> ids = ObjectIds();
    room_.Reset();
    ownership_requests_.clear();
    if (state_ == ClientState::InRoom || state_ == ClientState::JoiningRoom) {
        state_ = ClientState::Connected;
    }
    if (!was_in_room || !listener_) return;
    for (std::int32_t id : ids) listener_->OnDestroy(id);
    if (notify_left) listener_->OnLeftRoom();
}

// Points into room_, so its contents follow later messages and are cleared when the room is left.
const RoomInfo* NetClient::CurrentRoom() const {
    return InRoom() ? &room_.Info() : nullptr;
}

// Sends all three settings together, so callers change the local copy first.
void NetClient::SendRoomFlags() {
    const RoomInfo& info = room_.Info();
    Send(net::SetRoomFlags{info.is_open, info.is_visible, info.max_players});
}

// Changes the local copy without waiting for the server. A value that is already set returns true
// and sends nothing.
bool NetClient::SetRoomOpen(bool open) {
    if (!IsMasterClient()) return false;
    if (room_.Info().is_open != open) {
        room_.Info().is_open = open;
        SendRoomFlags();
    }
    return true;
}

bool NetClient::SetRoomVisible(bool visible) {
    if (!IsMasterClient()) return false;
    if (room_.Info().is_visible != visible) {
        room_.Info().is_visible = visible;
        SendRoomFlags();
    }
    return true;
}

bool NetClient::SetMaxPlayers(std::int32_t max_players) {
    if (!IsMasterClient() || max_players < net::kMaxPlayersRange.min ||
        max_players > net::kMaxPlayersRange.max)
        return false;
    if (room_.Info().max_players != max_players) {
        room_.Info().max_players = max_players;
        SendRoomFlags();
    }
    return true;
}

bool NetClient::SetRoomProperties(std::span<const RoomProperty> properties) {
    if (!IsMasterClient()) return false;
    net::SetRoomProperties request{ToRecords(properties)};
    std::vector<std::uint8_t> scratch;
    if (!net::EncodeMessage(scratch, request)) return false;
    // Merged in a copy, because the size limit applies to the result, not the request. In a full
    // room, removing one key while adding another still fits, whereas adding one alone is refused
    // and leaves the room unchanged.
    std::vector<RoomProperty> merged = room_.Info().properties;
    MergeProperties(merged, request.properties);
    if (merged.size() > net::kPropertiesCount.max) return false;
    room_.Info().properties = std::move(merged);
    Send(request);
    return true;
}

// The local master stays as it is until MasterChanged is handled, so true means only that the
// request was valid.
bool NetClient::SetMasterClient(std::int32_t actor) {
    if (!IsMasterClient() || room_.FindMember(actor) == nullptr) return false;
    if (actor != room_.LocalActor()) Send(net::SetMaster{actor});
    return true;
}

bool NetClient::SetNickname(std::string_view nickname) {
    const std::string text(nickname);
    if (!net::CheckText(text, net::kNicknameText)) return false;
    if (text == nickname_) return true;
    nickname_ = text;
    // Shown locally at once; a later MemberNickname replaces it with the server's form of the
    // name.
    if (InRoom()) room_.SetNickname(room_.LocalActor(), text);
    if (offline_mode_ || (connection_ && state_ != ClientState::Connecting)) {
        Send(net::SetNickname{text});
    }
    return true;
}

// ---- networked objects ------------------------------------------------------------

std::optional<InstantiateInfo> NetClient::Instantiate(const InstantiateRequest& request) {
    if (!InRoom()) return std::nullopt;
    if (request.view_count < 1 || request.view_count > static_cast<int>(net::kViewIdsCount.max) ||
        !net::CheckText(request.resource, net::kResourceText) || !request.position.IsFinite() ||
        !request.rotation.IsFinite() || request.data.size() > net::kInstantiationData.max_count) {
        log_.Error("Instantiate refused: bad request for \"" + request.resource + "\"");
        return std::nullopt;
    }
    if (request.room_object && !room_.IsMaster()) {
        log_.Error("Instantiate refused: only the master client creates room objects");
        return std::nullopt;
    }
    auto data = net::PackValues(request.data);
    // Turns oversized data into the same empty result as data that cannot be packed, so one
    // refusal below covers both.
    if (data && data->bytes.size() > net::kInstantiationData.max_bytes) data.reset();
    auto ids = room_.AllocateViewIds(request.view_count, request.room_object);
    if (!data || !ids) {
        log_.Error("Instantiate refused: " +
                   std::string(!data ? "instantiation data too large" : "no free view id"));
        return std::nullopt;
    }
    InstantiateInfo info;
    info.view_ids = *ids;
    info.creator = request.room_object ? 0 : room_.LocalActor();
    info.resource = request.resource;
    info.position = request.position;
    info.rotation = request.rotation;
    info.group = request.group;
    info.room_object = request.room_object;
    info.ownership = request.ownership;
    info.data = request.data;
    // Field 0 makes a room object follow each later master, while a player object names its
    // creator.
    const std::int32_t owner_field = request.room_object ? 0 : room_.LocalActor();
    room_.AddObject(info, owner_field);
    // Right for room objects too: only the master gets this far, so the effective owner is this
    // member in both cases.
    info.owner = room_.LocalActor();
    // Sent before OnInstantiate, so that anything the listener sends about the object comes after
    // its creation. The object already exists locally; an InstantiateRefused takes it away again.
    Send(net::Instantiate{info.view_ids, info.resource, info.position, info.rotation, info.group,
                          info.room_object, static_cast<std::uint8_t>(info.ownership),
                          std::move(*data)});
    if (listener_) listener_->OnInstantiate(info);
    return info;
}

// Does nothing for an object that is already gone, so one removal leads to a single OnDestroy.
void NetClient::RemoveObjectLocally(std::int32_t object_id) {
    if (!room_.RemoveObject(object_id)) return;
    ownership_requests_.erase(object_id);
    if (listener_) listener_->OnDestroy(object_id);
}

// Any of the object's view ids removes the whole object. The master may also destroy room objects
// and scene views that another member owns.
bool NetClient::Destroy(std::int32_t view_id) {
    if (!InRoom()) return false;
    const net::NetObject* object = room_.FindByView(view_id);
    if (object == nullptr) return false;
    const bool shared = object->info.room_object || object->info.scene_view;
    const bool allowed =
        room_.EffectiveOwner(*object) == room_.LocalActor() || (shared && room_.IsMaster());
    if (!allowed) return false;
    // Copied out, because the object pointer is dead once the object is removed.
    const std::int32_t id = object->info.view_ids.front();
    Send(net::Destroy{id});
    RemoveObjectLocally(id);
    return true;
}

bool NetClient::RegisterSceneView(std::int32_t view_id, OwnershipOption ownership) {
    if (!InRoom() || !net::SceneViewIds().Contains(view_id) || room_.FindByView(view_id) != nullptr)
        return false;
    // 0 leaves the view with the master, a positive number is an owner announced earlier, and a
    // negative one marks a view destroyed before it was registered.
    const std::int32_t owner = room_.TakePendingSceneOwner(view_id);
    if (owner < 0) {
        // Destroyed on the network before this member's scene had it.
        if (listener_) listener_->OnDestroy(view_id);
        return false;
    }
    InstantiateInfo info;
    info.view_ids = {view_id};
    info.scene_view = true;
    info.ownership = ownership;
    room_.AddObject(info, owner);
    if (room_.IsMaster()) {
        Send(net::DeclareSceneView{view_id, static_cast<std::uint8_t>(ownership)});
    }
    return true;
}

// Purely local: no message is sent and OnDestroy is not called. A scene view has a single id, so
// its view id is also its object id.
bool NetClient::UnregisterSceneView(std::int32_t view_id) {
    const net::NetObject* object = room_.FindObject(view_id);
    if (object == nullptr || !object->info.scene_view) return false;
    room_.RemoveObject(view_id);
    return true;
}

void NetClient::DeclareSceneViews() {
    for (const auto& [id, object] : room_.Objects()) {
        if (object.info.scene_view) {
            Send(net::DeclareSceneView{id, static_cast<std::uint8_t>(object.info.ownership)});
        }
    }
}

std::optional<ViewInfo> NetClient::FindView(std::int32_t view_id) const {
    if (!InRoom()) return std::nullopt;
    const net::NetObject* object = room_.FindByView(view_id);
    if (object == nullptr) return std::nullopt;
    ViewInfo info;
    info.view_id = view_id;
    info.object_id = object->info.view_ids.front();
    // Computed from the owner field at the time of the call; the returned copy does not follow
    // later changes.
    info.owner = room_.EffectiveOwner(*object);
    info.creator = object->info.creator;
    info.room_object = object->info.room_object;
    info.scene_view = object->info.scene_view;
    info.is_mine = info.owner == room_.LocalActor();
    info.ownership = object->info.ownership;
    return info;
}

bool NetClient::IsMine(std::int32_t view_id) const {
    const auto info = FindView(view_id);
    return info && info->is_mine;
}

// Ascending, since the map is ordered, and a copy, so callers can remove objects while walking it.
std::vector<std::int32_t> NetClient::ObjectIds() const {
    std::vector<std::int32_t> ids;
    for (const auto& [id, object] : room_.Objects()) ids.push_back(id);
    return ids;
}

// True means that this member owns the object already or that a request is out, not that it was
// granted. OnOwnershipChanged tells when the owner really changes.
bool NetClient::RequestOwnership(std::int32_t view_id) {
    if (!InRoom()) return false;
    const net::NetObject* object = room_.FindByView(view_id);
    if (object == nullptr) return false;
    if (room_.EffectiveOwner(*object) == room_.LocalActor()) return true;
    if (object->info.ownership == OwnershipOption::Fixed) return false;
    const std::int32_t id = object->info.view_ids.front();
    const auto it = ownership_requests_.find(id);
    // After a request at 10.0, a call at 10.4 returns true without sending, and one at 11.0 sends
    // again.
    if (it != ownership_requests_.end() && now_ - it->second < kOwnershipRequestRepeat) return true;
    ownership_requests_[id] = now_;
    Send(net::RequestOwnership{id});
    return true;
}

// Changes nothing here; the owner moves when OwnerChanged is handled. The new owner must be a
// member of the room.
bool NetClient::TransferOwnership(std::int32_t view_id, std::int32_t actor) {
    if (!InRoom() || room_.FindMember(actor) == nullptr) return false;
    const net::NetObject* object = room_.FindByView(view_id);
    if (object == nullptr) return false;
    const bool shared = object->info.room_object || object->info.scene_view;
    if (room_.EffectiveOwner(*object) != room_.LocalActor() && !(shared && room_.IsMaster()))
        return false;
    Send(net::TransferOwnership{object->info.view_ids.front(), actor});
    return true;
}

// ---- RPCs and scenes -------------------------------------------------------------

bool NetClient::Rpc(std::int32_t view_id, std::string_view method, RpcTarget target,
                    std::span<const NetValue> args) {
    if (!InRoom() || room_.FindByView(view_id) == nullptr) return false;
    const std::string name(method);
    if (!net::CheckText(name, net::kMethodText) || args.size() > net::kRpcArgs.max_count) {
        log_.Error("RPC refused: bad method name or too many arguments");
        return false;
    }
    // Packed even when the call stays local, so an argument that cannot be sent fails the same way
    // for every target.
    auto packed = net::PackValues(args);
    if (!packed) {
        log_.Error("RPC " + name + " refused: an argument cannot be sent");
        return false;
    }
    // All runs here and is also sent. MasterClient runs here without being sent when this member
    // is the master, and otherwise is only sent. Other targets are sent and not run here.
    const bool run_here =
        target == RpcTarget::All || (target == RpcTarget::MasterClient && room_.IsMaster());
    const bool send = target != RpcTarget::MasterClient || !room_.IsMaster();
    if (send) {
        Send(net::Rpc{view_id, static_cast<std::uint8_t>(target), name, std::move(*packed)});
        ++stats_.rpcs_sent;
    }
    if (run_here && listener_) listener_->OnRpc(view_id, name, args, room_.LocalActor());
    return true;
}

// Only a master in a room publishes the scene to the others; anyone else just loads it locally.
void NetClient::LoadScene(int build_index) {
    if (build_index < 0 || build_index > net::kSceneRange.max) {
        log_.Error("LoadScene: no scene " + std::to_string(build_index));
        return;
    }
    if (InRoom() && room_.IsMaster()) {
        room_.Info().scene_index = build_index;
        Send(net::LoadScene{build_index});
    }
    LoadSceneLocal(build_index);
}

void NetClient::LoadSceneLocal(int build_index) {
    // Frees the old scene's view ids, so the new scene can register the same numbers. No OnDestroy
    // is sent for them.
    room_.ClearSceneViews();
    // The loading state is set before OnLoadScene, so a listener that finishes the load inside the
    // callback can report 1.0 without having it overwritten.
    scene_loading_ = true;
    scene_progress_ = 0.0f;
    scene_load_started_ = now_;
    log_.Info("LoadScene " + std::to_string(build_index));
    if (listener_) listener_->OnLoadScene(build_index);
}

void NetClient::ReportSceneLoadProgress(float progress) {
    // clamp would let a NaN through, and NaN never reaches 1.0. Larger values count as finished:
    // 1.7 becomes 1.0.
    if (!std::isfinite(progress)) return;
    scene_progress_ = std::clamp(progress, 0.0f, 1.0f);
    if (scene_progress_ >= 1.0f) scene_loading_ = false;
}

void NetClient::SerializeIfDue() {
    if (now_ < next_serialize_) return;
    const double interval = 1.0 / settings_.serialization_rate;
    // The same beat as in Transmit: at 10 per second with an update due at 5.0, a call at 5.03
    // sets 5.1 and a late one at 5.5 sets 5.6.
    next_serialize_ =
        now_ - next_serialize_ > interval ? now_ + interval : next_serialize_ + interval;
    // Tested after the schedule has moved on. Alone in the room there is nobody to receive
    // updates, so the listener is not asked to write any.
    if (room_.Members().size() < 2 || !listener_) return;

    std::vector<std::int32_t> views;
    for (const auto& [id, object] : room_.Objects()) {
        if (room_.EffectiveOwner(object) != room_.LocalActor()) continue;
        views.insert(views.end(), object.info.view_ids.begin(), object.info.view_ids.end());
    }
    net::Stream message;
    std::size_t budget = 0;
    for (std::int32_t view : views) {
        const net::NetObject* object = room_.FindByView(view);
        // The list was gathered before the callbacks, and OnSerializeWrite may leave the room,
        // destroy an object or lose ownership, so each view is checked again.
        if (!InRoom() || object == nullptr || room_.EffectiveOwner(*object) != room_.LocalActor())
            continue;
        writer_.Reset();
        listener_->OnSerializeWrite(view, writer_);
        if (writer_.Failed()) {
            // Logged at most ten times, since a view that fails would otherwise add an error on
            // every round.
            if (write_failures_logged_ < 10) {
                ++write_failures_logged_;
                log_.Error("Stream update of view " + std::to_string(view) +
                           " not sent: a value cannot be carried");
            }
            continue;
        }
        // A view that wrote nothing takes no place in the message.
        if (writer_.Count() == 0) continue;
        const std::size_t size = writer_.Values().bytes.size() + 12;
        // With 1000 already counted and 100 bytes of values, size is 112 and 1112 exceeds 1100, so
        // the current message goes first. An entry larger than the budget still goes out, alone in
        // its message, because an empty message is never cut.
        if (!message.entries.empty() && (budget + size > kStreamMessageBudget ||
                                         message.entries.size() >= net::kStreamEntriesCount.max)) {
            Send(message);
            message.entries.clear();
            budget = 0;
        }
        message.entries.push_back({view, writer_.Values()});
        budget += size;
        ++stats_.stream_updates_sent;
    }
    if (!message.entries.empty()) Send(message);
}

// ---- figures ---------------------------------------------------------------------

std::uint32_t NetClient::PingMs() const {
    return connection_ ? connection_->PingMs() : 0;
}

double NetClient::ServerTime() const {
    // Without a connection this is the time last passed to Receive or Transmit.
    return connection_ ? connection_->ServerTimeAt(now_) : now_;
}

void NetClient::SetSerializationRate(int per_second) {
    // The lower bound of 1 keeps the division in SerializeIfDue from meeting zero.
    settings_.serialization_rate = std::clamp(per_second, 1, 60);
}

void NetClient::SetSendRate(int per_second) {
    settings_.send_rate = std::clamp(per_second, 1, 120);
}

// Adds the live connection's figures to a copy, so asking repeatedly does not count them twice;
// AbsorbConnectionStats adds them to stats_ when the connection ends.
NetClientStats NetClient::Stats() {
    NetClientStats s = stats_;
    if (connection_) {
        const net::TransportStats t = connection_->Stats();
        s.messages_sent += connection_->MessagesSent();
        s.messages_received += connection_->MessagesReceived();
        s.bytes_sent += t.bytes_sent;
        s.bytes_received += t.bytes_received;
        s.datagrams_sent += t.datagrams_sent;
        s.datagrams_received += t.datagrams_received;
    }
    return s;
}

}  // namespace tess
