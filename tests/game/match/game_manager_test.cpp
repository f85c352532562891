/*
 * Runs whole matches through GameFixture and checks how the hub sets them up and looks after them:
 * mode, world, room, spawning, info feed, names and time. The usual path is StartMatch with a
 * lobby name, RunUntilSetUp until the hub is done, then another 0.1 s for the local player to
 * appear. Special worlds are given to the fixture before StartMatch, because the hub picks and
 * loads its world from there on. The spawn index test at the end needs no match, only a bare
 * engine context.
 */
#include "match/game_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_end/dialog.h"
#include "front_end/loading_setup.h"
#include "game/game_fixture.h"
#include "match/actual_game_mode.h"
#include "match/house_spawn_source.h"
#include "match/match_readout.h"
#include "match/mode_switchable.h"
#include "match/spawn_points.h"
#include "match/world.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_driver.h"
#include "platform/network/network_view.h"
#include "player/player.h"

namespace tess {
namespace {

// Shared record of what the set-up did, in order.
struct Journal {
    std::vector<std::string> steps;
};

// Writes its switching into the shared journal under its own name, so that several parts and the
// room callback form one ordered list. The journal must be set before the first Activate, which
// uses it unchecked.
class RecordingSwitch final : public ModeSwitchable {
public:
    Journal* journal = nullptr;
    std::string name;
    void Activate(bool on) override { journal->steps.push_back(name + (on ? ":on" : ":off")); }
};

class RoomRecorder final : public NetworkCallbacks {
public:
    Journal* journal = nullptr;
    void OnJoinedRoom() override { journal->steps.push_back("joined"); }
};

// A houses manager that becomes ready late and starts single player in its house.
class LateHouses final : public HouseSpawnSource {
public:
    double readyAt = 0.0;
    Transform* house = nullptr;
    void Update() override {
        // Registers only once the hub exists, the slot is free and the time has come, so it never
        // replaces a manager that is already there.
        GameManager* hub = GameManager::Instance(Context());
        if (hub && !hub->houseManager && Context().Time().Time() >= readyAt)
            hub->houseManager = this;
    }
    Transform* GetSpawnPos() override { return house; }
};

class GameManagerTest : public ::testing::Test {
protected:
    GameFixture game;
};

TEST_F(GameManagerTest, SinglePlayerSpawnsAtTheFirstSpawnPosition) {
    // The three points lie well apart, so the position checked below can only come from the first.
    game.SetWorld(WorldType::OnlineWorld, {{5, 1, 5}, {30, 1, 0}, {60, 1, 0}});
    ASSERT_TRUE(game.StartMatch("SinglePlayer", GameFixture::MatchScripts::Held));
    ASSERT_TRUE(game.RunUntilSetUp());
    GameManager& hub = *game.Hub();
    EXPECT_EQ(hub.ActiveMode->TheMode, TheGameMode::SinglePlayer);
    EXPECT_EQ(hub.loadedworld, WorldType::OnlineWorld);
    EXPECT_FALSE(hub.inwaitingarea);
    EXPECT_TRUE(game.Session().InRoom());
    EXPECT_EQ(game.Session().RoomName(), "SinglePlayer");
    game.RunSeconds(0.1);
    const Player* player = game.LocalPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsMine);
    const Vector3 at = player->GetTransform().Position();
    EXPECT_NEAR(at.x, 5.0f, 0.01f);
    EXPECT_NEAR(at.z, 5.0f, 0.01f);
    ASSERT_NE(hub.TheActiveMode.Get(), nullptr);
    EXPECT_EQ(hub.TheActiveMode->_GameMode, TheGameMode::SinglePlayer);
    // An object must be on exactly when its mode is the active one. This catches a second mode
    // left running as well as an active one left off.
    for (const Ref<ActualGameMode>& actual : hub.TheActualModes) {
        EXPECT_EQ(actual->Object().ActiveSelf(), actual == hub.TheActiveMode)
            << actual->Object().Name();
    }

