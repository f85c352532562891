// The network session in offline mode: the same calls as online, no socket at all.

#include <gtest/gtest.h>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/net/open_file_count.h"
#include "platform/network/network_session.h"

namespace tess {
namespace {

using testing::OpenFileCount;

// Each callback becomes one word in arrival order, so a test can compare the whole history with
// one vector; a repeated or unexpected event fails that comparison. The cause and message of a
// disconnect are dropped.
class Journal final : public NetworkCallbacks {
public:
    void OnConnectedToMaster() override { events.push_back("connected"); }
    void OnCreatedRoom() override { events.push_back("created"); }
    void OnJoinedRoom() override { events.push_back("joined"); }
    void OnLeftRoom() override { events.push_back("left"); }
    void OnDisconnected(DisconnectCause, const std::string&) override {
        events.push_back("disconnected");
    }
    std::vector<std::string> events;
};

class OfflineSession : public ::testing::Test {
protected:
    void SetUp() override {
        // Counted before the session is created, so the comparison in TearDown covers whatever the
        // session opens.
        filesBefore_ = OpenFileCount();
        session_ = &context_.AddService(std::make_unique<NetworkSession>(context_));
        session_->AddCallbacks(journal_);
        // The spawner only builds the object and its view. It sets the position, ignores the
        // rotation and gives the view no id, so the ids checked below come from the session.
        session_->SetSpawner(
            [this](std::string_view resource, const Vector3& p, const Quaternion&) {
                GameObject& object = context_.CreateObject(std::string(resource));
                object.GetTransform().SetPosition(p);
                NetworkView& view = object.AddComponent<NetworkView>();
                // Registered on each spawned view. The handler writes into the fixture, so the
                // fixture must outlive the views.
                view.RegisterRpc("Ping", [this](const RpcArgs& args, const RpcInfo& info) {
                    calls.push_back({args, info.senderActor});
                });
                return &object;
            });
    }
    void TearDown() override {
        // Checked here because the context owns the session: it still exists during TearDown and
        // goes only with the fixture.
        EXPECT_FALSE(session_->HasSocket());
        EXPECT_EQ(OpenFileCount(), filesBefore_);
    }
    // What the lobby does every frame while an offline mode is chosen.
    void LobbyFrame() {
        // Both calls repeat every frame, so neither may disturb a session that is already offline.
        // The test below expects a single "connected" and no "disconnected" after three of these
        // frames.
        session_->Disconnect();
        session_->SetOfflineMode(true);
        context_.RunFrames(1);
    }

