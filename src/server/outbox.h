#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/protocol_codec.h"
#include "platform/net/transport.h"
#include "server/peer_session.h"

namespace tess::server {

class Room;

// Messages on their way to peers: each is encoded once and appended to the
// packets of every recipient; Flush() hands the packets of every peer that
// got something to the transport.
class Outbox {
public:
    template <class M>
    void Send(PeerSession& to, const M& message) {
        scratch_.clear();
        if (!net::EncodeMessage(scratch_, message)) {
            ++encode_failures_;
            return;
        }
        Append(to, M::kChannel, scratch_);
    }

    // To every member of `room` but `except_actor` (0: nobody is skipped).
    template <class M>
    void SendToRoom(const Room& room, const M& message, std::int32_t except_actor);

    void Append(PeerSession& to, net::Channel channel, std::span<const std::uint8_t> encoded);
    void Flush(net::Transport& transport);
    // Sends what is queued for one peer now (before a kick).
    void FlushOne(net::Transport& transport, PeerSession& session);
    // Before `session` is freed.
    void Forget(PeerSession& session);

    std::uint64_t MessagesQueued() const { return messages_; }
    std::uint64_t EncodeFailures() const { return encode_failures_; }

private:
    void SendToMembers(const Room& room, net::Channel channel, std::int32_t except_actor);

    std::vector<std::uint8_t> scratch_;
    std::vector<PeerSession*> dirty_;
    std::uint64_t messages_ = 0;
    std::uint64_t encode_failures_ = 0;
};

template <class M>
void Outbox::SendToRoom(const Room& room, const M& message, std::int32_t except_actor) {
    scratch_.clear();
    if (!net::EncodeMessage(scratch_, message)) {
        ++encode_failures_;
        return;
    }
    SendToMembers(room, M::kChannel, except_actor);
}

}  // namespace tess::server
