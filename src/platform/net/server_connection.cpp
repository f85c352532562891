/*
 * Runs the client's side of one server connection as a chain of phases. Open starts the connect,
 * the transport's Connect event in Pump sends the Hello, and the Welcome found by OnPacket turns
 * Connecting into Ready. Outgoing messages wait in two packet builders until Flush. Pump delivers
 * incoming ones and also enforces both deadlines, so it has to be called regularly until the phase
 * is Closed. Whichever cause of closing is recorded first stays.
 */
#include "platform/net/server_connection.h"

#include <utility>

namespace tess::net {

namespace {

// Larger server packets than this are refused by the transport.
constexpr std::size_t kMaxServerPacketBytes = 1 << 20;

}  // namespace

std::unique_ptr<ServerConnection> ServerConnection::Open(const ConnectionOptions& options,
                                                         std::string& error) {
    TransportOptions transport_options;
    transport_options.max_peers = 1;
    transport_options.max_packet_bytes = kMaxServerPacketBytes;
    auto transport = Transport::Client(transport_options, error);
    if (!transport) return nullptr;
    const PeerId peer = transport->Connect(options.host, options.port, kProtocolMagic, error);
    if (!peer.Valid()) return nullptr;
    transport->Flush();
    return std::unique_ptr<ServerConnection>(
        new ServerConnection(std::move(transport), peer, options));
}

ServerConnection::ServerConnection(std::unique_ptr<Transport> transport, PeerId peer,
                                   ConnectionOptions options)
    : transport_(std::move(transport)), peer_(peer), options_(std::move(options)) {}

// Called on the transport's Connect event, because Transport::Send turns down a peer that is not
// connected yet. A field over its bound closes the connection before any of the Hello is sent.
void ServerConnection::SendHello() {
    Hello hello;
    hello.magic = kProtocolMagic;
    hello.protocol = kProtocolVersion;
    hello.app_version = options_.app_version;
    hello.nickname = options_.nickname;
    hello.region = options_.region;
    std::vector<std::uint8_t> bytes;
    if (!EncodeMessage(bytes, hello)) {
        Fail(DisconnectCause::Refused, "the app version, nickname or region cannot be sent");
        return;
    }
    transport_->Send(peer_, Channel::Reliable, bytes);
    transport_->Flush();
}

// Records the cause before closing, since CloseNow fills in ClientDisconnect when it finds none.
// Cause and reason are set together, so a later failure cannot put its reason beside an earlier
// cause.
void ServerConnection::Fail(DisconnectCause cause, std::string reason) {
    if (phase_ == Phase::Closed) return;
    if (cause_ == DisconnectCause::None) {
        cause_ = cause;
        reason_ = std::move(reason);
    }
    CloseNow();
}

// DisconnectNow produces no Disconnect event, so the phase is set here and not in Pump. Whatever
// is still in the builders stays unsent, as Flush does nothing once Closed.
void ServerConnection::CloseNow() {
    if (phase_ == Phase::Closed) return;
    transport_->DisconnectNow(peer_, kClientGoodbye);
    transport_->Flush();
    if (cause_ == DisconnectCause::None) cause_ = DisconnectCause::ClientDisconnect;
    phase_ = Phase::Closed;
}

void ServerConnection::Close(double now) {
    if (phase_ == Phase::Closed || phase_ == Phase::Closing) return;
    // Must precede Disconnect, after which the peer may no longer count as connected and Send
    // would refuse the queued packets.
    Flush();
    if (cause_ == DisconnectCause::None) cause_ = DisconnectCause::ClientDisconnect;
    if (!transport_connected_) {
        CloseNow();
        return;
    }
    transport_->Disconnect(peer_, kClientGoodbye);
    transport_->Flush();
    phase_ = Phase::Closing;
    // Without an answer to the goodbye, Pump closes by force: Close at 20.0 gives up at the first
    // Pump later than 21.0.
    close_deadline_ = now + 1.0;
}

void ServerConnection::Flush() {
    if (phase_ != Phase::Ready && phase_ != Phase::Closing) return;
    reliable_.Drain(
        [&](std::span<const std::uint8_t> p) { transport_->Send(peer_, Channel::Reliable, p); });
    unreliable_.Drain(
        [&](std::span<const std::uint8_t> p) { transport_->Send(peer_, Channel::Unreliable, p); });
    transport_->Flush();
}

void ServerConnection::OnPacket(std::span<const std::uint8_t> bytes, double now,
                                std::vector<ToClientMessage>& out) {
    decoded_.clear();
    std::string error;
    // The whole packet is decoded before any message is acted on, so a flaw in its last message
    // also withholds the good ones before it.
    if (!DecodeToClientPacket(bytes, decoded_, error)) {
        Fail(DisconnectCause::ProtocolError, "unreadable data from the server: " + error);
        return;
    }
    for (ToClientMessage& message : decoded_) {
        if (phase_ == Phase::Closed) return;
        ++messages_received_;
        if (const auto* refused = std::get_if<Refused>(&message)) {
            Fail(DisconnectCause::Refused, refused->reason);
            return;
        }
        if (const auto* kicked = std::get_if<Kicked>(&message)) {
            Fail(DisconnectCause::Kicked, kicked->reason);
            return;
        }
        if (const auto* welcome = std::get_if<Welcome>(&message)) {
            if (phase_ != Phase::Connecting) {
                Fail(DisconnectCause::ProtocolError, "a second welcome from the server");
                return;
            }
            welcome_ = *welcome;
            welcome_time_ = now;
            welcome_rtt_ms_ = transport_->RoundTripMs(peer_);
            phase_ = Phase::Ready;
        } else if (phase_ == Phase::Connecting) {
            Fail(DisconnectCause::ProtocolError, "the server spoke before its welcome");
            return;
        }
        out.push_back(std::move(message));
    }
}

void ServerConnection::Pump(double now, std::vector<ToClientMessage>& out) {
    if (phase_ == Phase::Closed) return;
    if (connect_deadline_ < 0) connect_deadline_ = now + options_.connect_timeout_seconds;
    TransportEvent event;
    bool have = transport_->Service(event, 0);
    while (have && phase_ != Phase::Closed) {
        switch (event.type) {
            case TransportEvent::Type::Connect:
                transport_connected_ = true;
                SendHello();
                break;
            case TransportEvent::Type::Receive:
                if (phase_ != Phase::Closing) OnPacket(event.data, now, out);
                break;
            case TransportEvent::Type::Disconnect:
                // After Close the cause is already ClientDisconnect, so the end of a graceful
                // close is not reported as a lost connection.
                if (cause_ == DisconnectCause::None) {
                    cause_ = transport_connected_ ? DisconnectCause::ConnectionLost
                                                  : DisconnectCause::ConnectFailed;
                    reason_ = transport_connected_ ? "connection to the server lost"
                                                   : "the server does not answer";
                }
                phase_ = Phase::Closed;
                break;
        }
        if (phase_ == Phase::Closed) break;
        have = transport_->CheckEvents(event);
    }
    // Checked after the events, so a Welcome read in this same call still beats the deadline. The
    // limit spans both the transport's connect and the wait for the Welcome.
    if (phase_ == Phase::Connecting && now > connect_deadline_) {
        Fail(DisconnectCause::ConnectFailed, "the server did not answer in time");
    } else if (phase_ == Phase::Closing && now > close_deadline_) {
        CloseNow();
    }
}

std::uint32_t ServerConnection::PingMs() const {
    return phase_ == Phase::Ready ? transport_->RoundTripMs(peer_) : 0;
}

// Adds half the round trip measured at the Welcome as its travel time; that figure is kept, so
// later ping changes do not make the clock jump. A Welcome stamped 50000 ms with an 80 ms round
// trip gives, 2 s after arrival, 50 + 2 + 0.04 = 52.04.
double ServerConnection::ServerTimeAt(double now) const {
    if (phase_ != Phase::Ready && phase_ != Phase::Closing) return 0;
    return welcome_.server_time_ms / 1000.0 + (now - welcome_time_) + welcome_rtt_ms_ / 2000.0;
}

double ServerConnection::ServerTimeOfStamp(std::uint32_t stamp_ms) const {
    // Unsigned difference: right across one wrap, and a connection never lasts 49 days.
    const std::uint32_t since_welcome = stamp_ms - welcome_.server_time_ms;
    // Summed in double so that it can pass 2^32: welcome 4294967000 and stamp 704 differ by 1000,
    // giving 4294968.0 s.
    return (static_cast<double>(welcome_.server_time_ms) + since_welcome) / 1000.0;
}

}  // namespace tess::net
