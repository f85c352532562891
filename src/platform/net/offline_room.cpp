/*
 * Plays the server's part in offline mode: each request is handled at once, and answers, if there
 * are any, are appended to the caller's list. The state is just the nickname and whether the
 * member is in the room. The in-room flag decides between entering and refusing, and the nickname
 * is copied into the member list on entry.
 */
#include "platform/net/offline_room.h"

#include <type_traits>

namespace tess::net {

void OfflineRoom::Refuse(RequestOperation operation, std::vector<ToClientMessage>& replies) {
    replies.push_back(RequestFailed{static_cast<std::uint8_t>(operation),
                                    static_cast<std::uint16_t>(ErrorCode::AlreadyInRoom),
                                    "already in the offline room"});
}

void OfflineRoom::Enter(const std::string& name, const RoomOptionsRecord& options, bool created,
                        std::vector<ToClientMessage>& replies) {
    in_room_ = true;
    RoomJoined joined;
    // The name is optional in a request, but the joined room always gets one that isn't empty.
    joined.name = name.empty() ? "offline room" : name;
    joined.created = created;
    joined.local_actor = kLocalActor;
    joined.master_actor = kLocalActor;
    joined.max_players = options.max_players;
    joined.is_open = options.is_open;
    joined.is_visible = options.is_visible;
    joined.scene_index = -1;
    joined.properties = options.properties;
    // The nickname is copied here, so a later SetNickname shows up only at the next entry.
    joined.members.push_back(MemberRecord{kLocalActor, nickname_});
    replies.push_back(std::move(joined));
}

void OfflineRoom::Handle(const ToServerMessage& request, std::vector<ToClientMessage>& replies) {
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, JoinLobby>) {
                replies.push_back(LobbyJoined{m.name, m.kind});
            } else if constexpr (std::is_same_v<M, LeaveLobby>) {
                replies.push_back(LobbyLeft{});
            } else if constexpr (std::is_same_v<M, CreateRoom>) {
                // Refuse returns void, so this return only leaves the visitor after the failure
                // has been queued.
                if (in_room_) return Refuse(RequestOperation::CreateRoom, replies);
                Enter(m.name, m.options, true, replies);
            } else if constexpr (std::is_same_v<M, JoinRoom>) {
                if (in_room_) return Refuse(RequestOperation::JoinRoom, replies);
                // Any name can be joined, since no list of rooms exists offline. The room gets no
                // player limit, is open and visible, and counts as joined, not created.
                Enter(m.name, RoomOptionsRecord{0, true, true, {}}, false, replies);
            } else if constexpr (std::is_same_v<M, JoinRandomRoom>) {
                if (in_room_) return Refuse(RequestOperation::JoinRandomRoom, replies);
                // There is never a room to match, so the filter isn't consulted and the room is
                // reported as created.
                Enter(m.create_name, m.create_options, true, replies);
            } else if constexpr (std::is_same_v<M, LeaveRoom>) {
                in_room_ = false;
                // Sent even when no room was entered, so a leave request always gets its one
                // answer.
                replies.push_back(RoomLeft{});
            } else if constexpr (std::is_same_v<M, SetNickname>) {
                nickname_ = m.nickname;
            } else if constexpr (std::is_same_v<M, RequestOwnership>) {
                if (in_room_) replies.push_back(OwnerChanged{m.view_id, kLocalActor});
            } else if constexpr (std::is_same_v<M, TransferOwnership>) {
                // Actor 1 is the only possible new owner; a transfer to another actor gets no
                // reply.
                if (in_room_ && m.actor == kLocalActor)
                    replies.push_back(OwnerChanged{m.view_id, kLocalActor});
            } else if constexpr (std::is_same_v<M, SetMaster>) {
                if (in_room_ && m.actor == kLocalActor)
                    replies.push_back(MasterChanged{kLocalActor});
            }
            // Everything else (instantiation, destruction, streams, RPCs,
            // scene loads) has already happened locally; there is nobody
            // else to tell.
        },
        request);
}

}  // namespace tess::net
