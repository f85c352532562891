/*
 * Runs complete engine contexts with network sessions against a real room server, all stepped from
 * the test's thread. A member owns a context, a session and a spawner that builds small networked
 * objects in code, while a recorder turns room callbacks into texts that tests can compare. The
 * fixture's pump polls the server and then runs a frame of the members' contexts, which is where
 * sessions do their work. Helpers go from adding a member to connecting it to placing it in a
 * room, and each step builds on the one before.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/network/network_session.h"
#include "server/room_server.h"
#include "server_test_support.h"

namespace tess::testing {

// The streamed part of the test templates: the owner sends its position and a counter, a
// copy jumps to what it reads and remembers who sent it.
class StreamedPosition final : public Behaviour, public NetworkStreamed {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void WriteStream(StreamWriter& stream) override {
        stream.Write(GetTransform().Position());
        // Incremented before it is written, so the first update carries 1.
        stream.Write(++written);
    }
    void ReadStream(StreamReader& stream, const RpcInfo& info) override {
        Vector3 position;
        std::int32_t counter = 0;
        // Values must be read in the order they were written. An update with another count or
        // other types is dropped whole, leaving the position, lastSender and reads as they were.
        if (stream.Count() != 2 || !stream.Read(position) || !stream.Read(counter)) return;
        GetTransform().SetPosition(position);
        lastSender = info.senderActor;
        ++reads;
    }

    std::int32_t written = 0;
    std::int32_t lastSender = 0;
    int reads = 0;
};

// One "Hit" call as a member received it: the view it arrived on, the sending actor and the
// arguments.
struct RpcRecord {
    std::int32_t viewId = 0;
    std::int32_t sender = 0;
    RpcArgs args;
};

// Room events as short texts, in order.
class EventRecorder final : public NetworkCallbacks {
public:
    void OnConnectedToMaster() override { Add("connected"); }
    void OnDisconnected(DisconnectCause cause, const std::string&) override {
        Add("disconnected:" + std::string(DisconnectCauseName(cause)));
    }
    void OnJoinedLobby() override { Add("joined_lobby"); }
    void OnCreatedRoom() override { Add("created_room"); }
    void OnJoinedRoom() override { Add("joined_room"); }
    void OnLeftRoom() override { Add("left_room"); }
    void OnCreateRoomFailed(ErrorCode code, const std::string& message) override {
        Failed("create_failed", code, message);
    }
    void OnJoinRoomFailed(ErrorCode code, const std::string& message) override {
        Failed("join_failed", code, message);
    }
    void OnJoinRandomFailed(ErrorCode code, const std::string& message) override {
        Failed("join_random_failed", code, message);
    }
    void OnPlayerEnteredRoom(const Member& m) override { Add("entered:" + m.nickname); }
    void OnPlayerLeftRoom(const Member& m) override { Add("left:" + m.nickname); }
    void OnMasterClientSwitched(const Member& m) override { Add("master:" + m.nickname); }
    void OnRoomUpdated() override { Add("room_updated"); }
    void OnOwnershipChanged(NetworkView& view, std::int32_t previous) override {
        // Reads as object, previous owner, new owner: object 7 passing from actor 1 to actor 2
        // gives "owner:7:1>2".
        Add("owner:" + std::to_string(view.ObjectId()) + ":" + std::to_string(previous) + ">" +
            std::to_string(view.OwnerActor()));
    }
    void OnOwnershipRequest(NetworkView& view, std::int32_t requester) override {
        Add("owner_request:" + std::to_string(view.ObjectId()) + ":" + std::to_string(requester));
        // Off by default, so a request is only recorded and the owner stays the same. A test sets
        // the flag to have this member hand the object over.
        if (answerRequests) view.TransferOwnership(requester);
    }

    // Compares whole texts: "entered:" alone does not match "entered:Bob".
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    bool Has(const std::string& event) const { return Count(event) > 0; }
    // Empties the event list only; lastFailure keeps its text.
    void Clear() { events.clear(); }

    std::vector<std::string> events;
    std::string lastFailure;
    bool answerRequests = false;

private:
    void Add(std::string event) { events.push_back(std::move(event)); }
    // The event holds just the error code's name, so tests can match it exactly; the free-form
    // message goes to lastFailure.
    void Failed(const char* what, ErrorCode code, const std::string& message) {
        Add(std::string(what) + ":" + std::string(ErrorCodeName(code)));
        lastFailure = message;
    }
};

// One member: its own engine context with a network session, and a spawner that builds
// the test templates in code:
//   "Avatar"  a root with a view, a streamed position and the RPC "Hit";
//   "Vehicle" the same with ownership Takeover, "Crate" with ownership Request;
//   "Rig"     an Avatar with two child views, each streaming its own position.
struct SessionMember {
    explicit SessionMember(std::string name, NetSettings settings = {})
        : nickname(std::move(name)) {
        settings.nickname = nickname;
        // The context takes ownership of the session, so `session` is a plain pointer that is
        // valid only as long as the context.
        session = &context.AddService(std::make_unique<NetworkSession>(context, settings));
        session->AddCallbacks(recorder);
        // The spawner captures `this`, as do the RPC handlers, so a member must stay at one
        // address; the fixture keeps members behind unique_ptr for that.
        session->SetSpawner([this](std::string_view resource, const Vector3& p,
                                   const Quaternion& r) { return Build(resource, p, r); });
        // Three scenes, each built with one object named after it.
        context.SetBuildScenes({"Boot", "Lobby", "Match"});
        context.SetSceneBuilder([](EngineContext& c, Scene& scene, std::string&) {
            // Gives the scene "Lobby" an object called "InLobby", by which a test can tell which
            // scene was loaded.
            c.CreateObject("In" + scene.Name());
            return true;
        });
    }

    GameObject* Build(std::string_view resource, const Vector3& position,
                      const Quaternion& rotation) {
        // An unknown name returns null, which lets tests try a spawn that fails. "Pickup" is built
        // just like "Avatar", with Fixed ownership.
        if (resource != "Avatar" && resource != "Vehicle" && resource != "Crate" &&
            resource != "Rig" && resource != "Pickup")
            return nullptr;
        GameObject& root = context.CreateObject(std::string(resource));
        root.GetTransform().SetPositionAndRotation(position, rotation);
        AddView(root, resource == "Vehicle" ? OwnershipOption::Takeover
                      : resource == "Crate" ? OwnershipOption::Request
                                            : OwnershipOption::Fixed);
        if (resource == "Rig") {
            // With the root, a Rig ends up with three views, each having its own stream and "Hit"
            // handler.
            for (int i = 0; i < 2; ++i) {
                GameObject& part = context.CreateObject("Part", &root.GetTransform());
                AddView(part, OwnershipOption::Fixed);
            }
        }
        return &root;
    }

    void AddView(GameObject& object, OwnershipOption ownership) {
        NetworkView& view = object.AddComponent<NetworkView>();
        view.SetOwnership(ownership);
        object.AddComponent<StreamedPosition>();
        // The handler keeps a Ref instead of a raw pointer, so it can test whether the view still
        // exists and records id 0 if not.
        const Ref<NetworkView> ref(view);
        view.RegisterRpc("Hit", [this, ref](const RpcArgs& args, const RpcInfo& info) {
            rpcs.push_back({ref ? ref->ViewId() : 0, info.senderActor, args});
        });
    }

    NetworkView* View(std::int32_t id) const { return session->FindView(id); }
    // The position of this member's copy of a view (NaN when it has none).
    Vector3 PositionOf(std::int32_t id) const {
        const NetworkView* view = View(id);
        const float nan = std::nanf("");
        // Comparisons such as "distance < 0.1" are false for NaN, so a missing copy cannot pass
        // for one at the right place.
        return view ? view->GetTransform().Position() : Vector3{nan, nan, nan};
    }
    std::size_t Count(std::string_view name) const {
        std::size_t n = 0;
        for (const NetworkView* view : context.FindObjectsOfType<NetworkView>()) {
            // Counts only root objects that are not about to be destroyed. The "Part" children of
            // a Rig have a parent, so Count("Part") is 0 and a Rig counts once.
            n += view->Object().Name() == name &&
                 view->Object().GetTransform().Parent() == nullptr &&
                 !view->Object().DestroyPending();
        }
        return n;
    }

    // Declared before the context, which calls into them while it tears down.
    EventRecorder recorder;
    std::vector<RpcRecord> rpcs;
    std::string nickname;
    EngineContext context;
    NetworkSession* session = nullptr;
};

// A real server on 127.0.0.1 and the members of one test, all stepped from the test's
// thread: each pump polls the server and runs one frame of every member.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server_ = server::RoomServer::Create(TestServerConfig(), server_log_, error);
        ASSERT_TRUE(server_) << error;
        port_ = server_->Port();
    }

    NetSettings Settings() const {
        NetSettings settings;
        settings.server_port = port_;
        // Shorter than PumpUntil's default of 5 s, so an attempt that times out does so while the
        // test is still pumping.
        settings.connect_timeout_seconds = 3.0;
        return settings;
    }

    void PumpOnce() {
        // The check lets a test reset server_ and keep running the members without a server.
        if (server_) server_->Poll(0);
        for (auto& m : members_) m->context.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The condition is tested after each round and again at the deadline, so the result of the
    // last frame is not missed.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(seconds));
        while (std::chrono::steady_clock::now() < until) {
            PumpOnce();
            if (done()) return true;
        }
        return done();
    }

    void PumpFor(double seconds) {
        PumpUntil([] { return false; }, seconds);
    }

    // Creates the member without connecting it, for tests that drive the connection themselves.
    // The reference stays valid as members are added, because the vector holds pointers.
    SessionMember& AddMember(const std::string& name, NetSettings settings = {}) {
        members_.push_back(std::make_unique<SessionMember>(name, settings));
        return *members_.back();
    }

    SessionMember& Connected(const std::string& name, NetSettings settings = {}) {
        SessionMember& m = AddMember(name, settings);
        // The caller's settings go into the session when it is constructed, along with the
        // nickname; the connect call receives Settings(), which carries this server's port.
        EXPECT_TRUE(m.session->ConnectUsingSettings(Settings())) << name;
        EXPECT_TRUE(PumpUntil([&] { return m.session->IsConnectedAndReady(); })) << name;
        return m;
    }

    SessionMember& InRoom(const std::string& name, const std::string& room = "arena",
                          const RoomOptions& options = {}, NetSettings settings = {}) {
        SessionMember& m = Connected(name, settings);
        // The return value covers only the request; being in the room comes later, through
        // pumping, hence the wait that follows.
        EXPECT_TRUE(m.session->JoinOrCreateRoom(room, options)) << name;
        EXPECT_TRUE(PumpUntil([&] { return m.session->InRoom(); })) << name;
        return m;
    }

    // Every member in a room sees `count` members.
    bool AllSee(std::size_t count) {
        // Members outside a room are ignored, so one that has left does not hold up the wait for
        // the others.
        return PumpUntil([&] {
            for (auto& m : members_) {
                if (m->session->InRoom() && m->session->Members().size() != count) return false;
            }
            return true;
        });
    }

    // Returns 0 both for a null object and for one without a view, so a failed spawn can be passed
    // straight in.
    static std::int32_t IdOf(const GameObject* object) {
        const NetworkView* view = object ? object->GetComponent<NetworkView>() : nullptr;
        return view ? view->ViewId() : 0;
    }

    // Destruction runs from the bottom up: members go while the server still exists, and the
    // server goes before the log it was given.
    Log server_log_;
    std::unique_ptr<server::RoomServer> server_;
    std::uint16_t port_ = 0;
    std::vector<std::unique_ptr<SessionMember>> members_;
};

}  // namespace tess::testing