    const MatchReadout readout = ReadMatch(game.Context());
    EXPECT_EQ(readout.mode, "SinglePlayer");
    EXPECT_EQ(readout.world, "OnlineWorld");
    EXPECT_TRUE(readout.setUp);
    ASSERT_TRUE(readout.localPlayer.has_value());
    EXPECT_FLOAT_EQ(readout.localPlayer->health, 100.0f);
    EXPECT_FALSE(readout.localPlayer->IsGameStarted);
    // The joined text puts the player's name before the colour tag. No name has been set here, so
    // the entry starts with the tag.
    EXPECT_EQ(readout.infoFeed, std::vector<std::string>{"<color=#008000ff> Joined</color>"});
}

TEST_F(GameManagerTest, UnknownLobbyTypeFallsBackToTheFirstMode) {
    ASSERT_TRUE(game.StartMatch("NoSuchMode"));
    GameManager& hub = *game.Hub();
    ASSERT_NE(hub.ActiveMode.Get(), nullptr);
    EXPECT_EQ(hub.ActiveMode->TheMode, TheGameMode::SinglePlayer);
    EXPECT_EQ(game.LogCount("No game mode named \"NoSuchMode\""), 1);
    // The fallback has to be a mode that works, not just a pointer that is not null, so the set-up
    // must also reach its end.
    EXPECT_TRUE(game.RunUntilSetUp());
}

TEST_F(GameManagerTest, WaitingWorldComesFirstAndGivesWayWhenTheMatchStarts) {
    ASSERT_TRUE(game.StartMatch("DeathMatch"));
    GameManager& hub = *game.Hub();
    // The waiting world is already chosen when StartMatch returns, before the set-up has finished.
    EXPECT_TRUE(hub.inwaitingarea);
    EXPECT_EQ(hub.loadedworld, WorldType::WaitingWorld);
    ASSERT_TRUE(game.RunUntilSetUp());
    EXPECT_NE(game.Context().GetSceneByName("WaitingWorld"), nullptr);
    EXPECT_EQ(hub.ActiveWorld->TheWorld, WorldType::WaitingWorld);
    game.RunSeconds(0.1);
    ASSERT_NE(game.LocalPlayer(), nullptr);

    // This flag on the local player is what starts the move from the waiting world to the mode's
    // own world.
    game.LocalPlayer()->IsGameStarted = true;
    game.RunSeconds(0.1);
    EXPECT_FALSE(hub.inwaitingarea);
    EXPECT_EQ(hub.loadedworld, WorldType::DeathMatchWorld);
    EXPECT_EQ(game.Context().GetSceneByName("WaitingWorld"), nullptr);
    EXPECT_NE(game.Context().GetSceneByName("DeathMatchWorld"), nullptr);
    // The waiting scene is gone by now, so the hub must have taken up the world of the new scene;
    // a reference kept from before would fail here.
    ASSERT_NE(hub.ActiveWorld.Get(), nullptr);
    EXPECT_EQ(hub.ActiveWorld->TheWorld, WorldType::DeathMatchWorld);
}

TEST_F(GameManagerTest, ModeWithoutWaitingWorldLoadsItsWorldAtOnce) {
    ASSERT_TRUE(game.StartMatch("Test"));
    EXPECT_FALSE(game.Hub()->inwaitingarea);
    EXPECT_EQ(game.Hub()->loadedworld, WorldType::TestWorld);
    // The choice of world is there at once, but its scene is looked for only after some frames
    // have run.
    game.RunSeconds(0.1);
    EXPECT_NE(game.Context().GetSceneByName("TestWorld"), nullptr);
    EXPECT_EQ(game.Context().GetSceneByName("WaitingWorld"), nullptr);
}

TEST_F(GameManagerTest, SetUpWaitsForAWorldThatHasNotRegistered) {
    game.SetSilentWorld(WorldType::OnlineWorld);
    ASSERT_TRUE(game.StartMatch("SinglePlayer"));
    // The set-up must not go on without a world: after 5 s there is still no room. The log line
    // appears once, however long the wait lasts.
    EXPECT_FALSE(game.RunUntilSetUp(5.0));
    EXPECT_FALSE(game.Session().InRoom());
    EXPECT_EQ(game.LogCount("Waiting for the world to register"), 1);

    // Adding a World of the awaited type is all it takes. Nothing tells the hub about it, and the
    // set-up goes on by itself within 2 s.
    GameObject& late = game.Context().CreateObject("LateWorld");
    World& world = late.AddComponent<World>();
    world.TheWorld = WorldType::OnlineWorld;
    GameObject& spawn = game.Context().CreateObject("Spawn", &late.GetTransform());
    spawn.GetTransform().SetPosition({7, 1, 0});
    world.SpawnPos.emplace_back(&spawn.GetTransform());
    ASSERT_TRUE(game.RunUntilSetUp(2.0));
    game.RunSeconds(0.1);
    ASSERT_NE(game.LocalPlayer(), nullptr);
    // An x of 7 shows that the spawn point came from the late world's own list.
    EXPECT_NEAR(game.LocalPlayer()->GetTransform().Position().x, 7.0f, 0.01f);
}

TEST_F(GameManagerTest, AWorldThatFailsToLoadStopsTheSetUpWithAnErrorAndTheWayToTheLobby) {
    game.SetBrokenWorld(WorldType::OnlineWorld);
    ASSERT_TRUE(game.StartMatch("SinglePlayer"));
    EXPECT_FALSE(game.RunUntilSetUp(3.0));
    EXPECT_EQ(game.Hub()->SetupError,
              "The world \"OnlineWorld\" could not be loaded. Go back to the lobby?");
    // A world that failed is not one that is slow: the set-up must give up with an error instead
    // of falling into the wait of the previous test.
    EXPECT_EQ(game.LogCount("Waiting for the world to register"), 0);
    // True finds the cover even when it is switched off, as it should be here; left on, it could
    // hide the dialog.
    const Loading_Setup* cover = game.Context().FindObjectOfType<Loading_Setup>(true);
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(cover->Object().ActiveInHierarchy());
    const Dialog* dialog = game.Context().FindObjectOfType<Dialog>(true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Object().ActiveInHierarchy());
    EXPECT_EQ(dialog->ActiveDiag, TheDialogs::GoToLobby);
    ASSERT_NE(dialog->Header.Get(), nullptr);
    EXPECT_EQ(dialog->Header->GetText(), "Error");

    ASSERT_TRUE(TapWidget(game.Context(), "DialogOk"));
    // The scene change need not be finished when the tap returns, so it is polled for up to 3 s.
    EXPECT_TRUE(game.RunUntil(
        [&] {
            const Scene* scene = game.Context().ActiveScene();
            return scene && scene->Name() == "Lobby";
        },
        3.0));
}

TEST_F(GameManagerTest, SetUpRunsItsStepsInOrderOnceAfterWaitingForTheHouses) {
    Journal journal;
    game.SetWorld(WorldType::OnlineWorld, {{0, 1, 0}});
    ASSERT_TRUE(game.StartMatch("SinglePlayer", GameFixture::MatchScripts::Held));
    GameManager& hub = *game.Hub();
    RoomRecorder recorder;
    recorder.journal = &journal;
    // Added before the set-up joins the room, so that "joined" gets its place in the journal.
    game.Session().AddCallbacks(recorder);
    for (const char* name : {"map", "cash", "radio", "fuel"}) {
        GameObject& object = game.Context().CreateObject(name);
        RecordingSwitch& sw = object.AddComponent<RecordingSwitch>();
        sw.journal = &journal;
        sw.name = name;
        // Picks the hub's slot by name. Whatever is not map, cash or radio goes to the fuel slot,
        // so a new name in the list above needs a branch of its own here.
        Ref<ModeSwitchable>& slot = std::string(name) == "map"     ? hub.mapCam
                                    : std::string(name) == "cash"  ? hub.cashMan
                                    : std::string(name) == "radio" ? hub.radio
                                                                   : hub.fuelUi;
        // Puts the recorder into the slot after the match has started but before the set-up
        // switches its parts on.
        slot = &sw;
    }
    GameObject& aim = game.Context().CreateObject("AimAssist");
    // Starts switched off, so that finding it on later proves the set-up did it.
    aim.SetActive(false);
    hub._AimAssistMan = &aim;
    GameObject& housesObject = game.Context().CreateObject("Houses");
    LateHouses& houses = housesObject.AddComponent<LateHouses>();
    houses.readyAt = 3.0;
    GameObject& house = game.Context().CreateObject("House");
    house.GetTransform().SetPosition({12, 1, -4});
    houses.house = &house.GetTransform();

    // At 2 s the world is there but the houses are not: the set-up waits another 2 s.
    game.RunSeconds(2.6);
    EXPECT_FALSE(hub.Init);
    EXPECT_TRUE(journal.steps.empty());

    // The houses are ready at 3 s, but the hub looks again only at about 4 s, which the 5 s
    // allowed here cover.
    ASSERT_TRUE(game.RunUntilSetUp(5.0));
    // Comparing the whole list checks the order and also that each step ran once. Joining comes
    // last, when the parts are already on.
    EXPECT_EQ(journal.steps,
              (std::vector<std::string>{"map:on", "cash:on", "radio:on", "fuel:on", "joined"}));
    EXPECT_TRUE(aim.ActiveSelf());
    EXPECT_EQ(game.LogCount("SinglePlayer"), 1);
    game.RunSeconds(0.1);
    EXPECT_EQ(game.Context().FindObjectsOfType<Player>().size(), 1u);
    ASSERT_NE(game.LocalPlayer(), nullptr);
    // The world's own spawn point has x 0, so 12 shows that the house took its place.
    EXPECT_NEAR(game.LocalPlayer()->GetTransform().Position().x, 12.0f, 0.01f);
    // The recorder is a local and dies before the session does, so it has to be taken out while it
    // still exists.
    game.Session().RemoveCallbacks(recorder);
}

TEST_F(GameManagerTest, InfoFeedTextsAndTheirLife) {
    ASSERT_TRUE(game.StartMatch("SinglePlayer"));
    ASSERT_TRUE(game.RunUntilSetUp());
    game.RunSeconds(0.1);
    GameManager& hub = *game.Hub();
    Player& local = *game.LocalPlayer();
    local.TheName = "Ann";
    const std::size_t before = hub.InfoFeed().size();  // the local character's own "Join"
    // For "Join" the text argument is not used and the name comes from the player; without a
    // player the entry is still added, with an empty text. An empty kind shows the text as it is.
    hub.ShowInfo("Join", &local, "ignored");
    hub.ShowInfo("Join", nullptr, "ignored");
    // Bob was never in this room: the name comes from the Member passed in, not from a lookup
    // among the present ones.
    hub.OnPlayerLeftRoom(Member{2, "Bob", false});
    hub.ShowInfo("", nullptr, "plain text");
    std::vector<std::string> texts;
    for (std::size_t i = before; i < hub.InfoFeed().size(); ++i)
        texts.push_back(hub.InfoFeed()[i].Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Ann<color=#008000ff> Joined</color>", "",
                                               "Bob <color=#ff0000ff>Left</color>", "plain text"}));
    // All the entries, the character's own included, are at least 3.1 s old after this, and by
    // then each must have gone.
    game.RunSeconds(3.1);
    EXPECT_TRUE(hub.InfoFeed().empty());
}

