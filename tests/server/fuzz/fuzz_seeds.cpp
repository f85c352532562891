// Writes the fuzzers' seed corpora: for the decoder one packet per file,
// covering both directions and the value types; for the whole server (when a
// second folder is named) scripts of peers that sign in, meet in a room and
// play, in the script format of server_fuzzer.cpp.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/net/protocol_codec.h"

namespace net = tess::net;

namespace {

// The same seven values serve as instantiation data, stream contents and RPC arguments, so each of
// those messages starts the fuzzer off with a full mix of types. The result of PackValues is
// dereferenced unchecked, so the list has to stay one that it can pack.
net::PackedValues Values() {
    const std::vector<tess::NetValue> v = {std::monostate{},       true,
                                           std::int32_t{-5},       2.5f,
                                           tess::Vector3{1, 2, 3}, tess::Quaternion{},
                                           std::string("Fist,,")};
    return *net::PackValues(v);
}

// The comma fold encodes the messages from left to right into one buffer, so their order in the
// packet is the order of the arguments.
template <class... M>
std::vector<std::uint8_t> Packet(const M&... messages) {
    std::vector<std::uint8_t> bytes;
    (net::EncodeMessage(bytes, messages), ...);
    return bytes;
}

// Builds a server fuzzer script.
class ScriptWriter {
public:
    // The values are the operation numbers that the server fuzzer gets from `(b >> 2) % 6`, so
    // their order must follow its switch.
    enum Op : std::uint8_t { kConnect = 0, kDisconnect, kPacket, kWait, kAcknowledge, kPoll };

