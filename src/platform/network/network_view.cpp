/*
 * Gives a game object its network identity and routes RPCs and stream data between its components
 * and the session. Bind attaches the view to a session and Unbind detaches it; while session_ is
 * null, ownership calls do nothing and RPCs run in-process. Incoming calls are looked up by name
 * among the registered handlers, and stream updates pass through the object's NetworkStreamed
 * components in turn.
 */
#include "platform/network/network_view.h"

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/network/network_session.h"

namespace tess {

bool NetworkView::IsMine() const {
    if (!session_) return true;
    return ownerActor_ != 0 && ownerActor_ == session_->LocalActor();
}

std::int32_t NetworkView::ControllerActor() const {
    if (ownerActor_ == 0 && roomObject_ && session_) return session_->MasterActor();
    return ownerActor_;
}

void NetworkView::OnEnable() {
    // A bound view is not offered again when re-enabled; after Unbind it is.
    if (session_ || sceneViewId_ <= 0) return;
    if (NetworkSession* session = Context().Service<NetworkSession>()) session->AddSceneView(*this);
}

void NetworkView::OnDestroy() {
    if (NetworkSession* session = Context().Service<NetworkSession>()) session->ForgetView(*this);
}

void NetworkView::RegisterRpc(std::string method, RpcHandler handler) {
    // Registering a name again replaces its earlier handler.
    handlers_[std::move(method)] = std::move(handler);
}

void NetworkView::Rpc(std::string_view method, RpcTarget target, RpcArgs args) {
    if (session_) {
        session_->SendRpc(*this, method, target, std::move(args));
        return;
    }
    // Not networked: only the local member exists, so "all" and "master" mean this one.
    if (target != RpcTarget::Others) InvokeRpc(method, args, RpcInfo{});
}

void NetworkView::RequestOwnership() {
    if (session_) session_->RequestOwnership(*this);
}

void NetworkView::TransferOwnership(std::int32_t actor) {
    if (session_) session_->TransferOwnership(*this, actor);
}

void NetworkView::Bind(NetworkSession& session, const InstantiateInfo& info,
                       std::size_t viewIndex) {
    session_ = &session;
    // With view_ids {7, 8}, index 1 gives view id 8 and object id 7; index 2 gives view id 0,
    // still with object id 7.
    viewId_ = viewIndex < info.view_ids.size() ? info.view_ids[viewIndex] : 0;
    ownerActor_ = info.owner;
    creatorActor_ = info.creator;
    roomObject_ = info.room_object;
    ownership_ = info.ownership;
    instantiationData_ = info.data;
    objectId_ = info.view_ids.empty() ? 0 : info.view_ids.front();
}

// roomObject_, ownership_ and the instantiation data keep their last bound values.
void NetworkView::Unbind() {
    session_ = nullptr;
    viewId_ = objectId_ = ownerActor_ = creatorActor_ = 0;
}

bool NetworkView::InvokeRpc(std::string_view method, const RpcArgs& args, const RpcInfo& info) {
    const auto it = handlers_.find(std::string(method));
    if (it == handlers_.end()) return false;
    // Copy: a handler may register or remove handlers while it runs.
    const RpcHandler handler = it->second;
    handler(args, info);
    return true;
}

// Nothing is written between components, so each ReadStream must consume exactly what its
// WriteStream counterpart wrote, or later components read misaligned data.
void NetworkView::WriteStream(StreamWriter& stream) {
    for (const auto& component : Object().Components()) {
        if (auto* streamed = dynamic_cast<NetworkStreamed*>(component.get()))
            streamed->WriteStream(stream);
    }
}

void NetworkView::ReadStream(StreamReader& stream, const RpcInfo& info) {
    for (const auto& component : Object().Components()) {
        if (auto* streamed = dynamic_cast<NetworkStreamed*>(component.get()))
            streamed->ReadStream(stream, info);
    }
}

}  // namespace tess