TEST_F(GameManagerTest, GetIdNameByCharacterType) {
    ASSERT_TRUE(game.StartMatch("SinglePlayer"));
    ASSERT_TRUE(game.RunUntilSetUp());
    game.RunSeconds(0.1);
    GameManager& hub = *game.Hub();
    struct Character {
        Player::Type type;
        std::string name;
    };
    const std::vector<Character> characters = {{Player::Type::Player, "Ann"},
                                               {Player::Type::Npc_Citizen, "Ped"},
                                               {Player::Type::Npc_Cop, "Officer"}};
    std::vector<int> ids;
    for (const Character& c : characters) {
        GameObject& object = *game.Session().Instantiate("Player", {100, 1, 0}, {});
        Player& player = *object.GetComponent<Player>();
        player.ActiveType = c.type;
        player.TheName = c.name;
        ids.push_back(player.NetworkId());
    }
    // Comes after all three characters have their type and name, so that the lookups below meet
    // them complete.
    hub.OfflineRefreshPlayerList();
    // Only a character of type Player is shown by its own name. Citizens and cops get a fixed
    // label, so "Ped" and "Officer" do not appear.
    EXPECT_EQ(hub.GetIdName(ids[0]), "Ann");
    EXPECT_EQ(hub.GetIdName(ids[1]), "Random Citizen");
    EXPECT_EQ(hub.GetIdName(ids[2]), "Cop");
    // An unknown id is no error: names come back empty and objects null.
    EXPECT_EQ(hub.GetIdName(987654), "");
    EXPECT_EQ(hub.GetIdGameobject(ids[1]), hub.GetPlayerObj(ids[1]));
    EXPECT_EQ(hub.GetIdGameobject(0), nullptr);
}