    // `peer` must be 0 to 3, or it would spill into the operation bits. Packet for peer 1 is (2 <<
    // 2) | 1 = 9, which the fuzzer splits back into 9 & 3 = 1 and 9 >> 2 = 2. The largest byte,
    // 23, leaves bit 0x80 clear, so scripted packets go on the reliable channel.
    ScriptWriter& Do(Op op, int peer) {
        bytes_.push_back(static_cast<std::uint8_t>((op << 2) | peer));
        return *this;
    }
    template <class... M>
    ScriptWriter& Say(int peer, const M&... messages) {
        const std::vector<std::uint8_t> packet = Packet(messages...);
        Do(kPacket, peer);
        // The length goes low byte first, as the fuzzer reads it: 300 bytes become 0x2c, 0x01. A
        // packet must stay below 65536 bytes, or the length would wrap and its tail would be read
        // as operations.
        bytes_.push_back(static_cast<std::uint8_t>(packet.size() & 0xff));
        bytes_.push_back(static_cast<std::uint8_t>(packet.size() >> 8));
        bytes_.insert(bytes_.end(), packet.begin(), packet.end());
        return *this;
    }
    // One tick is 25 ms, so Wait(40) is one second and the longest single wait, 255, is 6.375
    // seconds. The peer bits mean nothing here and are left 0.
    ScriptWriter& Wait(std::uint8_t ticks) {
        Do(kWait, 0);
        bytes_.push_back(ticks);
        return *this;
    }
    // The connect has to come first, because the fuzzer's host discards packets of a peer that is
    // not connected.
    ScriptWriter& Hello(int peer, const std::string& name) {
        return Do(kConnect, peer).Say(
            peer, net::Hello{net::kProtocolMagic, net::kProtocolVersion, TESS_VERSION, name, ""});
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

std::vector<std::vector<std::uint8_t>> ServerSeeds() {
    const net::RoomOptionsRecord options{4, true, true, {{"level", std::int32_t{3}}}};
    const net::JoinRandomRoom join{4, 0, {}, true, "", options};
    // Peer 0's character. The stream, RPC and ownership messages further down name its id 10001,
    // so they must change along with it.
    const net::Instantiate character{
        {10001, 10002}, "Player", {1, 2, 3}, {0, 0, 0, 1}, 0, false, 2, Values()};
    // Two peers send the same join request and act on each other's objects. Only peer 1 ever
    // acknowledges, so what is sent to peer 0 stays queued until it disconnects. The last wait,
    // 200 ticks, gives the server five seconds after that.
    ScriptWriter play;
    play.Hello(0, "Ana")
        .Say(0, net::GuestCreate{}, net::JoinLobby{"OnlineFreePlay", 1}, join)
        .Say(0, character, net::LoadScene{2})
        .Hello(1, "Bo")
        .Say(1, net::JoinLobby{"OnlineFreePlay", 1}, join)
        .Do(ScriptWriter::kAcknowledge, 1)
        .Say(1, net::Instantiate{{20001}, "Player", {}, {0, 0, 0, 1}, 0, false, 1, Values()})
        .Say(0, net::Stream{{{10001, Values()}}})
        .Say(1, net::Rpc{10001, 0, "Damage", Values()}, net::RequestOwnership{10001})
        .Say(0, net::TransferOwnership{10001, 2}, net::SetRoomProperties{{{"round", 2}}})
        .Wait(40)
        .Say(1, net::LeaveRoom{}, net::JoinRoom{"r"})
        .Do(ScriptWriter::kDisconnect, 0)
        .Wait(200);
    // Follows a named room through a change of master: peer 3 joins after the handover and the
    // destroy, and then peer 2 drops out.
    ScriptWriter master;
    master.Hello(0, "Cy")
        .Say(0, net::CreateRoom{"r", options, false}, net::SetRoomFlags{true, true, 3})
        .Say(0, net::Instantiate{{5001}, "Collectible", {}, {0, 0, 0, 1}, 0, true, 1, Values()},
             net::DeclareSceneView{12, 1})
        .Hello(2, "Di")
        .Say(2, net::JoinRoom{"r"}, net::RequestOwnership{12})
        .Say(0, net::SetMaster{2}, net::Destroy{5001})
        .Hello(3, "Ed")
        .Say(3, net::JoinRoom{"r"}, net::SetNickname{"Eddie"})
        .Do(ScriptWriter::kDisconnect, 2)
        .Wait(100);
    // Stays outside any room. The sign-ins name guests that a fresh in-memory database does not
    // hold, and peer 1 repeats its failed one within a single packet.
    ScriptWriter accounts;
    accounts.Hello(0, "Fa")
        .Say(0, net::GuestSignIn{"00ff00ff00ff00ff00ff", "abcd"}, net::PlayerInfoRequest{})
        .Say(0, net::GuestCreate{}, net::AccountSignOut{})
        .Hello(1, "Gu")
        .Say(1, net::GuestSignIn{"0000", "00"}, net::GuestSignIn{"0000", "00"})
        .Wait(255);
    return {play.Bytes(), master.Bytes(), accounts.Bytes()};
}

// Files are numbered by position, so a second run overwrites the same names. Binary mode keeps a
// byte such as 0x0a from being translated on platforms that do so.
void WriteSeeds(const std::filesystem::path& dir,
                const std::vector<std::vector<std::uint8_t>>& seeds) {
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(dir / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()),
                  static_cast<std::streamsize>(seeds[i].size()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: net_fuzz_seeds DIR [SERVER_DIR]\n");
        return 2;
    }
    const net::RoomOptionsRecord options{8, true, true, {{"level", std::int32_t{3}}}};
    // The first seven packets travel from client to server and the six from Welcome on from server
    // to client, giving seed-0 to seed-12.
    const std::vector<std::vector<std::uint8_t>> seeds = {
        Packet(net::Hello{net::kProtocolMagic, net::kProtocolVersion, "0.1.0", "Ana", "eu"}),
        Packet(net::JoinLobby{"OnlineFreePlay", 1},
               net::JoinRandomRoom{8, 0, {{"level", 4, 2}}, true, "", options}),
        Packet(net::CreateRoom{"r", options, false}, net::SetRoomFlags{false, true, 4}),
        Packet(net::Instantiate{
            {10001, 10002}, "Vehicles/Car/Sedan", {1, 2, 3}, {0, 0, 0, 1}, 0, false, 1, Values()}),
        Packet(net::Stream{{{10001, Values()}, {10002, Values()}}}),
        Packet(net::Rpc{10001, 0, "UpdateDetails", Values()}, net::Destroy{10001}),
        Packet(net::GuestSignIn{"00ff", "abcd"}, net::PlayerInfoRequest{}),
        Packet(net::Welcome{net::kProtocolVersion, "0.1.0", "eu", 1000}),
        Packet(net::RoomJoined{"r", true, 1, 1, 8, true, true, 2, {{"k", 1.0f}}, {{1, "a"}}}),
        Packet(net::Instantiated{1, 0, {5001}, "Collectible", {}, {}, 0, true, 1, Values()},
               net::OwnerChanged{5001, 2}),
        Packet(net::StreamFrom{2, 500, {{20001, Values()}}},
               net::RpcFrom{2, 20001, "Damage", Values()}),
        Packet(net::RequestFailed{3, 7, "no match"}, net::Kicked{13, "rate"}),
        Packet(net::PlayerInfo{"00ff", 1, 2, {{"anonymous"}}}),
    };
    WriteSeeds(argv[1], seeds);
    if (argc == 3) WriteSeeds(argv[2], ServerSeeds());
    return 0;
}
