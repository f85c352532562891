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
// got something to the transport. While a peer's replay runs, its reliable
// messages wait behind the replay and its stream updates are dropped.
class Outbox {
public:
    template <class M>
    void Send(PeerSession& to, const M& message) {
        if (Encode(message)) Append(to, M::kChannel, scratch_);
    }
    // Part of the peer's replay: ahead of everything held behind it.
    template <class M>
    void SendReplayed(PeerSession& to, const M& message) {
        if (Encode(message)) AppendNow(to, M::kChannel, scratch_);
    }
    // Ends the peer's replay, finished or not; what waited behind it follows.
    void EndReplay(PeerSession& to);

    // To every member of `room` but `except_actor` (0: nobody is skipped).
    template <class M>
    void SendToRoom(const Room& room, const M& message, std::int32_t except_actor);

    void Append(PeerSession& to, net::Channel channel, std::span<const std::uint8_t> encoded);
    void Flush(net::PeerHost& transport);
    // Sends what is queued for one peer now (before a kick).
    void FlushOne(net::PeerHost& transport, PeerSession& session);
    // Before `session` is freed.
    void Forget(PeerSession& session);

    std::uint64_t MessagesQueued() const { return messages_; }
    std::uint64_t EncodeFailures() const { return encode_failures_; }
    std::uint64_t StreamsSkippedForReplay() const { return streams_skipped_; }

private:
    template <class M>
    bool Encode(const M& message) {
        scratch_.clear();
        if (net::EncodeMessage(scratch_, message)) return true;
        ++encode_failures_;
        return false;
    }
    void AppendNow(PeerSession& to, net::Channel channel, std::span<const std::uint8_t> encoded);
    void MarkDirty(PeerSession& to);
    void SendToMembers(const Room& room, net::Channel channel, std::int32_t except_actor);

    std::vector<std::uint8_t> scratch_;
    std::vector<PeerSession*> dirty_;
    std::uint64_t messages_ = 0;
    std::uint64_t encode_failures_ = 0;
    std::uint64_t streams_skipped_ = 0;
};

template <class M>
void Outbox::SendToRoom(const Room& room, const M& message, std::int32_t except_actor) {
    if (Encode(message)) SendToMembers(room, M::kChannel, except_actor);
}

}  // namespace tess::server
