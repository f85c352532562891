#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_object.h"
#include "platform/core/engine_service.h"
#include "platform/core/math.h"
#include "platform/net/net_client.h"
#include "platform/net/net_settings.h"
#include "platform/net/net_types.h"
#include "platform/network/network_callbacks.h"
#include "platform/network/network_object_table.h"
#include "platform/network/network_view.h"

namespace tess {

class EngineContext;
class GameObject;
struct SceneOperation;

// The game's side of the room networking: connection, lobbies, rooms and members, networked
// objects with their views, streams and RPCs, and networked scene loads, on game objects.
// Online it speaks to tessmara-server through NetClient; in offline mode the same calls run
// in-process with no socket, the local member being actor 1 and the master client. It
// receives in EarlyUpdate and sends in EndOfFrame.
class NetworkSession final : public EngineService, private NetListener {
public:
    // Creates the object tree of a networked resource (the content library's Instantiate).
    using Spawner =
        std::function<GameObject*(std::string_view resource, const Vector3&, const Quaternion&)>;

    // `settings` give the rates and scene options, and the server for ConnectUsingSettings().
    explicit NetworkSession(EngineContext& context, NetSettings settings = {});
    ~NetworkSession() override;

    void SetSpawner(Spawner spawner) { spawner_ = std::move(spawner); }
    void AddCallbacks(NetworkCallbacks& callbacks, std::weak_ptr<void> life = {});
    void RemoveCallbacks(const NetworkCallbacks& callbacks);

    // ---- Connection ----
    // Takes the server address and port, app version, region, nickname and timeout from
    // `settings` (empty texts and a zero port mean the defaults, an empty nickname keeps the
    // current one); the rates and scene options stay the session's. False in offline mode,
    // while a connection exists, or for texts the wire cannot carry.
    bool ConnectUsingSettings(const NetSettings& settings);
    bool ConnectUsingSettings() { return ConnectUsingSettings(settings_); }
    // Both are safe every frame: Disconnect does nothing offline or unconnected, and
    // switching to offline while offline keeps the offline room.
    void Disconnect();
    void SetOfflineMode(bool offline);
    bool OfflineMode() const { return net_.OfflineMode(); }
    // True from the start of a connection attempt, and offline.
    bool IsConnected() const { return net_.IsConnected(); }
    // Connected and able to take lobby and room requests.
    bool IsConnectedAndReady() const { return net_.IsConnectedAndReady(); }
    ClientState State() const { return net_.State(); }
    const std::string& ServerRegion() const { return net_.ServerRegion(); }

    // ---- Lobbies ----
    bool JoinLobby(std::string_view name, LobbyKind kind = LobbyKind::Sql);
    bool LeaveLobby() { return net_.LeaveLobby(); }
    bool InLobby() const { return net_.InLobby(); }
    const std::string& LobbyName() const { return net_.LobbyName(); }

    // ---- Rooms ----
    // Answered by OnCreatedRoom/OnJoinedRoom or a failure callback; false when the request
    // cannot be made now (not connected, already in a room, bad name or options).
    bool CreateRoom(std::string_view name, const RoomOptions& options = {});
    bool JoinRoom(std::string_view name);
    bool JoinOrCreateRoom(std::string_view name, const RoomOptions& options = {});
    bool JoinRandomRoom(const MatchFilter& filter = {});
    bool JoinRandomOrCreateRoom(const MatchFilter& filter = {}, std::string_view roomName = {},
                                const RoomOptions& options = {});
    bool LeaveRoom();
    bool InRoom() const { return net_.InRoom(); }

    // Outside a room: "", 0, false.
    std::string RoomName() const;
    std::int32_t MaxPlayers() const;
    bool RoomOpen() const;
    bool RoomVisible() const;
    // Master client only; what changes reaches the server.
    bool SetRoomOpen(bool open) { return net_.SetRoomOpen(open); }
    bool SetRoomVisible(bool visible) { return net_.SetRoomVisible(visible); }
    bool SetMaxPlayers(std::int32_t maxPlayers) { return net_.SetMaxPlayers(maxPlayers); }
    const std::vector<RoomProperty>& RoomProperties() const;
    const NetValue* FindRoomProperty(std::string_view key) const;
    // Master client only; a none value removes the key.
    bool SetRoomProperties(std::span<const RoomProperty> properties) {
        return net_.SetRoomProperties(properties);
    }

    // ---- Members ----
    std::int32_t LocalActor() const { return net_.LocalActor(); }
    std::int32_t MasterActor() const { return net_.MasterActor(); }
    bool IsMasterClient() const { return net_.IsMasterClient(); }
    // In actor order, which is join order; empty outside a room.
    const std::vector<Member>& Members() const { return net_.Members(); }
    const Member* FindMember(std::int32_t actor) const { return net_.FindMember(actor); }
    // Master client only: hands the role to another member.
    bool SetMasterClient(std::int32_t actor) { return net_.SetMasterClient(actor); }
    const std::string& NickName() const { return net_.Nickname(); }
    // False (the nickname unchanged) for a text the wire cannot carry.
    bool SetNickName(std::string_view nickname);
    int PingMilliseconds() const { return static_cast<int>(net_.PingMs()); }
    // The server's clock in seconds; the local clock offline.
    double ServerTime() const { return net_.ServerTime(); }

