#include "server/outbox.h"

#include <algorithm>

#include "server/room.h"

namespace tess::server {

void Outbox::Append(PeerSession& to, net::Channel channel, std::span<const std::uint8_t> encoded) {
    if (!to.replay.running) {
        AppendNow(to, channel, encoded);
        return;
    }
    if (to.stage == PeerSession::Stage::Dropping) return;
    // A stream update may be about an object the joiner has not been sent yet,
    // and the next one supersedes it anyway.
    if (channel == net::Channel::Unreliable) {
        ++streams_skipped_;
        return;
    }
    to.held.Append(encoded);
    ++messages_;
}

void Outbox::AppendNow(PeerSession& to, net::Channel channel,
                       std::span<const std::uint8_t> encoded) {
    if (to.stage == PeerSession::Stage::Dropping) return;
    (channel == net::Channel::Reliable ? to.reliable : to.unreliable).Append(encoded);
    ++messages_;
    MarkDirty(to);
}

void Outbox::MarkDirty(PeerSession& to) {
    if (!to.queued_for_flush) {
        to.queued_for_flush = true;
        dirty_.push_back(&to);
    }
}

void Outbox::EndReplay(PeerSession& to) {
    to.replay = ReplayCursor{};
    if (to.held.Empty()) return;
    // Held packets are whole messages back to back, so they bundle like any message.
    to.held.Drain([&](std::span<const std::uint8_t> packet) { to.reliable.Append(packet); });
    MarkDirty(to);
}

// Expects the encoded message in scratch_, where SendToRoom() puts it just before.
void Outbox::SendToMembers(const Room& room, net::Channel channel, std::int32_t except_actor) {
    for (const RoomMember& m : room.Members()) {
        if (m.actor != except_actor) Append(*m.session, channel, scratch_);
    }
}

void Outbox::FlushOne(net::PeerHost& transport, PeerSession& s) {
    s.reliable.Drain([&](std::span<const std::uint8_t> p) {
        transport.Send(s.peer, net::Channel::Reliable, p);
    });
    s.unreliable.Drain([&](std::span<const std::uint8_t> p) {
        transport.Send(s.peer, net::Channel::Unreliable, p);
    });
}

void Outbox::Flush(net::PeerHost& transport) {
    for (PeerSession* s : dirty_) {
        s->queued_for_flush = false;
        FlushOne(transport, *s);
    }
    dirty_.clear();
}

void Outbox::Forget(PeerSession& session) {
    if (!session.queued_for_flush) return;
    // dirty_ holds plain pointers, so an entry left behind would dangle at the next Flush().
    dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), &session), dirty_.end());
    session.queued_for_flush = false;
}

}  // namespace tess::server
