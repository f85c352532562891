/*
 * Wraps one ENet host, as server or client, and turns its events into TransportEvents that name a
 * peer by slot and generation. The generation of a slot rises when a connection takes it and again
 * when that connection ends, so Find rejects ids kept from an earlier one. A received packet stays
 * held until the next Service or CheckEvents call, which frees the bytes its event points to.
 * Packets sent with Send are counted per slot and in total until ENet frees them.
 */
#include "platform/net/transport.h"

#include <enet/enet.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>

namespace tess::net {

// The free callback is given nothing but the packet, so the packet points here and this points on
// to the shared total.
struct QueueTally {
    PeerQueue peer;
    PeerQueue* total = nullptr;
};

namespace {

// The library calls this once no peer holds the packet: sent unreliably, or
// acknowledged, or discarded with its peer's queues.
void ENET_CALLBACK UntallyPacket(ENetPacket* packet) {
    auto* tally = static_cast<QueueTally*>(packet->userData);
    tally->peer.bytes -= packet->dataLength;
    --tally->peer.packets;
    tally->total->bytes -= packet->dataLength;
    --tally->total->packets;
}

enet_uint32 PacketFlags(Channel channel) {
    return channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE
                                        : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
}

// Forcing passes net.core.rmem_max when the process may do so; otherwise the
// plain request, which the kernel caps there.
void SetReceiveBuffer(ENetSocket socket, std::size_t bytes) {
    if (bytes == 0) return;
    // Linux doubles the size it is given, so half of INT32_MAX is the most that still fits an int:
    // a 3 GiB request becomes 1073741823.
    const int size = static_cast<int>(std::min<std::size_t>(bytes, INT32_MAX / 2));
    if (setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) == 0) return;
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

// A null address makes a client socket with no fixed port. A successful enet_initialize is matched
// by one enet_deinitialize, here when the host cannot be made and otherwise in ~Transport.
ENetHost* CreateHost(const ENetAddress* address, const TransportOptions& options,
                     std::string& error) {
    if (enet_initialize() != 0) {
        error = "cannot initialise the network library";
        return nullptr;
    }
    ENetHost* host = enet_host_create(address, options.max_peers, kChannelCount, 0, 0);
    if (host == nullptr) {
        enet_deinitialize();
        error = address ? "cannot bind the UDP port" : "cannot create a UDP socket";
        return nullptr;
    }
    host->maximumPacketSize = options.max_packet_bytes;
    host->maximumWaitingData = options.max_waiting_bytes;
    SetReceiveBuffer(host->socket, options.receive_buffer_bytes);
    return host;
}

}  // namespace

std::unique_ptr<Transport> Transport::Listen(std::string_view bind_address, std::uint16_t port,
                                             const TransportOptions& options, std::string& error) {
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bind_address.empty() && bind_address != "0.0.0.0") {
        const std::string text(bind_address);
        if (enet_address_set_host_ip(&address, text.c_str()) != 0) {
            error = "not an IPv4 address: " + text;
            return nullptr;
        }
    }
    ENetHost* host = CreateHost(&address, options, error);
    if (host == nullptr) return nullptr;
    return std::unique_ptr<Transport>(new Transport(host, options));
}

std::unique_ptr<Transport> Transport::Client(const TransportOptions& options, std::string& error) {
    ENetHost* host = CreateHost(nullptr, options, error);
    if (host == nullptr) return nullptr;
    return std::unique_ptr<Transport>(new Transport(host, options));
}

Transport::Transport(_ENetHost* host, const TransportOptions& options)
    : host_(host),
      unacknowledged_timeout_ms_(options.unacknowledged_timeout_ms),
      generations_(host->peerCount, 0),
      tallies_(new QueueTally[host->peerCount]) {
    for (std::size_t i = 0; i < host->peerCount; ++i) tallies_[i].total = &total_queued_;
}

// Destroying the host frees the queued packets and so runs UntallyPacket, which needs the tallies;
// they are still there because members are destroyed after this body. The held packet has already
// left ENet's queues and has to be freed separately.
Transport::~Transport() {
    ReleaseHeldPacket();
    enet_host_destroy(host_);
    enet_deinitialize();
}

void Transport::ReleaseHeldPacket() {
    if (held_packet_ != nullptr) {
        enet_packet_destroy(held_packet_);
        held_packet_ = nullptr;
    }
}

PeerId Transport::IdOf(_ENetPeer* peer) const {
    const auto slot = static_cast<std::uint32_t>(peer - host_->peers);
    return PeerId{slot, generations_[slot]};
}

