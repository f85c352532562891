#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/protocol.h"

struct _ENetHost;
struct _ENetPacket;
struct _ENetPeer;

namespace tess::net {
struct QueueTally;
}

namespace tess::net {

// A peer slot of a host plus the generation of the connection in it, so an
// id kept after a disconnect can never address the next peer in that slot.
struct PeerId {
    std::uint32_t slot = UINT32_MAX;
    std::uint32_t generation = 0;
    bool Valid() const { return slot != UINT32_MAX; }
    bool operator==(const PeerId&) const = default;
};

struct PeerIdHash {
    std::size_t operator()(const PeerId& id) const {
        return std::hash<std::uint64_t>{}((std::uint64_t{id.slot} << 32) | id.generation);
    }
};

struct TransportEvent {
    enum class Type { Connect, Receive, Disconnect };
    Type type = Type::Connect;
    PeerId peer;
    Channel channel = Channel::Reliable;
    // Receive: valid until the next Service() or CheckEvents() call.
    std::span<const std::uint8_t> data;
    // Disconnect: the code the other side sent, 0 for a timeout.
    std::uint32_t disconnect_data = 0;
};

struct TransportOptions {
    std::size_t max_peers = 1;
    // Larger packets are refused by the transport itself.
    std::size_t max_packet_bytes = 1 << 20;
    // Reassembly buffer a single peer may hold.
    std::size_t max_waiting_bytes = 4 << 20;
    // A peer that leaves reliable data unacknowledged this long is disconnected
    // (after at least 5 s); 0 keeps the library's 30 s.
    std::uint32_t unacknowledged_timeout_ms = 0;
    // The socket's receive buffer (SO_RCVBUF); 0 keeps the library's 256 KiB.
    // The kernel caps it at net.core.rmem_max unless the process may force it.
    std::size_t receive_buffer_bytes = 0;
};

// What a peer has not taken yet: packets queued for it or sent and not
// acknowledged.
struct PeerQueue {
    std::size_t bytes = 0;
    std::size_t packets = 0;
};

struct TransportStats {
    std::uint64_t datagrams_sent = 0;
    std::uint64_t bytes_sent = 0;
    std::uint64_t datagrams_received = 0;
    std::uint64_t bytes_received = 0;
};

// What the room server needs of its network: peers' events in, packets out,
// goodbyes and how much each peer has not taken yet. Transport is the real
// one; the server's fuzzer plays the network in memory through it.
class PeerHost {
public:
    virtual ~PeerHost() = default;

    // Sends what is queued, receives, and returns the next event, waiting up
    // to `timeout_ms` for one.
    virtual bool Service(TransportEvent& event, int timeout_ms) = 0;
    // The next event that has already arrived; no socket I/O.
    virtual bool CheckEvents(TransportEvent& event) = 0;
    virtual bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) = 0;
    // Hands everything queued to the socket now.
    virtual void Flush() = 0;
    // After what is queued has gone out; a Disconnect event follows.
    virtual void Disconnect(PeerId peer, std::uint32_t data) = 0;
    // At once; no event follows.
    virtual void DisconnectNow(PeerId peer, std::uint32_t data) = 0;
    // Discards what is queued for the peer and tells it goodbye; a Disconnect
    // event follows.
    virtual void DisconnectDiscarding(PeerId peer, std::uint32_t data) = 0;
    virtual PeerQueue QueuedFor(PeerId peer) const = 0;
    // For every peer together.
    virtual PeerQueue QueuedTotal() const = 0;
    // "a.b.c.d:port"
    virtual std::string AddressOf(PeerId peer) const = 0;
    virtual std::uint16_t Port() const = 0;
    // The socket's receive buffer as the kernel reports it; 0 without a socket.
    virtual std::size_t ReceiveBufferBytes() const { return 0; }
};

// UDP host over ENet: channel 0 reliable ordered, channel 1 unreliable
// sequenced. The one place that knows ENet; the client and the server both
// speak through it.
class Transport final : public PeerHost {
public:
    // Listens on `bind_address` ("" for every interface) and `port` (0: the
    // system picks one; Port() tells which).
    static std::unique_ptr<Transport> Listen(std::string_view bind_address, std::uint16_t port,
                                             const TransportOptions& options, std::string& error);
    // A host that only connects out.
    static std::unique_ptr<Transport> Client(const TransportOptions& options, std::string& error);

    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;
    ~Transport() override;

    // Starts a connection; an invalid id and `error` when the host does not
    // resolve or no slot is free. The Connect event follows.
    PeerId Connect(std::string_view host, std::uint16_t port, std::uint32_t data,
                   std::string& error);

    bool Service(TransportEvent& event, int timeout_ms) override;
    bool CheckEvents(TransportEvent& event) override;
    bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    // One packet shared by every peer in `peers`; it is left out of QueuedFor().
    bool SendToMany(std::span<const PeerId> peers, Channel channel,
                    std::span<const std::uint8_t> bytes);
    void Flush() override;
    void Disconnect(PeerId peer, std::uint32_t data) override;
    void DisconnectNow(PeerId peer, std::uint32_t data) override;
    void DisconnectDiscarding(PeerId peer, std::uint32_t data) override;

    bool IsConnected(PeerId peer) const;
    std::uint32_t RoundTripMs(PeerId peer) const;
    PeerQueue QueuedFor(PeerId peer) const override;
    PeerQueue QueuedTotal() const override { return total_queued_; }
    std::string AddressOf(PeerId peer) const override;
    std::uint16_t Port() const override;
    // The kernel counts its bookkeeping too: twice what it granted on Linux.
    std::size_t ReceiveBufferBytes() const override;
    TransportStats Stats();

private:
    Transport(_ENetHost* host, const TransportOptions& options);
    _ENetPeer* Find(PeerId id) const;
    PeerId IdOf(_ENetPeer* peer) const;
    bool Translate(const void* enet_event, TransportEvent& event);
    void ReleaseHeldPacket();
    void ConfigurePeer(_ENetPeer* peer) const;
    void Tally(_ENetPacket* packet, std::uint32_t slot);

    _ENetHost* host_ = nullptr;
    std::uint32_t unacknowledged_timeout_ms_ = 0;
    std::vector<std::uint32_t> generations_;
    // One per peer slot, never resized: every packet sent to one peer points at
    // its slot's tally until the library frees the packet.
    std::unique_ptr<QueueTally[]> tallies_;
    PeerQueue total_queued_;
    _ENetPacket* held_packet_ = nullptr;
    TransportStats stats_;
};

}  // namespace tess::net
