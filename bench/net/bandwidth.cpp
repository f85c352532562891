// Bandwidth: the bytes per second that one member receives per remote on-foot character at
// the default rates, in an 8-member room on a local tessmara-server (in-process, real
// sockets). Each character streams the on-foot values of the character stream: the 18
// values sent always, the on-foot group, the two reaction and combat slots (none while their
// timers are out) and the two ragdoll flags of a mode that allows ragdolls. The owners'
// updates are spread over the stream interval, so the server cannot bundle several of them
// into one datagram towards the observer. Prints the figure and its ratio to the goal of
// 1.5 KB/s (at most 1.0 meets it), and the datagrams the member receives per second with the
// server on its send tick beside one that sends after every poll.
//
//   bench_bandwidth [MEMBERS] [SECONDS]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/network/network_session.h"
#include "server/room_server.h"

namespace {

using namespace tess;
using WallClock = std::chrono::steady_clock;

constexpr double kGoalBytesPerSecond = 1500.0;
constexpr double kFrameSeconds = 1.0 / 60.0;
// IPv4 and UDP headers of one datagram, which the transport's byte counts leave out.
constexpr double kIpUdpHeaderBytes = 28.0;

// A walking character: position and heading change every frame, the rest holds still as it
// does for most of a walk.
class OnFootCharacter final : public Behaviour, public NetworkStreamed {
public:
    void Update() override {
        angle += 0.5f * static_cast<float>(kFrameSeconds);
        GetTransform().SetPosition(
            {100.0f + 8.0f * std::cos(angle), 1.02f, 200.0f + 8.0f * std::sin(angle)});
    }

    void WriteStream(StreamWriter& s) override {
        const Vector3 position = GetTransform().Position();
        s.Write(true);                                    // 1 IsGrounded
        s.Write(false);                                   // 2 InVehicle
        s.Write(std::int32_t{0});                         // 3 WhichSeat
        s.Write(std::int32_t{1});                         // 4 ActiveItem
        s.Write(false);                                   // 5 IsAiming
        s.Write(false);                                   // 6 IsAction
        s.Write(87.5f);                                   // 7 HealthAmount
        s.Write(40.0f);                                   // 8 ShieldAmount
        s.Write(false);                                   // 9 IsThrow
        s.Write(0.0f);                                    // 10 WhichReload
        s.Write(std::string_view("Fist,Pistol,AK47,,"));  // 11 ActiveItemName
        s.Write(false);                                   // 12 IsMasterPlayer
        s.Write(std::int32_t{0});                         // 13 HitType
        s.Write(false);                                   // 14 OnPhone
        s.Write(false);                                   // 15 OnCall
        s.Write(0.0f);                                    // 16 ActionTimestamp
        s.Write(false);                                   // 17 InTurrent
        s.Write(false);                                   // 18 SendRotInfo
        s.Write(false);                                   // 24 InWater
        s.Write(0.0f);                                    // 25 WaterLevel
        s.Write(false);                                   // 26 IsWaddle
        s.Write(position);                                // 27 Pos
        s.Write(Vector3{0.0f, angle * 57.29578f, 0.0f});  // 28 Rot
        s.Write(0.0f);                                    // 29 CombatTimestamp
        s.Write(0.0f);                                    // 30 ReactionTimestamp
        s.Write(0.0f);                                    // 31 ActiveEmote
        s.Write(false);                                   // 32 IsCrouch
        s.WriteNone();                                    // 34 WhichReaction: its timer is out
        s.WriteNone();                                    // 35 WhichCombat: likewise
        s.Write(false);                                   // 36 IsRagdolled
        s.Write(false);                                   // 38 FromRagdolledSetup
    }

    void ReadStream(StreamReader& s, const RpcInfo&) override {
        valuesRead += s.Count();
        ++updatesRead;
    }

