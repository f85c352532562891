#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "online_play_support.h"

namespace tess::multiprocess {
namespace {

using Games = std::vector<std::unique_ptr<GameProcess>>;

// A killed game stops answering; the server lets it go after this long.
constexpr double kLostPeerSeconds = 3.0;
// How far another game's view of a character that stands still may be from where it stands.
constexpr double kConvergedMetres = 0.3;
// How long another game's view of a moving character may trail it: the owner sends ten
// updates a second and the others show them interpolated. (Two characters placed on one
// spot push each other along for good, so not every character comes to rest.)
constexpr double kViewLagSeconds = 0.4;
// Everything a test waits for (sign-in, matchmaking, a match load, a departure) comes well
// within this, also in the sanitizer build.
constexpr double kPatienceSeconds = 45.0;

std::string Script(const std::string& name) {
    return std::string(TESS_SCRIPTS_DIR) + "/" + name;
}

// Every game of `games` sees `count` members, each with a character.
bool AllSeeAll(const Games& games, std::size_t count) {
    for (const auto& game : games) {
        const nlohmann::json line = game->Latest();
        if (!line.is_object() || !line["members"].is_array() || line["members"].size() != count)
            return false;
        for (const nlohmann::json& member : line["members"]) {
            if (member["position"].is_null()) return false;
        }
    }
    return true;
}

// Where some game sees another game's character away from where that game has it: "" once
// every view agrees.
std::string Disagreement(const Games& games) {
    for (const auto& viewer : games) {
        const nlohmann::json seen = viewer->Latest();
        for (const auto& other : games) {
            if (other == viewer) continue;
            const nlohmann::json own = other->Latest()["localPlayer"];
            const std::optional<nlohmann::json> there = MemberPosition(seen, other->Name());
            if (!own.is_object() || !there) return viewer->Name() + " lacks " + other->Name();
            const double speed = Distance(own["velocity"], nlohmann::json::array({0, 0, 0}));
            if (Distance(*there, own["position"]) > kConvergedMetres + speed * kViewLagSeconds) {
                return viewer->Name() + " sees " + other->Name() + " at " + there->dump() +
                       ", which has itself at " + own["position"].dump();
            }
        }
    }
    return "";
}

// How far the game's character went from where its trace first saw it.
double DistanceWalked(const GameProcess& game) {
    for (const nlohmann::json& line : game.Trace()) {
        if (line["localPlayer"].is_object()) {
            return Distance(line["localPlayer"]["position"],
                            game.Latest()["localPlayer"]["position"]);
        }
    }
    return 0.0;
}

int CountLines(const nlohmann::json& report, const std::string& prefix) {
    int count = 0;
    for (const nlohmann::json& line : report["log"]) {
        count += line.get<std::string>().rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

std::optional<int> MemberActor(const nlohmann::json& report, const std::string& name) {
    for (const nlohmann::json& member : report["online"]["members"]) {
        if (member["name"] == name) return member["actor"].get<int>();
    }
    return std::nullopt;
}

class OnlinePlay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(server.Address().empty()) << server.Output(); }

    void TearDown() override {
        if (!HasFailure()) return;
        for (const auto& game : games) {
            ADD_FAILURE() << game->Name() << ": " << game->Latest().dump() << "\n"
                          << game->Output();
        }
    }

    GameProcess& Start(const std::string& name, const std::string& script = "") {
        GameOptions options;
        options.name = name;
        options.script = script;
        return Start(std::move(options));
    }

    GameProcess& Start(GameOptions options) {
        games.push_back(std::make_unique<GameProcess>(folder, server, std::move(options)));
        return *games.back();
    }

    // Stops every game and gives the reports, each checked for a clean end.
    std::vector<nlohmann::json> StopAll() {
        std::vector<nlohmann::json> reports;
        for (const auto& game : games) {
            EXPECT_EQ(game->Stop(), 0) << game->Name();
            reports.push_back(game->Report());
        }
        return reports;
    }

    TestFolder folder;
    LocalServer server{folder, kLostPeerSeconds};
    Games games;
};

// ---- Meeting in a room -------------------------------------------------------------------

class OnlineRoom : public OnlinePlay, public ::testing::WithParamInterface<int> {};

// Every game walks a little and stands; each ends up seeing every other character where it
// stands, in one room, with one load of the match (the joiners follow the master's load).
TEST_P(OnlineRoom, GamesMeetAndSeeEachOthersCharactersConverge) {
    const int count = GetParam();
    for (int i = 0; i < count; ++i)
        Start("Player" + std::to_string(i + 1), Script("walk_a_little.json"));

    ASSERT_TRUE(WaitFor(kPatienceSeconds, [&] { return AllSeeAll(games, count); }));
    std::string disagreement;
    EXPECT_TRUE(WaitFor(kPatienceSeconds, [&] {
        for (const auto& game : games) {
            const nlohmann::json line = game->Latest();
            if (line["gameTime"].get<double>() < 10.0) return false;  // the walk is over
        }
        disagreement = Disagreement(games);
        return disagreement.empty();
    })) << disagreement;
    for (const auto& game : games) EXPECT_GT(DistanceWalked(*game), 0.5) << game->Name();

    const std::vector<nlohmann::json> reports = StopAll();
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const nlohmann::json& report = reports[i];
        ASSERT_TRUE(report.is_object()) << games[i]->Name();
        EXPECT_EQ(report["frontEnd"]["room"], reports[0]["frontEnd"]["room"]);
        EXPECT_EQ(report["online"]["server"], server.Address());
        EXPECT_EQ(CountLines(report, "LoadScene 2"), 1) << games[i]->Name();
        EXPECT_EQ(CountLines(report, "World OnlineWorld"), 1) << games[i]->Name();
        std::set<std::string> names;
        for (const nlohmann::json& character : report["characters"]) {
            EXPECT_TRUE(names.insert(character["name"].get<std::string>()).second)
                << games[i]->Name() << " lists " << character["name"] << " twice";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Games, OnlineRoom, ::testing::Values(2, 8),
                         [](const auto& info) { return std::to_string(info.param) + "Games"; });

// ---- Leaving without a word ----------------------------------------------------------------

// The master is killed: the others lose its character within the server's timeout, one of
// them becomes the master and speaks for every room object; none is left to the dead one.
TEST_F(OnlinePlay, AKilledMasterDisappearsAndItsRoomObjectsMoveToTheNewMaster) {
    GameProcess& master = Start("Master");
    ASSERT_TRUE(WaitFor(kPatienceSeconds, [&] { return AllSeeAll(games, 1); }));
    Start("Second");
    Start("Third");
    ASSERT_TRUE(WaitFor(kPatienceSeconds, [&] { return AllSeeAll(games, 3); }));
    int masterActor = 0;
    const nlohmann::json seen = games[1]->Latest();
    for (const nlohmann::json& member : seen["members"]) {
        if (member["name"] == "Master") masterActor = member["actor"].get<int>();
    }

    master.Kill();
    master.Wait(10.0);
    const auto killed = std::chrono::steady_clock::now();
    const auto gone = [&] {
        for (std::size_t i = 1; i < games.size(); ++i) {
            const nlohmann::json line = games[i]->Latest();
            if (MemberPosition(line, "Master") || line["members"].size() != 2) return false;
        }
        return true;
    };
    ASSERT_TRUE(WaitFor(kPatienceSeconds, gone));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    // The transport checks a silent peer's timeout only when a retransmission timer of its
    // oldest unanswered packet runs out, and that timer doubles with each attempt: the loss
    // is seen between one and about two timeouts after the last answer (keep-alives go
    // every 0.5 s), then a frame or two later in the others' rooms.
    EXPECT_LE(seconds, 2.0 * kLostPeerSeconds + 1.5);
    games.erase(games.begin());

    const std::vector<nlohmann::json> reports = StopAll();
    ASSERT_TRUE(reports[0].is_object() && reports[1].is_object());
    const auto masterOf = [](const nlohmann::json& report) {
        std::vector<int> masters;
        for (const nlohmann::json& member : report["online"]["members"]) {
            if (member["master"].get<bool>()) masters.push_back(member["actor"].get<int>());
        }
        return masters;
    };
    // Each report is taken while the other game may already have gone: in each, one member
    // that is not the dead one is the master and speaks for every room object.
    int roomObjects = 0;
    for (const nlohmann::json& report : reports) {
        const std::vector<int> master = masterOf(report);
        ASSERT_EQ(master.size(), 1u);
        EXPECT_NE(master[0], masterActor);
        for (const nlohmann::json& object : report["online"]["objects"]) {
            if (object["room"].get<bool>()) {
                ++roomObjects;
                EXPECT_EQ(object["controller"], master[0]) << object.dump();
            } else {
                EXPECT_NE(object["creator"], masterActor)
                    << "the dead master's object " << object.dump();
            }
        }
    }
    EXPECT_GT(roomObjects, 0) << "the room made no room objects to hand over";
}

// ---- Joining late --------------------------------------------------------------------------

// A game that joins a room already playing gets every object the room holds: the same
// networked objects as the master, with the same members speaking for them.
TEST_F(OnlinePlay, ALateJoinerReceivesEveryBufferedInstantiation) {
    Start("First");
    Start("Second");
    ASSERT_TRUE(WaitFor(kPatienceSeconds, [&] { return AllSeeAll(games, 2); }));
    GameProcess& late = Start("Late");
    ASSERT_TRUE(WaitFor(kPatienceSeconds, [&] { return AllSeeAll(games, 3); }));

    // The late joiner first, so that the master's report is taken after it has gone.
    ASSERT_EQ(late.Stop(), 0);
    const nlohmann::json joined = late.Report();
    ASSERT_TRUE(joined.is_object());
    const std::optional<int> lateActor = MemberActor(joined, "Late");
    ASSERT_TRUE(lateActor);
    games.pop_back();
    const nlohmann::json master = StopAll()[0];
    ASSERT_TRUE(master.is_object());

    const auto objectsOf = [&](const nlohmann::json& report) {
        std::map<int, int> controllers;
        for (const nlohmann::json& object : report["online"]["objects"]) {
            if (object["creator"] != *lateActor)
                controllers[object["id"].get<int>()] = object["controller"].get<int>();
        }
        return controllers;
    };
    const std::map<int, int> there = objectsOf(master);
    EXPECT_FALSE(there.empty());
    EXPECT_EQ(objectsOf(joined), there);
}

// ---- A player's own way in -----------------------------------------------------------------

// A new player's first start (from the boot scene, offline), then the next start: the boot
// signs in, the lobby shows, the player picks the online mode and taps Play, and the game
// lands in the room another game is playing in.
TEST_F(OnlinePlay, FromTheBootSceneThroughTheLobbyToTheSameRoom) {
    Start("Host");
    ASSERT_TRUE(WaitFor(kPatienceSeconds, [&] { return AllSeeAll(games, 1); }));

    const std::string data = folder.Path() + "/robin.data";
    GameOptions firstStart;
    firstStart.name = "FirstStart";
    firstStart.mode = "";
    firstStart.seconds = 12.0;
    firstStart.dataDir = data;
    firstStart.script = std::string(TESS_APP_SCRIPTS_DIR) + "/first_start.json";
    GameProcess first(folder, server, firstStart);
    ASSERT_EQ(first.Wait(kPatienceSeconds), 0) << first.Output();
    ASSERT_EQ(first.Report()["frontEnd"]["TheName"], "Robin");

    GameOptions again = firstStart;
    again.name = "Robin";
    again.seconds = 60.0;
    again.script = Script("lobby_play_online.json");
    Start(again);
    ASSERT_TRUE(WaitFor(kPatienceSeconds, [&] { return AllSeeAll(games, 2); }));
    const std::vector<nlohmann::json> reports = StopAll();
    ASSERT_TRUE(reports[0].is_object() && reports[1].is_object());
    EXPECT_EQ(reports[1]["frontEnd"]["LobbyType"], "OnlineFreePlay");
    EXPECT_EQ(reports[1]["frontEnd"]["room"], reports[0]["frontEnd"]["room"]);
    // The room's name for a player is the chosen name and a short mark of the account.
    EXPECT_EQ(reports[1]["frontEnd"]["character"]["name"].get<std::string>().rfind("Robin_", 0),
              0u);
}

// ---- No server -----------------------------------------------------------------------------

// A socket that takes the game's packets and never answers: a server that cannot be reached.
class SilentPort {
public:
    SilentPort() : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~SilentPort() { close(socket_); }
    int Port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

TEST(OnlinePlayWithoutServer, AnUnreachableServerIsAClearErrorNotAnOfflineGame) {
    SilentPort silent;
    ASSERT_NE(silent.Port(), 0);
    TestFolder folder;
    const std::string address = "127.0.0.1:" + std::to_string(silent.Port());
    ChildProcess game(
        {GameBinary(), "--headless", "--mode", "OnlineFreePlay", "--server", address, "--seconds",
         "60", "--data-dir", folder.Path() + "/data", "--report", folder.Path() + "/report.json"},
        folder.Path() + "/game.log");
    ASSERT_EQ(game.Wait(kPatienceSeconds), 1);
    const std::string output = ReadFile(game.OutputPath());
    EXPECT_NE(output.find("tessmara: server " + address + ": cannot sign in"), std::string::npos)
        << output;
    const nlohmann::json report =
        nlohmann::json::parse(ReadFile(folder.Path() + "/report.json"), nullptr, false);
    ASSERT_TRUE(report.is_object());
    EXPECT_NE(report["frontEnd"]["scene"], "Match");
    EXPECT_FALSE(report["frontEnd"]["offline"].get<bool>());
}

}  // namespace
}  // namespace tess::multiprocess
