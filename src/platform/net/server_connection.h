#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/net_types.h"
#include "platform/net/protocol.h"
#include "platform/net/protocol_codec.h"
#include "platform/net/transport.h"

namespace tess::net {

struct ConnectionOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = kDefaultServerPort;
    std::string app_version;
    std::string nickname;
    std::string region;
    double connect_timeout_seconds = 10.0;
};

// Reliable bundles stay well inside ENet's fragment limits; stream packets
// stay inside one datagram so that ENet never turns them into reliable
// fragments.
inline constexpr std::size_t kClientReliablePacketBytes = 8 * 1024;
inline constexpr std::size_t kUnreliablePacketBytes = 1200;

// One client connection to tessmara-server: the Hello exchange, packing of
// outgoing messages, and decoding of incoming ones. Anything the server
// sends that the tables do not allow closes the connection with
// ProtocolError; nothing from the wire is trusted further than that.
class ServerConnection {
public:
    enum class Phase { Connecting, Ready, Closing, Closed };

    // Empty with `error` when no socket can be made or the host does not resolve.
    static std::unique_ptr<ServerConnection> Open(const ConnectionOptions& options,
                                                  std::string& error);

    // Services the socket; decoded messages, Welcome first, go to `out`.
    void Pump(double now, std::vector<ToClientMessage>& out);

    template <class M>
    bool Queue(const M& message) {
        if (phase_ != Phase::Ready) return false;
        PacketBuilder& builder = M::kChannel == Channel::Reliable ? reliable_ : unreliable_;
        if (!builder.Add(message)) return false;
        ++messages_sent_;
        return true;
    }
    // Hands the queued packets to the socket.
    void Flush();
    // Graceful close: what is queued goes out first. Closed follows within a second.
    void Close(double now);
    // Ends the connection at once.
    void CloseNow();

    Phase GetPhase() const { return phase_; }
    DisconnectCause Cause() const { return cause_; }
    const std::string& Reason() const { return reason_; }
    const Welcome& ServerWelcome() const { return welcome_; }
    std::uint32_t PingMs() const;
    // The server's clock (seconds) estimated from the Welcome.
    double ServerTimeAt(double now) const;
    // A server stamp in milliseconds (a counter that wraps every 2^32 ms) as seconds on the
    // ServerTimeAt scale: counted on from the Welcome's stamp, so the wrap is no jump back.
    double ServerTimeOfStamp(std::uint32_t stamp_ms) const;
    std::uint64_t MessagesSent() const { return messages_sent_; }
    std::uint64_t MessagesReceived() const { return messages_received_; }
    TransportStats Stats() { return transport_->Stats(); }

private:
    ServerConnection(std::unique_ptr<Transport> transport, PeerId peer, ConnectionOptions options);
    void OnPacket(std::span<const std::uint8_t> bytes, double now,
                  std::vector<ToClientMessage>& out);
    void Fail(DisconnectCause cause, std::string reason);
    void SendHello();

    std::unique_ptr<Transport> transport_;
    PeerId peer_;
    ConnectionOptions options_;
    Phase phase_ = Phase::Connecting;
    DisconnectCause cause_ = DisconnectCause::None;
    std::string reason_;
    bool transport_connected_ = false;
    double connect_deadline_ = -1;  // set at the first Pump, on the caller's clock
    double close_deadline_ = 0;
    Welcome welcome_;
    double welcome_time_ = 0;
    std::uint32_t welcome_rtt_ms_ = 0;
    PacketBuilder reliable_{kClientReliablePacketBytes};
    PacketBuilder unreliable_{kUnreliablePacketBytes};
    std::vector<ToClientMessage> decoded_;
    std::uint64_t messages_sent_ = 0;
    std::uint64_t messages_received_ = 0;
};

}  // namespace tess::net