TEST_F(GameManagerTest, RoomClosesWhenFullAndReopensOnlyWhenJoinable) {
    ASSERT_TRUE(game.StartMatch("OnlineFreePlay"));
    ASSERT_TRUE(game.RunUntilSetUp());
    GameManager& hub = *game.Hub();
    NetworkSession& session = game.Session();
    // With one member, a limit of 1 means a full room and a limit of 2 a room with a free place;
    // the cases below depend on it.
    ASSERT_EQ(session.Members().size(), 1u);
    GameMode& mode = *hub.ActiveMode;

    struct Case {
        int maxPlayers;
        bool joinable;
        bool startOpen;
        bool expectOpen;
    };
    // A full room closes even if joinable, and a closed one with a free place reopens if joinable.
    // Without joinable nothing changes: a closed room stays closed and an open one stays open.
    for (const Case c : {Case{1, true, true, false}, Case{2, true, false, true},
                         Case{2, false, false, false}, Case{2, false, true, true}}) {
        mode.MaxPlayers = c.maxPlayers;
        mode.MatchJoinable = c.joinable;
        session.SetRoomOpen(c.startOpen);
        session.SetRoomVisible(c.startOpen);
        hub.ThePlayers.clear();  // the list differs from the members, so the check runs
        game.Context().RunFrames(1);
        EXPECT_EQ(session.RoomOpen(), c.expectOpen) << c.maxPlayers << " " << c.joinable;
        EXPECT_EQ(session.RoomVisible(), c.expectOpen) << c.maxPlayers << " " << c.joinable;
    }
}

