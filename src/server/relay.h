#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/protocol.h"
#include "server/outbox.h"
#include "server/peer_session.h"
#include "server/room.h"
#include "server/server_config.h"

namespace tess {
class Log;
}

namespace tess::server {

// A reason to drop the peer that sent a message.
struct DropRequest {
    ErrorCode code = ErrorCode::MalformedMessage;
    std::string reason;
};
using Verdict = std::optional<DropRequest>;

// The rules of a room's traffic: joining and leaving, instantiation,
// ownership, streams and RPCs. Every message is checked against the sender
// the server knows (never against anything the message claims), and what is
// relayed carries the sender's actor number stamped here.
class Relay {
public:
    Relay(Outbox& outbox, Log& log, const ServerLimits& limits)
        : outbox_(outbox), log_(log), limits_(limits) {}

    // False when the room has no actor number free. The joiner's replay starts;
    // ContinueReplay sends it on.
    bool Join(Room& room, PeerSession& session, bool created, double now);
    // Sends the next part of the session's replay while less than the replay
    // window is queued for it (`queued_in_transport` and what its packets hold);
    // ends the replay after the last part.
    void ContinueReplay(PeerSession& session, std::size_t queued_in_transport);
    // The member's player objects are destroyed on everyone, what it owned
    // goes back (room objects to the master), the master role passes to the
    // oldest member. The caller removes the room once it is empty.
    void Leave(Room& room, PeerSession& session, double now);
    void SetNickname(Room& room, PeerSession& session);

    Verdict Handle(Room& room, PeerSession& session, net::ToServerMessage& message, double now,
                   std::uint32_t server_time_ms);

    std::uint64_t StreamUpdatesRelayed() const { return stream_updates_; }
    std::uint64_t RpcsRelayed() const { return rpcs_; }
    std::uint64_t Rejections() const { return rejections_; }

private:
    Verdict OnInstantiate(Room& room, PeerSession& s, net::Instantiate& m, double now);
    void OnDestroy(Room& room, PeerSession& s, const net::Destroy& m);
    void OnRequestOwnership(Room& room, PeerSession& s, const net::RequestOwnership& m);
    void OnTransferOwnership(Room& room, PeerSession& s, const net::TransferOwnership& m);
    void OnDeclareSceneView(Room& room, PeerSession& s, const net::DeclareSceneView& m);
    void OnStream(Room& room, PeerSession& s, net::Stream& m, std::uint32_t server_time_ms);
    void OnRpc(Room& room, PeerSession& s, net::Rpc& m);
    void OnLoadScene(Room& room, PeerSession& s, const net::LoadScene& m);
    void OnSetRoomFlags(Room& room, PeerSession& s, const net::SetRoomFlags& m);
    Verdict OnSetRoomProperties(Room& room, PeerSession& s, const net::SetRoomProperties& m,
                                double now);
    void OnSetMaster(Room& room, PeerSession& s, const net::SetMaster& m);

    void Refuse(PeerSession& s, const std::string& what);
    // False when the window is full; sends one scene view's state when it differs
    // from the start.
    bool ReplayObjects(Room& room, PeerSession& s, std::size_t queued_in_transport);
    bool ReplaySceneViews(Room& room, PeerSession& s, std::size_t queued_in_transport);
    bool ReplayWindowOpen(const PeerSession& s, std::size_t queued_in_transport) const;
    // -1 when no such view exists in the room.
    std::int32_t OwnerOfView(Room& room, std::int32_t view_id);

    Outbox& outbox_;
    Log& log_;
    const ServerLimits& limits_;
    std::uint64_t stream_updates_ = 0;
    std::uint64_t rpcs_ = 0;
    std::uint64_t rejections_ = 0;
};

}  // namespace tess::server