    float angle = 0.0f;
    std::size_t valuesRead = 0;
    std::size_t updatesRead = 0;
};

struct RoomMember {
    explicit RoomMember(int index) {
        NetSettings settings;  // the default rates
        settings.nickname = "m" + std::to_string(index);
        session = &context.AddService(std::make_unique<NetworkSession>(context, settings));
        session->SetSpawner(
            [this](std::string_view resource, const Vector3& p, const Quaternion& r) {
                GameObject& object = context.CreateObject(std::string(resource));
                object.GetTransform().SetPositionAndRotation(p, r);
                object.AddComponent<NetworkView>();
                object.AddComponent<OnFootCharacter>();
                return &object;
            });
    }
    EngineContext context;
    NetworkSession* session = nullptr;
};

double Since(WallClock::time_point t0) {
    return std::chrono::duration<double>(WallClock::now() - t0).count();
}

// On its send tick the server sends as tessmara-server does; unpaced, after every poll.
void PollServer(server::RoomServer& server, bool paced) {
    if (paced) {
        server.PollPaced(0);
    } else {
        server.Poll(0);
    }
}

// Frames at 60 per second of real time for everyone, the server polled in between.
void Run(server::RoomServer& server, bool paced, std::vector<std::unique_ptr<RoomMember>>& members,
         double seconds) {
    const WallClock::time_point start = WallClock::now();
    int frame = 0;
    while (Since(start) < seconds) {
        PollServer(server, paced);
        for (auto& m : members) m->context.Tick(static_cast<float>(kFrameSeconds));
        ++frame;
        const auto next = start + std::chrono::duration_cast<WallClock::duration>(
                                      std::chrono::duration<double>(frame * kFrameSeconds));
        while (WallClock::now() < next) {
            PollServer(server, paced);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
}

std::size_t OneUpdateBytes() {
    EngineContext context;
    GameObject& object = context.CreateObject("Character");
    OnFootCharacter& character = object.AddComponent<OnFootCharacter>();
    StreamWriter writer(64);
    character.WriteStream(writer);
    return writer.Values().bytes.size();
}

// Prints the figures of one room and returns the datagrams per second its observer received;
// nothing when the room did not come together.
std::optional<double> Measure(int memberCount, double seconds, bool paced) {
    Log serverLog;
    server::ServerConfig config;
    config.bind = "127.0.0.1";
    config.port = 0;
    config.db = ":memory:";
    std::string error;
    auto server = server::RoomServer::Create(config, serverLog, error);
    if (!server) {
        std::fprintf(stderr, "bench_bandwidth: %s\n", error.c_str());
        return std::nullopt;
    }
    NetSettings connect;
    connect.server_port = server->Port();

    std::vector<std::unique_ptr<RoomMember>> members;
    for (int i = 0; i < memberCount; ++i) {
        members.push_back(std::make_unique<RoomMember>(i));
        RoomMember& m = *members.back();
        m.session->ConnectUsingSettings(connect);
        // Joins at different frames of the 100 ms stream interval, so the owners' updates
        // reach the server apart and each comes in a datagram of its own, as they do from
        // players on their own machines.
        Run(*server, paced, members, 0.3 + (i % 6) * kFrameSeconds);
        m.session->JoinOrCreateRoom("bandwidth");
        Run(*server, paced, members, 0.3);
        if (!m.session->InRoom() || !m.session->Instantiate("Character", {}, {})) {
            std::fprintf(stderr, "bench_bandwidth: member %d did not get into the room\n", i);
            return std::nullopt;
        }
    }
    Run(*server, paced, members, 2.0);  // every copy exists and streams flow

    RoomMember& observer = *members.front();
    std::vector<OnFootCharacter*> copies;
    for (OnFootCharacter* c : observer.context.FindObjectsOfType<OnFootCharacter>()) {
        if (!c->GetComponent<NetworkView>()->IsMine()) copies.push_back(c);
    }
    const int remotes = memberCount - 1;
    if (static_cast<int>(copies.size()) != remotes) {
        std::fprintf(stderr, "bench_bandwidth: %zu remote characters, expected %d\n", copies.size(),
                     remotes);
        return std::nullopt;
    }
    std::size_t updatesBefore = 0;
    for (const OnFootCharacter* c : copies) updatesBefore += c->updatesRead;
    const NetClientStats before = observer.session->Stats();
    const WallClock::time_point t0 = WallClock::now();
    Run(*server, paced, members, seconds);
    const double elapsed = Since(t0);
    const NetClientStats after = observer.session->Stats();
    std::size_t updates = 0;
    for (const OnFootCharacter* c : copies) updates += c->updatesRead;
    updates -= updatesBefore;

    const double enetBytes = static_cast<double>(after.bytes_received - before.bytes_received);
    const double datagrams =
        static_cast<double>(after.datagrams_received - before.datagrams_received);
    const double perRemote = enetBytes / remotes / elapsed;
    const double perRemoteWire = (enetBytes + datagrams * kIpUdpHeaderBytes) / remotes / elapsed;

    std::printf("%s: room of %d members, %d remote on-foot characters, %.1f s measured\n",
                paced ? "on the send tick" : "sending after every poll", memberCount, remotes,
                elapsed);
    std::printf("rates: %.0f stream updates and %d packet flushes per second\n",
                observer.session->SerializationRate(), observer.session->SendRate());
    std::printf("one update: 31 values, %zu bytes of values\n", OneUpdateBytes());
    std::printf("updates received per remote character: %.1f per second\n",
                static_cast<double>(updates) / remotes / elapsed);
    std::printf("datagrams received: %.1f per second\n", datagrams / elapsed);
    std::printf("bytes/s per remote character (UDP payload, ENet headers included): %.0f\n",
                perRemote);
    std::printf("bytes/s per remote character (with IPv4 and UDP headers): %.0f\n", perRemoteWire);
    std::printf(
        "ratio to the goal of %.0f B/s: %.2f (with IP/UDP headers %.2f); at most 1.0 "
        "meets it\n",
        kGoalBytesPerSecond, perRemote / kGoalBytesPerSecond, perRemoteWire / kGoalBytesPerSecond);
    return datagrams / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    const int memberCount = argc > 1 ? std::max(2, std::atoi(argv[1])) : 8;
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10.0;
    const std::optional<double> unpaced = Measure(memberCount, seconds, false);
    const std::optional<double> paced = Measure(memberCount, seconds, true);
    if (!unpaced || !paced) return 1;
    std::printf(
        "datagrams per member per second: %.1f after every poll, %.1f on the send tick "
        "(ratio %.2f)\n",
        *unpaced, *paced, *paced / *unpaced);
    return 0;
}
