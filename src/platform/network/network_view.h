#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/net/net_types.h"
#include "platform/net/packed_values.h"

namespace tess {

template <>
struct EnumNames<OwnershipOption> {
    static constexpr std::array<std::string_view, 3> Names{"Fixed", "Takeover", "Request"};
};

class NetworkSession;

using RpcArgs = std::vector<NetValue>;

// Who sent an RPC or a stream update, as stamped by the server (never by the sender).
struct RpcInfo {
    std::int32_t senderActor = 0;
    double sentTime = 0.0;
};

using RpcHandler = std::function<void(const RpcArgs&, const RpcInfo&)>;

// Components whose state travels in their view's serialization stream. The owner writes,
// every other member reads, in the order the components sit on the object.
class NetworkStreamed {
public:
    virtual ~NetworkStreamed() = default;
    virtual void WriteStream(StreamWriter& stream) = 0;
    virtual void ReadStream(StreamReader& stream, const RpcInfo& info) = 0;
};

// The network identity of a networked object: its view id, its owner, its RPC handlers.
// Views of instantiated objects get their ids from the session; a view placed in a scene
// carries a designer-set "SceneViewId" (1..4999), the same on every member.
class NetworkView final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override {
        v.Field("OwnershipTransfer", ownership_);
        v.Field("SceneViewId", sceneViewId_);
    }
    void OnEnable() override;
    void OnDestroy() override;

    std::int32_t ViewId() const { return viewId_; }
    // The first view id of the object this view belongs to.
    std::int32_t ObjectId() const { return objectId_; }
    bool IsBound() const { return session_ != nullptr; }
    std::int32_t SceneViewId() const { return sceneViewId_; }
    void SetSceneViewId(std::int32_t id) { sceneViewId_ = id; }
    std::int32_t OwnerActor() const { return ownerActor_; }
    std::int32_t CreatorActor() const { return creatorActor_; }
    // True for an unbound view (a plain scene object is local), else when the local member
    // owns it; room objects and scene views belong to the master client unless taken over.
    bool IsMine() const;
    // The member that speaks for the object: its owner, or the master client for a room
    // object that nobody has taken over; 0 for an unbound view.
    std::int32_t ControllerActor() const;
    bool IsRoomObject() const { return roomObject_; }
    OwnershipOption Ownership() const { return ownership_; }
    // Templates built in code; read when the object is instantiated.
    void SetOwnership(OwnershipOption option) { ownership_ = option; }
    const RpcArgs& InstantiationData() const { return instantiationData_; }

    // Handlers by method name; behaviours register theirs in Awake.
    void RegisterRpc(std::string method, RpcHandler handler);
    // Sends to the target members; with RpcTarget::All the sender runs it at once.
    void Rpc(std::string_view method, RpcTarget target, RpcArgs args = {});
    // Asks for ownership; honoured according to the view's ownership option.
    void RequestOwnership();
    void TransferOwnership(std::int32_t actor);

    // ---- Binding side (the session) ----
    void Bind(NetworkSession& session, const InstantiateInfo& info, std::size_t viewIndex);
    // Back to a local view (a scene view after its room was left).
    void Unbind();
    void SetOwnerActor(std::int32_t actor) { ownerActor_ = actor; }
    // False when no handler has that name.
    bool InvokeRpc(std::string_view method, const RpcArgs& args, const RpcInfo& info);
    void WriteStream(StreamWriter& stream);
    void ReadStream(StreamReader& stream, const RpcInfo& info);

private:
    NetworkSession* session_ = nullptr;
    std::int32_t viewId_ = 0;
    std::int32_t objectId_ = 0;
    std::int32_t sceneViewId_ = 0;
    std::int32_t ownerActor_ = 0;
    std::int32_t creatorActor_ = 0;
    bool roomObject_ = false;
    OwnershipOption ownership_ = OwnershipOption::Fixed;
    RpcArgs instantiationData_;
    std::unordered_map<std::string, RpcHandler> handlers_;
};

}  // namespace tess