TEST_F(GameManagerTest, WastedScreenSlowsTimeOnlyInOfflineModes) {
    for (const char* lobby : {"SinglePlayer", "OnlineFreePlay"}) {
        // Each lobby gets its own fixture, so a clock slowed in the first pass cannot carry over
        // into the second.
        GameFixture fresh;
        ASSERT_TRUE(fresh.StartMatch(lobby));
        GameManager& hub = *fresh.Hub();
        hub.ShowWastedUi();
        ASSERT_NE(hub.WastedUi.Get(), nullptr);
        EXPECT_TRUE(hub.WastedUi->ActiveSelf());
        const bool offline = hub.ActiveMode->OfflineMode;
        // The expected scale follows the mode's own flag, not the lobby's name: 0.3 if it is
        // offline, otherwise normal speed.
        EXPECT_FLOAT_EQ(fresh.Context().Time().TimeScale(), offline ? 0.3f : 1.0f) << lobby;
    }
}

TEST_F(GameManagerTest, UpsideDownAndEffects) {
    ASSERT_TRUE(game.StartMatch("SinglePlayer"));
    GameObject& car = game.Context().CreateObject("Car");
    EXPECT_FALSE(GameManager::IsUpsideDown(car.GetTransform()));
    car.GetTransform().SetEulerAngles({180, 0, 0});
    EXPECT_TRUE(GameManager::IsUpsideDown(car.GetTransform()));
    // At 95 degrees the up axis points just below the horizontal (the cosine is about -0.09), and
    // that is already enough.
    car.GetTransform().SetEulerAngles({0, 0, 95});
    EXPECT_TRUE(GameManager::IsUpsideDown(car.GetTransform()));

    GameManager& hub = *game.Hub();
    hub.Effects.emplace_back(&car);
    hub.DeactivateEffects();
    EXPECT_FALSE(car.ActiveSelf());
}

