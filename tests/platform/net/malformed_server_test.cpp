/*
 * Runs a real NetClient against a local transport whose replies are chosen byte for byte, and
 * checks how the client ends the connection. Each case waits for the client's first message, sends
 * its packets in order, and then compares the cause and reason that reach the listener. Server and
 * client are polled in turn on one thread, so neither may block. In no case may an instantiated
 * object reach the listener.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/log.h"
#include "platform/net/net_client.h"
#include "platform/net/protocol_codec.h"
#include "platform/net/transport.h"
#include "recording_listener.h"

namespace tess {
namespace {

using net::ByteWriter;

// A fake server that answers the client's Hello with the bytes of a case.
struct ServerReply {
    // The cause alone can't tell two protocol errors apart, so reason_part is also searched for in
    // the reported reason. It is a substring, which leaves the rest of the wording free to change.
    const char* name;
    std::function<std::vector<std::vector<std::uint8_t>>()> packets;
    DisconnectCause expected;
    const char* reason_part;
};

std::vector<std::uint8_t> Encoded(const auto& message) {
    std::vector<std::uint8_t> bytes;
    net::EncodeMessage(bytes, message);
    return bytes;
}

std::vector<std::uint8_t> WelcomeBytes() {
    return Encoded(net::Welcome{net::kProtocolVersion, "test", "eu", 0});
}

// The actor is local player, master and sole member at once, so the message is consistent in
// itself and only the number can be at fault.
std::vector<std::uint8_t> JoinedAsBytes(std::int32_t actor) {
    net::RoomJoined joined;
    joined.name = "r";
    joined.local_actor = actor;
    joined.master_actor = actor;
    joined.max_players = 4;
    joined.scene_index = -1;
    joined.members = {{actor, "me"}};
    return Encoded(joined);
}

std::vector<std::uint8_t> InstantiatedBytes(std::int32_t creator, std::int32_t view_id) {
    net::Instantiated m;
    m.creator = creator;
    m.owner = creator;
    m.view_ids = {view_id};
    m.resource = "Thing";
    return Encoded(m);
}

TEST(MalformedServer, ClientEndsTheConnectionAndSurvives) {
    // Cases that test something after the handshake send WelcomeBytes first. Without it the client
    // would stop at "before its welcome" and never reach the fault under test.
    const std::vector<ServerReply> cases = {
        {"garbage",
         [] {
             return std::vector<std::vector<std::uint8_t>>{{0xde, 0xad, 0xbe, 0xef}};
         },
         DisconnectCause::ProtocolError, "unreadable"},
        {"refusal",
         [] {
             return std::vector<std::vector<std::uint8_t>>{
                 Encoded(net::Refused{static_cast<std::uint16_t>(ErrorCode::ProtocolMismatch),
                                      "protocol version 1 is not supported"})};
         },
         DisconnectCause::Refused, "protocol version"},
        {"room before welcome",
         [] { return std::vector<std::vector<std::uint8_t>>{Encoded(net::RoomLeft{})}; },
         DisconnectCause::ProtocolError, "before its welcome"},
        {"client kind from the server",
         [] {
             // LeaveRoom is well formed, but it is a kind that only travels to the server, so the
             // client's decoder reports it as unreadable just like garbage.
             return std::vector<std::vector<std::uint8_t>>{WelcomeBytes(),
                                                           Encoded(net::LeaveRoom{})};
         },
         DisconnectCause::ProtocolError, "unreadable"},
        {"non-finite stream value",
         [] {
             std::vector<std::uint8_t> stream;
             ByteWriter w(stream);
             w.U8(static_cast<std::uint8_t>(net::MessageKind::StreamFrom));
             // One stream update, written by hand: sender 2, a zero U32, one entry for view 20001,
             // and one value in it. Everything up to the float is valid, so the refusal can only
             // come from the NaN.
             w.VarI64(2), w.U32(0), w.VarU64(1), w.VarI64(20001), w.VarU64(1);
             w.U8(static_cast<std::uint8_t>(net::ValueTag::Float));
             w.U32(0x7fc00000u);  // NaN
             return std::vector<std::vector<std::uint8_t>>{WelcomeBytes(), stream};
         },
         DisconnectCause::ProtocolError, "StreamFrom"},
        {"actor number out of range",
         [] {
             // A bad number for the local actor is fatal, unlike in the next case, where it
             // belongs to someone else's object.
             return std::vector<std::vector<std::uint8_t>>{WelcomeBytes(),
                                                           JoinedAsBytes(INT32_MAX)};
         },
         DisconnectCause::ProtocolError, "out of range"},
        {"instantiation by an actor out of range",
         [] {
             // The two instantiations must be ignored rather than end the connection. The kick
             // behind them proves it: its reason can only arrive if the client is still reading,
             // and the empty infos show that neither object was reported.
             return std::vector<std::vector<std::uint8_t>>{
                 WelcomeBytes(), JoinedAsBytes(2), InstantiatedBytes(INT32_MAX, INT32_MAX - 5),
                 InstantiatedBytes(kMaxActorNumber + 1, 2147480001),
                 Encoded(net::Kicked{13, "done"})};
         },
         DisconnectCause::Kicked, "done"},
        {"kick",
         [] {
             return std::vector<std::vector<std::uint8_t>>{
                 WelcomeBytes(), Encoded(net::Kicked{13, "more than 400 messages per second"})};
         },
         DisconnectCause::Kicked, "messages per second"},
    };
    for (const ServerReply& c : cases) {
        std::string error;
        // Port 0 lets the system pick a free port, which the settings below read back from the
        // server.
        auto server = net::Transport::Listen("127.0.0.1", 0, net::TransportOptions{4}, error);
        ASSERT_TRUE(server) << error;
        Log log;
        NetClient client(log);
        testing::RecordingListener listener;
        client.SetListener(&listener);
        NetSettings settings;
        settings.server_port = server->Port();
        ASSERT_TRUE(client.Connect(settings));

        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        bool replied = false;
        // The time limit keeps a client that never disconnects from hanging the test. The loop
        // then ends with the listener's cause still None, and the expectations fail under the
        // case's name.
        while (client.State() != ClientState::Disconnected && elapsed() < 3.0) {
            net::TransportEvent event;
            while (server->Service(event, 0)) {
                // Only the first message received is answered, so later client traffic cannot
                // trigger the packets a second time.
                if (event.type == net::TransportEvent::Type::Receive && !replied) {
                    replied = true;
                    // Every inner vector goes out as its own reliable packet, which keeps the
                    // welcome ahead of what follows it.
                    for (const auto& packet : c.packets())
                        server->Send(event.peer, net::Channel::Reliable, packet);
                }
            }
            server->Flush();
            client.Service(elapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(listener.cause, c.expected) << c.name << ": " << listener.reason;
        EXPECT_NE(listener.reason.find(c.reason_part), std::string::npos)
            << c.name << ": " << listener.reason;
        EXPECT_FALSE(client.IsConnected()) << c.name;
        EXPECT_TRUE(listener.infos.empty()) << c.name;
    }
}

}  // namespace
}  // namespace tess
