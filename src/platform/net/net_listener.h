#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/net/net_types.h"
#include "platform/net/net_value.h"
#include "platform/net/packed_values.h"

namespace tess {

// What the networking client reports, always from inside a NetClient call
// (mostly Service()) on the game's main thread. Every callback has an empty
// default so a listener overrides only what it needs. Objects are named by
// their object id: the first view id of the object.
class NetListener {
public:
    virtual ~NetListener() = default;

    // Connected to the server (or offline mode switched on).
    virtual void OnConnected() {}
    virtual void OnDisconnected(DisconnectCause /*cause*/, std::string_view /*reason*/) {}

    virtual void OnJoinedLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnJoinLobbyFailed(ErrorCode /*code*/, std::string_view /*message*/) {}

    // A CreateRoom or a join-or-create that created: OnCreatedRoom, then OnJoinedRoom.
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(ErrorCode /*code*/, std::string_view /*message*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(ErrorCode /*code*/, std::string_view /*message*/) {}
    virtual void OnJoinRandomFailed(ErrorCode /*code*/, std::string_view /*message*/) {}
    virtual void OnLeftRoom() {}

    virtual void OnMemberEntered(const Member& /*member*/) {}
    // After the member's player objects are gone and its room objects moved on.
    virtual void OnMemberLeft(const Member& /*member*/) {}
    virtual void OnMemberUpdated(const Member& /*member*/) {}
    virtual void OnMasterSwitched(std::int32_t /*new_master*/) {}
    // Open or visible flag, player limit or properties changed.
    virtual void OnRoomUpdated() {}

    // A networked object appeared: created here, by another member, or
    // replayed for this late joiner.
    virtual void OnInstantiate(const InstantiateInfo& /*info*/) {}
    virtual void OnDestroy(std::int32_t /*object_id*/) {}
    virtual void OnOwnershipChanged(std::int32_t /*object_id*/, std::int32_t /*previous_owner*/,
                                    std::int32_t /*new_owner*/) {}
    // Another member asks for an object with OwnershipOption::Request;
    // answer with NetClient::TransferOwnership or not at all.
    virtual void OnOwnershipRequest(std::int32_t /*object_id*/, std::int32_t /*requester*/) {}

    // At the serialization rate, for each view of each object this member
    // owns, while others are in the room. Nothing written: nothing sent.
    virtual void OnSerializeWrite(std::int32_t /*view_id*/, StreamWriter& /*writer*/) {}
    // `timestamp`: the server's clock, in seconds, when it relayed the update.
    virtual void OnSerializeRead(std::int32_t /*view_id*/, StreamReader& /*reader*/,
                                 std::int32_t /*sender*/, double /*timestamp*/) {}
    // `sender` is the actor that called it, as stamped by the server.
    virtual void OnRpc(std::int32_t /*view_id*/, std::string_view /*method*/,
                       std::span<const NetValue> /*args*/, std::int32_t /*sender*/) {}

    // Load this scene; tell progress with NetClient::ReportSceneLoadProgress.
    virtual void OnLoadScene(int /*build_index*/) {}
};

}  // namespace tess