// An id {3, 5} stops matching once slot 3 moves on to generation 6. Peers still connecting or
// already disconnecting are found too, which is why the send functions test for the connected
// state themselves.
_ENetPeer* Transport::Find(PeerId id) const {
    if (!id.Valid() || id.slot >= host_->peerCount || generations_[id.slot] != id.generation)
        return nullptr;
    ENetPeer* peer = &host_->peers[id.slot];
    return peer->state == ENET_PEER_STATE_DISCONNECTED ? nullptr : peer;
}

// Only starts the handshake; its outcome arrives later as an event. The caller needs an id at
// once, so the generation is raised here and not at the Connect event.
PeerId Transport::Connect(std::string_view host, std::uint16_t port, std::uint32_t data,
                          std::string& error) {
    ENetAddress address{};
    const std::string text(host);
    if (enet_address_set_host(&address, text.c_str()) != 0) {
        error = "cannot resolve " + text;
        return {};
    }
    address.port = port;
    ENetPeer* peer = enet_host_connect(host_, &address, kChannelCount, data);
    if (peer == nullptr) {
        error = "no free connection slot";
        return {};
    }
    const auto slot = static_cast<std::uint32_t>(peer - host_->peers);
    ++generations_[slot];
    peer->data = peer;  // in use: its Connect event keeps this generation
    return PeerId{slot, generations_[slot]};
}

void Transport::ConfigurePeer(_ENetPeer* peer) const {
    // ENet's packet throttle drops unreliable packets while the round trip varies,
    // which frame-paced servicing makes it do all the time: whole seconds of stream
    // updates went missing on one machine. Streams are small and superseded by the
    // next one anyway, so they always go.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                 ENET_PEER_PACKET_THROTTLE_SCALE, 0);
    if (unacknowledged_timeout_ms_ != 0) {
        const enet_uint32 maximum = unacknowledged_timeout_ms_;
        // The minimum must not exceed the maximum: a setting of 3000 ms lowers ENet's usual 5000
        // ms minimum to 3000, while 10000 leaves it at 5000.
        const enet_uint32 minimum = std::min<enet_uint32>(ENET_PEER_TIMEOUT_MINIMUM, maximum);
        enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, minimum, maximum);
    }
}

// Call only for a packet ENet has accepted: one that is refused and destroyed must not run the
// callback, as nothing was added for it.
void Transport::Tally(_ENetPacket* packet, std::uint32_t slot) {
    QueueTally& tally = tallies_[slot];
    packet->userData = &tally;
    packet->freeCallback = UntallyPacket;
    tally.peer.bytes += packet->dataLength;
    ++tally.peer.packets;
    total_queued_.bytes += packet->dataLength;
    ++total_queued_.packets;
}

bool Transport::Translate(const void* raw, TransportEvent& event) {
    const auto& e = *static_cast<const ENetEvent*>(raw);
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const auto slot = static_cast<std::uint32_t>(e.peer - host_->peers);
            // An outgoing connection got its generation in Connect(); an
            // incoming one gets a fresh one now.
            if (e.peer->data == nullptr) ++generations_[slot];
            e.peer->data = e.peer;  // marks the slot as in use by this connection
            ConfigurePeer(e.peer);
            event = TransportEvent{
                TransportEvent::Type::Connect, IdOf(e.peer), Channel::Reliable, {}, 0};
            return true;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            held_packet_ = e.packet;
            // Send uses the Channel value as the ENet channel number, so Reliable has to stay 0
            // for this test to hold.
            event = TransportEvent{
                TransportEvent::Type::Receive, IdOf(e.peer),
                e.channelID == 0 ? Channel::Reliable : Channel::Unreliable,
                std::span<const std::uint8_t>(e.packet->data, e.packet->dataLength), 0};
            return true;
        case ENET_EVENT_TYPE_DISCONNECT: {
            // The id is built before the generation rises, so the caller gets the id it knows;
            // from then on Find no longer accepts it.
            event = TransportEvent{
                TransportEvent::Type::Disconnect, IdOf(e.peer), Channel::Reliable, {}, e.data};
            e.peer->data = nullptr;
            ++generations_[event.peer.slot];
            return true;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
    }
    return false;
}

// A negative timeout becomes 0, as the cast to unsigned would turn -1 into a wait of about 49
// days. An ENet error gives false, just like no event.
bool Transport::Service(TransportEvent& event, int timeout_ms) {
    ReleaseHeldPacket();
    ENetEvent e{};
    const int rc =
        enet_host_service(host_, &e, static_cast<enet_uint32>(timeout_ms < 0 ? 0 : timeout_ms));
    return rc > 0 && Translate(&e, event);
}