TEST(GameManagerShippedWorlds, EveryModeStartsItsCharacterOnTheGroundAtTheFirstSpawnPoint) {
    // Goes through the names of the enum, so a mode added there is tested without a change here.
    for (const std::string_view mode : EnumNames<TheGameMode>::Names) {
        GameFixture game(GameFixture::Worlds::Shipped);
        ASSERT_TRUE(game.StartMatch(mode, GameFixture::MatchScripts::Held));
        ASSERT_TRUE(game.RunUntilSetUp()) << mode;
        const GameManager& hub = *game.Hub();
        ASSERT_NE(hub.ActiveWorld.Get(), nullptr) << mode;
        // Compared with what the hub says it loaded, so the check fits a waiting world as well as
        // the mode's own.
        EXPECT_EQ(hub.ActiveWorld->TheWorld, hub.loadedworld) << mode;
        ASSERT_FALSE(hub.SpawnPos.empty()) << mode;
        const Vector3 spawn = hub.SpawnPos.front()->Position();
        // A second gives the character time to settle. Without ground under the spawn point
        // IsGrounded would fail, and a harmful landing would show in the health.
        game.RunSeconds(1.0);
        const Player* player = game.LocalPlayer();
        ASSERT_NE(player, nullptr) << mode;
        const Vector3 at = player->GetTransform().Position();
        EXPECT_NEAR(at.x, spawn.x, 0.05f) << mode;
        EXPECT_NEAR(at.z, spawn.z, 0.05f) << mode;
        EXPECT_TRUE(player->IsGrounded) << mode;
        EXPECT_FLOAT_EQ(player->HealthAmount, 100.0f) << mode;
        EXPECT_EQ(game.LogCount("failed"), 0) << mode;
    }
}

TEST(MatchSpawnPoints, IndexBeyondTheListWrapsAndIsLogged) {
    EngineContext context;
    std::vector<Ref<Transform>> points;
    for (int i = 0; i < 3; ++i)
        points.emplace_back(&context.CreateObject("P" + std::to_string(i)).GetTransform());
    Log& log = context.GetLog();
    const std::size_t lines = log.Lines().size();
    EXPECT_EQ(WrappedSpawnPoint(points, 1, log), points[1].Get());
    EXPECT_EQ(log.Lines().size(), lines);
    // Five wraps to 5 - 3 = 2. For -1 the C++ remainder by 3 is -1, so a plain % would leave the
    // list; the last point is expected instead.
    EXPECT_EQ(WrappedSpawnPoint(points, 5, log), points[2].Get());
    EXPECT_EQ(WrappedSpawnPoint(points, -1, log), points[2].Get());
    // One line for each of the two wrapped indexes; the valid index 1 added none.
    EXPECT_EQ(log.Lines().size(), lines + 2);
    // With no points there is nothing to wrap to, and a remainder by zero must not be taken, so
    // the answer is null.
    EXPECT_EQ(WrappedSpawnPoint({}, 0, log), nullptr);
}

}  // namespace
}  // namespace tess
