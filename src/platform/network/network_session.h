#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_object.h"
#include "platform/core/engine_service.h"
#include "platform/core/math.h"
#include "platform/net/net_types.h"
#include "platform/network/network_view.h"

namespace tess {

class EngineContext;
class GameObject;

// Room events for game code; every callback is optional.
class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedLobby() {}
    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    virtual void OnLeftRoom() {}
    virtual void OnCreateRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnPlayerEnteredRoom(const Member& /*member*/) {}
    virtual void OnPlayerLeftRoom(const Member& /*member*/) {}
    virtual void OnMasterClientSwitched(const Member& /*newMaster*/) {}
    virtual void OnDisconnected(const std::string& /*cause*/) {}
};

// The game's side of the room networking: rooms, members, networked objects and RPCs on
// game objects. In offline mode everything happens in-process with no socket; the local
// member is actor 1 and the master client.
class NetworkSession final : public EngineService {
public:
    // Creates the object tree of a networked resource (the content library's Instantiate).
    using Spawner =
        std::function<GameObject*(std::string_view resource, const Vector3&, const Quaternion&)>;

    explicit NetworkSession(EngineContext& context);
    ~NetworkSession() override;

    void SetSpawner(Spawner spawner) { spawner_ = std::move(spawner); }
    void AddCallbacks(NetworkCallbacks& callbacks, std::weak_ptr<void> life = {});
    void RemoveCallbacks(const NetworkCallbacks& callbacks);

    // ---- Connection and rooms ----
    bool OfflineMode() const { return offline_; }
    // Idempotent: switching to offline while already offline keeps the offline room.
    void SetOfflineMode(bool offline);
    bool IsConnected() const { return offline_ || connected_; }
    bool InRoom() const { return inRoom_; }
    void JoinOrCreateRoom(std::string name, const RoomOptions& options = {});
    void CreateRoom(std::string name, const RoomOptions& options = {});
    void LeaveRoom();

    const std::string& RoomName() const { return roomName_; }
    std::int32_t MaxPlayers() const { return maxPlayers_; }
    bool RoomOpen() const { return roomOpen_; }
    bool RoomVisible() const { return roomVisible_; }
    void SetRoomOpen(bool open) { roomOpen_ = open; }
    void SetRoomVisible(bool visible) { roomVisible_ = visible; }

    std::int32_t LocalActor() const { return localActor_; }
    std::int32_t MasterActor() const { return masterActor_; }
    bool IsMasterClient() const { return inRoom_ && masterActor_ == localActor_; }
    const std::vector<Member>& Members() const { return members_; }
    const Member* FindMember(std::int32_t actor) const;
    const std::string& NickName() const { return nickname_; }
    void SetNickName(std::string nickname);
    int PingMilliseconds() const { return offline_ ? 0 : ping_; }

    // ---- Networked objects ----
    GameObject* Instantiate(std::string_view resource, const Vector3& position,
                            const Quaternion& rotation, std::uint8_t group = 0, RpcArgs data = {});
    GameObject* InstantiateRoomObject(std::string_view resource, const Vector3& position,
                                      const Quaternion& rotation, std::uint8_t group = 0,
                                      RpcArgs data = {});
    // Destroys a networked object on every member (owner or master only).
    void Destroy(GameObject& object);
    NetworkView* FindView(std::int32_t viewId) const;

    // Networked scene loading: members follow the master's scene.
    void LoadLevel(int buildIndex);

    // ---- Used by NetworkView ----
    void SendRpc(NetworkView& view, std::string_view method, RpcTarget target, RpcArgs args);
    void RequestOwnership(NetworkView& view);
    void TransferOwnership(NetworkView& view, std::int32_t actor);
    void ForgetView(const NetworkView& view);

    float SerializationRate() const { return serializationRate_; }
    void SetSerializationRate(float perSecond) { serializationRate_ = perSecond; }

private:
    struct CallbackSlot {
        NetworkCallbacks* callbacks;
        std::weak_ptr<void> life;
        bool owned;
    };

    GameObject* Spawn(const InstantiateRequest& request, std::int32_t owner);
    void EnterOfflineRoom(std::string name, const RoomOptions& options, bool created);
    void ClearRoom();
    template <class F>
    void Notify(F&& call);

    EngineContext& context_;
    Spawner spawner_;
    std::vector<CallbackSlot> callbacks_;
    std::unordered_map<std::int32_t, Ref<NetworkView>> views_;

    bool offline_ = false;
    bool connected_ = false;
    bool inRoom_ = false;
    std::string roomName_;
    std::int32_t maxPlayers_ = 0;
    bool roomOpen_ = true;
    bool roomVisible_ = true;
    std::int32_t localActor_ = 0;
    std::int32_t masterActor_ = 0;
    std::vector<Member> members_;
    std::string nickname_;
    int ping_ = 0;
    std::int32_t nextViewNumber_ = 1;
    std::int32_t nextRoomViewNumber_ = kFirstRoomObjectViewId;
    float serializationRate_ = 10.0f;
};

}  // namespace tess
