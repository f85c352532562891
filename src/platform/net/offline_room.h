#pragma once

#include <string>
#include <vector>

#include "platform/net/protocol.h"

namespace tess::net {

// The room of offline mode: a server of one member that lives in the
// client's process and answers the client's requests at once, with the same
// messages the real server sends. The local member is actor 1 and always
// the master; nothing ever reaches a socket.
class OfflineRoom {
public:
    static constexpr std::int32_t kLocalActor = 1;

    explicit OfflineRoom(std::string nickname) : nickname_(std::move(nickname)) {}

    // Answers one request; replies are appended to `replies`.
    void Handle(const ToServerMessage& request, std::vector<ToClientMessage>& replies);
    bool InRoom() const { return in_room_; }

private:
    void Enter(const std::string& name, const RoomOptionsRecord& options, bool created,
               std::vector<ToClientMessage>& replies);
    void Refuse(RequestOperation operation, std::vector<ToClientMessage>& replies);

    std::string nickname_;
    bool in_room_ = false;
};

}  // namespace tess::net