bool Transport::CheckEvents(TransportEvent& event) {
    ReleaseHeldPacket();
    ENetEvent e{};
    const int rc = enet_host_check_events(host_, &e);
    return rc > 0 && Translate(&e, event);
}

// True means queued, not delivered. ENet copies the bytes, so the caller may reuse its buffer on
// return.
bool Transport::Send(PeerId id, Channel channel, std::span<const std::uint8_t> bytes) {
    ENetPeer* peer = Find(id);
    if (peer == nullptr || peer->state != ENET_PEER_STATE_CONNECTED) return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), PacketFlags(channel));
    if (packet == nullptr) return false;
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    Tally(packet, id.slot);
    return true;
}

// Shares one reference-counted packet among the peers: with two connected and one stale id, two
// peers hold it and the result is true. It is not tallied, because its single userData cannot
// point to several slots, so QueuedFor covers only what went through Send.
bool Transport::SendToMany(std::span<const PeerId> peers, Channel channel,
                           std::span<const std::uint8_t> bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), PacketFlags(channel));
    if (packet == nullptr) return false;
    bool any = false;
    for (PeerId id : peers) {
        ENetPeer* peer = Find(id);
        if (peer == nullptr || peer->state != ENET_PEER_STATE_CONNECTED) continue;
        if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) == 0) any = true;
    }
    // ENet frees a packet once no peer holds it; one that nobody took is ours.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    return any;
}

void Transport::Flush() {
    enet_host_flush(host_);
}

// Lets the queued packets go out first; the slot's generation rises when the Disconnect event
// comes through Translate.
void Transport::Disconnect(PeerId id, std::uint32_t data) {
    if (ENetPeer* peer = Find(id)) enet_peer_disconnect_later(peer, data);
}

// Drops the queued packets but still notifies a connected peer and waits for its answer, so a
// Disconnect event follows here too.
void Transport::DisconnectDiscarding(PeerId id, std::uint32_t data) {
    if (ENetPeer* peer = Find(id)) enet_peer_disconnect(peer, data);
}

void Transport::DisconnectNow(PeerId id, std::uint32_t data) {
    if (ENetPeer* peer = Find(id)) {
        enet_peer_disconnect_now(peer, data);
        // No event follows, so this repeats what Translate does on a disconnect. If data stayed
        // set, the next incoming connection in this slot would pass for an outgoing one and get no
        // fresh generation.
        peer->data = nullptr;
        ++generations_[id.slot];
    }
}

bool Transport::IsConnected(PeerId id) const {
    const ENetPeer* peer = Find(id);
    return peer != nullptr && peer->state == ENET_PEER_STATE_CONNECTED;
}

std::uint32_t Transport::RoundTripMs(PeerId id) const {
    const ENetPeer* peer = Find(id);
    return peer ? peer->roundTripTime : 0;
}

PeerQueue Transport::QueuedFor(PeerId id) const {
    return Find(id) != nullptr ? tallies_[id.slot].peer : PeerQueue{};
}

std::string Transport::AddressOf(PeerId id) const {
    const ENetPeer* peer = Find(id);
    if (peer == nullptr) return "?";
    char ip[64] = {};
    if (enet_address_get_host_ip(&peer->address, ip, sizeof ip) != 0) return "?";
    return std::string(ip) + ":" + std::to_string(peer->address.port);
}

std::uint16_t Transport::Port() const {
    return host_->address.port;
}

// Asks the kernel what it really granted. Linux reports the doubled size, so an uncapped request
// for 1048576 reads back as 2097152.
std::size_t Transport::ReceiveBufferBytes() const {
    int size = 0;
    socklen_t length = sizeof size;
    if (getsockopt(host_->socket, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0 || size < 0) return 0;
    return static_cast<std::size_t>(size);
}

// ENet's counters are 32 bits wide and left to the application to reset. Clearing them after
// adding them to the running totals keeps traffic from being counted twice: 300 bytes, then 200
// more, read as 300 and then 500.
TransportStats Transport::Stats() {
    stats_.datagrams_sent += host_->totalSentPackets;
    stats_.bytes_sent += host_->totalSentData;
    stats_.datagrams_received += host_->totalReceivedPackets;
    stats_.bytes_received += host_->totalReceivedData;
    host_->totalSentPackets = host_->totalSentData = 0;
    host_->totalReceivedPackets = host_->totalReceivedData = 0;
    return stats_;
}

}  // namespace tess::net
