#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/net_types.h"

namespace tess {

class NetworkView;

// Room events for game code; every callback is optional. They run on the main thread, from
// inside the session's receive step or from the session call that caused them (offline,
// and an RPC to all on its sender).
class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;
    // Connected to the server, or offline mode switched on.
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause /*cause*/, const std::string& /*reason*/) {}
    virtual void OnJoinedLobby() {}
    virtual void OnJoinLobbyFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    virtual void OnLeftRoom() {}
    virtual void OnCreateRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnPlayerEnteredRoom(const Member& /*member*/) {}
    // After the member's player objects are gone and what it owned has moved on.
    virtual void OnPlayerLeftRoom(const Member& /*member*/) {}
    virtual void OnMasterClientSwitched(const Member& /*newMaster*/) {}
    // Open or visible flag, player limit or custom properties changed.
    virtual void OnRoomUpdated() {}
    // `view` is the object's first view; every view of the object has the new owner.
    virtual void OnOwnershipChanged(NetworkView& /*view*/, std::int32_t /*previousOwner*/) {}
    // Another member asks for an object whose ownership option is Request; answer with
    // NetworkView::TransferOwnership, or not at all.
    virtual void OnOwnershipRequest(NetworkView& /*view*/, std::int32_t /*requester*/) {}
};

// The registered callbacks. One registered with a life token goes away by itself once the
// token expires, so a destroyed behaviour is never called.
class NetworkCallbackList {
public:
    void Add(NetworkCallbacks& callbacks, std::weak_ptr<void> life);
    void Remove(const NetworkCallbacks& callbacks);

    template <class F>
    void Notify(F&& call) {
        // A copy: a callback may add or remove callbacks.
        const std::vector<Slot> slots = slots_;
        for (const Slot& slot : slots) {
            if (slot.owned && slot.life.expired()) continue;
            if (!Contains(*slot.callbacks)) continue;  // removed by an earlier callback
            call(*slot.callbacks);
        }
        Prune();
    }

private:
    struct Slot {
        NetworkCallbacks* callbacks;
        std::weak_ptr<void> life;
        bool owned;
    };
    bool Contains(const NetworkCallbacks& callbacks) const;
    void Prune();

    std::vector<Slot> slots_;
};

}  // namespace tess
