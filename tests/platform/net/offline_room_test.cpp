/*
 * Drives a NetClient in offline mode through the lobby, room, spawn and RPC steps with no server
 * running. The fixture counts the open descriptors before each test and afterwards checks that the
 * client has no socket and that the count is unchanged. A RecordingListener collects the
 * callbacks, and the tests compare them with the client's own state.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/net/net_client.h"
#include "open_file_count.h"
#include "recording_listener.h"

namespace tess {
namespace {

using testing::OpenFileCount;

class OfflineRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The client member already exists at this point, so whatever its constructor opened is
        // part of the starting count.
        files_before_ = OpenFileCount();
        client_.SetListener(&listener_);
    }
    void TearDown() override {
        EXPECT_FALSE(client_.HasSocket());
        EXPECT_EQ(OpenFileCount(), files_before_);
    }
    // What the lobby does every frame while an offline mode is selected.
    void LobbyFrame() {
        // Runs on every lobby frame, even with a room open. In offline mode it must neither drop
        // the room nor lead to a second connected event, which is why three frames must give a
        // count of 1.
        client_.Disconnect();
        client_.SetOfflineMode(true);
        now_ += 1.0 / 60;
        client_.Service(now_);
    }

    Log log_;
    NetClient client_{log_};
    testing::RecordingListener listener_;
    double now_ = 0;
    int files_before_ = 0;
};

TEST_F(OfflineRoomTest, LobbyThenMatchSetUpAndSpawn) {
    for (int frame = 0; frame < 3; ++frame) LobbyFrame();
    EXPECT_EQ(listener_.Count("connected"), 1);
    EXPECT_TRUE(client_.IsConnected());

    ASSERT_TRUE(client_.CreateRoom("SinglePlayer"));
    EXPECT_TRUE(client_.InRoom());
    EXPECT_TRUE(listener_.Has("created_room"));
    EXPECT_TRUE(listener_.Has("joined_room"));
    for (int frame = 0; frame < 3; ++frame) LobbyFrame();  // must not drop the room
    ASSERT_TRUE(client_.InRoom());
    EXPECT_EQ(client_.CurrentRoom()->name, "SinglePlayer");

    client_.LoadScene(2);
    EXPECT_TRUE(listener_.Has("load_scene:2"));
    client_.ReportSceneLoadProgress(1.0f);

    // The match hub joins the mode's room again and spawns the character.
    client_.JoinRoom("SinglePlayer");
    EXPECT_TRUE(client_.InRoom());
    // Joining the room the client is already in must leave the one local member and not add a
    // second.
    ASSERT_EQ(client_.Members().size(), 1u);
    EXPECT_TRUE(client_.Members()[0].is_local);
    EXPECT_TRUE(client_.IsMasterClient());
    InstantiateRequest request;
    request.resource = "PlayerPref";
    request.position = {1, 2, 3};
    const auto info = client_.Instantiate(request);
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(listener_.objects.count(info->view_ids.front()));
    EXPECT_TRUE(client_.IsMine(info->view_ids.front()));

    InstantiateRequest collectible;
    collectible.resource = "Collectible";
    collectible.room_object = true;
    const auto room_object = client_.Instantiate(collectible);
    ASSERT_TRUE(room_object.has_value());
    // A room object counts as ours as well, because the only member is also the master.
    EXPECT_TRUE(client_.IsMine(room_object->view_ids.front()));
    EXPECT_TRUE(client_.Destroy(room_object->view_ids.front()));
    EXPECT_FALSE(listener_.objects.count(room_object->view_ids.front()));
}

TEST_F(OfflineRoomTest, TheMatchCanStartWithoutTheLobby) {
    client_.SetOfflineMode(true);
    ASSERT_TRUE(client_.JoinRoom("SinglePlayer"));
    // Offline answers come at once: the spawn can follow in the same frame.
    ASSERT_TRUE(client_.InRoom());
    InstantiateRequest request;
    request.resource = "PlayerPref";
    EXPECT_TRUE(client_.Instantiate(request).has_value());
}

TEST_F(OfflineRoomTest, RpcsRunHereOnceOrNotAtAll) {
    client_.SetOfflineMode(true);
    client_.CreateRoom("SinglePlayer");
    InstantiateRequest request;
    request.resource = "PlayerPref";
    const std::int32_t view = client_.Instantiate(request)->view_ids.front();
    struct Case {
        RpcTarget target;
        // Expected OnRpc calls for one Rpc. The only member is both the sender and the master, so
        // All and MasterClient reach it once and Others reaches nobody.
        std::size_t runs;
    };
    for (const Case c :
         {Case{RpcTarget::All, 1}, Case{RpcTarget::Others, 0}, Case{RpcTarget::MasterClient, 1}}) {
        // Without this the calls of the earlier cases would be counted again, since the listener
        // keeps adding to the list.
        listener_.rpcs.clear();
        const NetValue args[] = {12.5f, true, std::int32_t{0}, std::string("Shot"), Vector3{}};
        ASSERT_TRUE(client_.Rpc(view, "Damage", c.target, args));
        // The extra service calls would bring out a late or repeated delivery before the count is
        // checked.
        for (int frame = 0; frame < 3; ++frame) client_.Service(now_ += 0.1);
        ASSERT_EQ(listener_.rpcs.size(), c.runs) << static_cast<int>(c.target);
        if (c.runs == 1) {
            EXPECT_EQ(listener_.rpcs[0].sender, client_.LocalActor());
            EXPECT_EQ(listener_.rpcs[0].args.size(), 5u);
        }
    }
}

TEST_F(OfflineRoomTest, SecondRoomIsRefusedAndLeavingWorks) {
    client_.SetOfflineMode(true);
    client_.CreateRoom("SinglePlayer");
    ASSERT_TRUE(client_.InRoom());
    EXPECT_FALSE(client_.CreateRoom("Other"));
    // Switching offline mode off with a room open also leaves the room and ends the connected
    // state, so no separate LeaveRoom call is needed.
    client_.SetOfflineMode(false);
    EXPECT_TRUE(listener_.Has("left_room"));
    EXPECT_FALSE(client_.InRoom());
    EXPECT_FALSE(client_.IsConnected());
}

TEST_F(OfflineRoomTest, ConnectIsRefusedInOfflineMode) {
    client_.SetOfflineMode(true);
    // The refusal must leave offline mode on, and TearDown checks that the attempt left no socket
    // behind.
    EXPECT_FALSE(client_.Connect(NetSettings{}));
    EXPECT_TRUE(client_.OfflineMode());
}

}  // namespace
}  // namespace tess
