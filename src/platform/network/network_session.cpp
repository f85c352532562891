#include "platform/network/network_session.h"

#include <algorithm>

#include "platform/core/engine_context.h"

namespace tess {

namespace {
constexpr std::int32_t kOfflineActor = 1;
}  // namespace

NetworkSession::NetworkSession(EngineContext& context) : context_(context) {}

NetworkSession::~NetworkSession() = default;

void NetworkSession::AddCallbacks(NetworkCallbacks& callbacks, std::weak_ptr<void> life) {
    RemoveCallbacks(callbacks);
    const bool owned = !life.expired();
    callbacks_.push_back({&callbacks, std::move(life), owned});
}

void NetworkSession::RemoveCallbacks(const NetworkCallbacks& callbacks) {
    std::erase_if(callbacks_, [&](const CallbackSlot& s) { return s.callbacks == &callbacks; });
}

template <class F>
void NetworkSession::Notify(F&& call) {
    // Copy: a callback may add or remove callbacks.
    const std::vector<CallbackSlot> slots = callbacks_;
    for (const CallbackSlot& slot : slots) {
        if (slot.owned && slot.life.expired()) continue;
        call(*slot.callbacks);
    }
    std::erase_if(callbacks_, [](const CallbackSlot& s) { return s.owned && s.life.expired(); });
}

void NetworkSession::SetOfflineMode(bool offline) {
    if (offline == offline_) return;
    if (inRoom_) ClearRoom();
    offline_ = offline;
    if (offline_) {
        connected_ = false;
        Notify([](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
    }
}

void NetworkSession::SetNickName(std::string nickname) {
    nickname_ = std::move(nickname);
    for (Member& m : members_) {
        if (m.is_local) m.nickname = nickname_;
    }
}

void NetworkSession::JoinOrCreateRoom(std::string name, const RoomOptions& options) {
    if (offline_) {
        if (inRoom_) return;  // joining the offline room twice keeps the first
        EnterOfflineRoom(std::move(name), options, true);
        return;
    }
    context_.GetLog().Info("JoinOrCreateRoom: not connected");
}

void NetworkSession::CreateRoom(std::string name, const RoomOptions& options) {
    if (offline_) {
        if (inRoom_) {
            Notify([](NetworkCallbacks& c) { c.OnCreateRoomFailed(ErrorCode::AlreadyInRoom, "Already in a room"); });
            return;
        }
        EnterOfflineRoom(std::move(name), options, true);
        return;
    }
    Notify([](NetworkCallbacks& c) { c.OnCreateRoomFailed(ErrorCode::NotSignedIn, "Not connected"); });
}

void NetworkSession::EnterOfflineRoom(std::string name, const RoomOptions& options, bool created) {
    inRoom_ = true;
    roomName_ = std::move(name);
    maxPlayers_ = options.max_players;
    roomOpen_ = options.is_open;
    roomVisible_ = options.is_visible;
    localActor_ = masterActor_ = kOfflineActor;
    members_ = {Member{kOfflineActor, nickname_, true}};
    nextViewNumber_ = 1;
    if (created) Notify([](NetworkCallbacks& c) { c.OnCreatedRoom(); });
    Notify([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
}

void NetworkSession::LeaveRoom() {
    if (!inRoom_) return;
    ClearRoom();
    Notify([](NetworkCallbacks& c) { c.OnLeftRoom(); });
}

void NetworkSession::ClearRoom() {
    // Networked objects belong to the room; leaving it removes them here.
    for (auto& [id, ref] : views_) {
        if (NetworkView* view = ref.Get()) context_.Destroy(view->Object());
    }
    views_.clear();
    inRoom_ = false;
    members_.clear();
    roomName_.clear();
    localActor_ = masterActor_ = 0;
}

const Member* NetworkSession::FindMember(std::int32_t actor) const {
    for (const Member& m : members_) {
        if (m.actor == actor) return &m;
    }
    return nullptr;
}

GameObject* NetworkSession::Instantiate(std::string_view resource, const Vector3& position,
                                        const Quaternion& rotation, std::uint8_t group,
                                        RpcArgs data) {
    InstantiateRequest request;
    request.resource = std::string(resource);
    request.position = position;
    request.rotation = rotation;
    request.group = group;
    request.data = std::move(data);
    return Spawn(request, localActor_);
}

GameObject* NetworkSession::InstantiateRoomObject(std::string_view resource, const Vector3& position,
                                                  const Quaternion& rotation, std::uint8_t group,
                                                  RpcArgs data) {
    if (!IsMasterClient()) return nullptr;
    InstantiateRequest request;
    request.resource = std::string(resource);
    request.position = position;
    request.rotation = rotation;
    request.group = group;
    request.room_object = true;
    request.data = std::move(data);
    return Spawn(request, 0);
}

GameObject* NetworkSession::Spawn(const InstantiateRequest& request, std::int32_t owner) {
    if (!inRoom_) {
        context_.GetLog().Info("Instantiate outside a room: " + request.resource);
        return nullptr;
    }
    if (!spawner_) return nullptr;
    GameObject* object = spawner_(request.resource, request.position, request.rotation);
    if (!object) return nullptr;
    std::vector<NetworkView*> views;
    object->GetComponentsInChildren(views, true);
    InstantiateInfo info;
    info.creator = request.room_object ? 0 : owner;
    info.owner = owner;
    info.resource = request.resource;
    info.position = request.position;
    info.rotation = request.rotation;
    info.group = request.group;
    info.room_object = request.room_object;
    info.data = request.data;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const std::int32_t id = request.room_object ? nextRoomViewNumber_++
                                                    : owner * kViewIdBlock + nextViewNumber_++;
        info.view_ids.push_back(id);
    }
    for (std::size_t i = 0; i < views.size(); ++i) {
        info.ownership = views[i]->Ownership();
        views[i]->Bind(*this, info, i);
        views_[info.view_ids[i]] = views[i];
    }
    return object;
}

void NetworkSession::Destroy(GameObject& object) {
    NetworkView* view = object.GetComponent<NetworkView>();
    if (view && !view->IsMine() && !IsMasterClient()) return;
    context_.Destroy(object);
}

NetworkView* NetworkSession::FindView(std::int32_t viewId) const {
    const auto it = views_.find(viewId);
    return it == views_.end() ? nullptr : it->second.Get();
}

void NetworkSession::ForgetView(const NetworkView& view) {
    const auto it = views_.find(view.ViewId());
    if (it != views_.end() && it->second.Get() == &view) views_.erase(it);
}

void NetworkSession::LoadLevel(int buildIndex) { context_.LoadScene(buildIndex); }

void NetworkSession::SendRpc(NetworkView& view, std::string_view method, RpcTarget target,
                             RpcArgs args) {
    const RpcInfo info{localActor_, context_.Time().UnscaledTime()};
    // Offline there is only this member: it is every target but "others".
    if (target == RpcTarget::Others) return;
    if (!view.InvokeRpc(method, args, info)) {
        context_.GetLog().Info("RPC without a handler: " + std::string(method));
    }
}

void NetworkSession::RequestOwnership(NetworkView& view) {
    if (view.Ownership() == OwnershipOption::Fixed) return;
    view.SetOwnerActor(localActor_);
}

void NetworkSession::TransferOwnership(NetworkView& view, std::int32_t actor) {
    if (!view.IsMine() || !FindMember(actor)) return;
    view.SetOwnerActor(actor);
}

}  // namespace tess
