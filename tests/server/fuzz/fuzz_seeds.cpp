// Writes the fuzzer's seed corpus: one packet per file, covering both
// directions and the value types.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/net/protocol_codec.h"

namespace net = tess::net;

namespace {

// One value of each kind, starting with the empty one, so that any seed carrying this list
// exercises the whole value decoder. The dereference relies on PackValues accepting the list.
net::PackedValues Values() {
    const std::vector<tess::NetValue> v = {std::monostate{},       true,
                                           std::int32_t{-5},       2.5f,
                                           tess::Vector3{1, 2, 3}, tess::Quaternion{},
                                           std::string("Fist,,")};
    return *net::PackValues(v);
}

// The fold encodes the messages from left to right into one buffer, so a packet of two messages is
// simply their bytes back to back.
template <class... M>
std::vector<std::uint8_t> Packet(const M&... messages) {
    std::vector<std::uint8_t> bytes;
    (net::EncodeMessage(bytes, messages), ...);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: net_fuzz_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const net::RoomOptionsRecord options{8, true, true, {{"level", std::int32_t{3}}}};
    // The first seven packets go from client to server and the last six from server to client.
    // Directions are not mixed within a packet, because each decoder reads only one of them.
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
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        // The index names the file, so the thirteen packets become seed-0 to seed-12 and a rerun
        // overwrites them. Binary mode keeps bytes that look like line ends from being translated
        // on some platforms.
        std::ofstream out(dir / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()),
                  static_cast<std::streamsize>(seeds[i].size()));
    }
    return 0;
}