    // ---- Networked objects ----
    // Creates the object here at once and on every member (late joiners included). Player
    // objects go when their owner leaves; room objects belong to the master client.
    GameObject* Instantiate(std::string_view resource, const Vector3& position,
                            const Quaternion& rotation, std::uint8_t group = 0, RpcArgs data = {});
    GameObject* InstantiateRoomObject(std::string_view resource, const Vector3& position,
                                      const Quaternion& rotation, std::uint8_t group = 0,
                                      RpcArgs data = {});
    // Destroys a networked object on every member (its owner, or the master for room
    // objects and scene views); a plain object is destroyed here.
    void Destroy(GameObject& object);
    NetworkView* FindView(std::int32_t viewId) const { return objects_.FindView(viewId); }

    // ---- Scenes ----
    // On the master client every member follows; elsewhere the load is local. Incoming
    // messages wait until the load is done.
    void LoadLevel(int buildIndex);
    // The build indices that a load started by another member (the master's networked load,
    // or the room's scene on joining) may bring; any other is refused and logged, and this
    // member stays where it is. Empty, the default: every scene. LoadLevel is not limited.
    void SetNetworkLoadableScenes(std::vector<int> buildIndices);
    float LevelLoadingProgress() const { return net_.SceneLoadProgress(); }
    bool IsLevelLoading() const { return net_.IsSceneLoading(); }

    // ---- Rates and figures ----
    float SerializationRate() const { return static_cast<float>(settings_.serialization_rate); }
    void SetSerializationRate(float perSecond);
    int SendRate() const { return settings_.send_rate; }
    void SetSendRate(int perSecond);
    NetClientStats Stats() { return net_.Stats(); }
    bool HasSocket() const { return net_.HasSocket(); }

    // ---- EngineService ----
    void EarlyUpdate() override;
    void EndOfFrame() override;

    // ---- Used by NetworkView ----
    void SendRpc(NetworkView& view, std::string_view method, RpcTarget target, RpcArgs args);
    void RequestOwnership(NetworkView& view);
    void TransferOwnership(NetworkView& view, std::int32_t actor);
    void AddSceneView(NetworkView& view);
    void ForgetView(const NetworkView& view);

private:
    // ---- NetListener ----
    void OnConnected() override;
    void OnDisconnected(DisconnectCause cause, std::string_view reason) override;
    void OnJoinedLobby() override;
    void OnJoinLobbyFailed(ErrorCode code, std::string_view message) override;
    void OnCreatedRoom() override;
    void OnCreateRoomFailed(ErrorCode code, std::string_view message) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(ErrorCode code, std::string_view message) override;
    void OnJoinRandomFailed(ErrorCode code, std::string_view message) override;
    void OnLeftRoom() override;
    void OnMemberEntered(const Member& member) override;
    void OnMemberLeft(const Member& member) override;
    void OnMasterSwitched(std::int32_t newMaster) override;
    void OnRoomUpdated() override;
    void OnInstantiate(const InstantiateInfo& info) override;
    void OnDestroy(std::int32_t objectId) override;
    void OnOwnershipChanged(std::int32_t objectId, std::int32_t previousOwner,
                            std::int32_t newOwner) override;
    void OnOwnershipRequest(std::int32_t objectId, std::int32_t requester) override;
    void OnSerializeWrite(std::int32_t viewId, StreamWriter& writer) override;
    void OnSerializeRead(std::int32_t viewId, StreamReader& reader, std::int32_t sender,
                         double timestamp) override;
    void OnRpc(std::int32_t viewId, std::string_view method, std::span<const NetValue> args,
               std::int32_t sender) override;
    void OnLoadScene(int buildIndex) override;

    double Now() const;
    GameObject* CreateNetworked(InstantiateRequest request);
    GameObject* Spawn(const std::string& resource, const Vector3& position,
                      const Quaternion& rotation);
    void SpawnRemote(const InstantiateInfo& info);
    void RegisterSceneViews();
    void RegisterSceneView(NetworkView& view);
    void ReleaseSceneViews();
    void ReportLevelProgress();
    bool NetworkMayLoad(int buildIndex) const;
    // Tells the callbacks about the object's first view, while it lives.
    template <class F>
    void NotifyAboutObject(std::int32_t objectId, F&& call);
    // Diagnostics from the network are capped so that a chatty peer cannot flood the log.
    void LogFromNetwork(const std::string& line);

    EngineContext& context_;
    NetSettings settings_;
    NetClient net_;
    Spawner spawner_;
    NetworkCallbackList callbacks_;
    NetworkObjectTable objects_;
    std::vector<Ref<NetworkView>> sceneViews_;
    bool sceneViewsPending_ = false;
    NetworkView* registeringSceneView_ = nullptr;
    bool spawningLocally_ = false;
    std::shared_ptr<SceneOperation> levelLoad_;
    std::vector<int> networkLoadableScenes_;
    // Set while LoadLevel runs: the load it starts is this member's own.
    bool loadingLevelHere_ = false;
    int networkLogLines_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace tess