    struct Call {
        RpcArgs args;
        std::int32_t sender;
    };
    // The journal and `calls` are declared before the context, so they are destroyed after it and
    // callbacks can still write to them while the session goes down.
    Journal journal_;
    std::vector<Call> calls;
    EngineContext context_;
    // Borrowed from the context, which owns the session; set in SetUp.
    NetworkSession* session_ = nullptr;
    int filesBefore_ = 0;
};

TEST_F(OfflineSession, SetUpAndSpawnWithoutASocket) {
    GameObject* early = session_->Instantiate("Avatar", {}, {});
    EXPECT_EQ(early, nullptr);  // outside a room nothing is made
    EXPECT_TRUE(context_.FindObjectsOfType<NetworkView>().empty());

    for (int frame = 0; frame < 3; ++frame) LobbyFrame();
    EXPECT_EQ(journal_.events, std::vector<std::string>{"connected"});
    EXPECT_TRUE(session_->IsConnectedAndReady());

    // Joined before the call returns, and kept however often the lobby repeats itself.
    ASSERT_TRUE(session_->JoinOrCreateRoom("SinglePlayer"));
    EXPECT_EQ(journal_.events, (std::vector<std::string>{"connected", "created", "joined"}));
    for (int frame = 0; frame < 3; ++frame) LobbyFrame();
    // A second join while already in the room returns false and leaves the room, its name and its
    // single member as they were.
    EXPECT_FALSE(session_->JoinOrCreateRoom("SinglePlayer"));
    ASSERT_TRUE(session_->InRoom());
    EXPECT_EQ(session_->RoomName(), "SinglePlayer");
    ASSERT_EQ(session_->Members().size(), 1u);
    EXPECT_EQ(session_->LocalActor(), 1);
    EXPECT_TRUE(session_->IsMasterClient());

    GameObject* avatar = session_->Instantiate("Avatar", {1, 2, 3}, {});
    ASSERT_NE(avatar, nullptr);
    NetworkView& view = *avatar->GetComponent<NetworkView>();
    EXPECT_TRUE(view.IsBound());
    EXPECT_TRUE(view.IsMine());
    // The sole member is actor 1, and its first spawned view gets the first id after kViewIdBlock.
    EXPECT_EQ(view.ViewId(), kViewIdBlock + 1);
    EXPECT_EQ(session_->FindView(view.ViewId()), &view);
    // Room objects take ids from their own range, starting at kFirstRoomObjectViewId. This one
    // still counts as mine, since the local member is also the master client.
    GameObject* pickup = session_->InstantiateRoomObject("Pickup", {}, {});
    ASSERT_NE(pickup, nullptr);
    EXPECT_TRUE(pickup->GetComponent<NetworkView>()->IsMine());
    EXPECT_GE(pickup->GetComponent<NetworkView>()->ViewId(), kFirstRoomObjectViewId);

    // Only this member exists: it is every target but "others".
    struct Case {
        RpcTarget target;
        std::size_t runs;
    };
    for (const Case c :
         {Case{RpcTarget::All, 1}, Case{RpcTarget::MasterClient, 1}, Case{RpcTarget::Others, 0}}) {
        // Emptied before each target, so the size below counts the runs of this target alone.
        calls.clear();
        view.Rpc("Ping", c.target, {std::int32_t{9}});
        ASSERT_EQ(calls.size(), c.runs) << int(c.target);
        // For Others the list is empty, and reading calls[0] would be out of range.
        if (c.runs) {
            EXPECT_EQ(calls[0].sender, 1);
            EXPECT_EQ(calls[0].args, RpcArgs{std::int32_t{9}});
        }
    }

    session_->Destroy(*pickup);
    // Looked up with no frame in between: the id must stop resolving as soon as Destroy returns.
    EXPECT_EQ(session_->FindView(kFirstRoomObjectViewId), nullptr);
    session_->LeaveRoom();
    context_.RunFrames(1);
    EXPECT_TRUE(context_.FindObjectsOfType<NetworkView>().empty());  // the room's objects go
    EXPECT_EQ(journal_.events.back(), "left");
}

TEST_F(OfflineSession, SceneViewsBindInTheRoomAndStayWhenItIsLeft) {
    GameObject& door = context_.CreateObject("Door");
    // The door is inactive while the view gets its id, so the view already knows its scene id when
    // it first becomes active.
    door.SetActive(false);
    NetworkView& view = door.AddComponent<NetworkView>();
    view.SetSceneViewId(12);
    door.SetActive(true);
    EXPECT_FALSE(view.IsBound());
    EXPECT_TRUE(view.IsMine());

    session_->SetOfflineMode(true);
    ASSERT_TRUE(session_->CreateRoom("SinglePlayer"));
    EXPECT_TRUE(view.IsBound());
    EXPECT_EQ(view.ViewId(), 12);
    EXPECT_TRUE(view.IsMine());
    EXPECT_EQ(session_->FindView(12), &view);

    // Unlike spawned objects, which go with the room, a scene object only loses its binding. It
    // keeps its id and can bind again when the next room is created.
    session_->LeaveRoom();
    context_.RunFrames(1);
    EXPECT_FALSE(view.IsBound());
    EXPECT_TRUE(door.IsAlive());
    EXPECT_FALSE(door.DestroyPending());
    ASSERT_TRUE(session_->CreateRoom("SinglePlayer"));
    EXPECT_TRUE(view.IsBound());  // and again in the next room
}

TEST_F(OfflineSession, LeavingOfflineModeLeavesTheOfflineRoom) {
    session_->SetOfflineMode(true);
    ASSERT_TRUE(session_->CreateRoom("SinglePlayer"));
    ASSERT_NE(session_->Instantiate("Avatar", {}, {}), nullptr);
    // No LeaveRoom call comes first: switching the mode off must itself leave the room, end the
    // connection and remove the spawned avatar.
    session_->SetOfflineMode(false);
    context_.RunFrames(1);
    EXPECT_FALSE(session_->InRoom());
    EXPECT_FALSE(session_->IsConnected());
    EXPECT_TRUE(context_.FindObjectsOfType<NetworkView>().empty());
}

}  // namespace
}  // namespace tess
