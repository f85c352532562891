/*
 * Turns the callbacks of a NetClient into plain data that a test can inspect after servicing the
 * client. Most callbacks append one string to events, in order of arrival, with any detail after a
 * colon. Instantiations, stream updates and RPCs go into their own containers instead and leave no
 * event. Nothing is cleared between connections, so a test that reuses a listener has to count
 * from a remembered position.
 */
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/net/net_client.h"
#include "platform/net/net_listener.h"

namespace tess::testing {

// Writes down what a NetClient reports, for tests to look at.
class RecordingListener : public NetListener {
public:
    // The strings and values are owned copies, because the callback receives only a string_view
    // and a span, which may not outlive the call.
    struct RpcCall {
        std::int32_t view_id;
        std::string method;
        std::vector<NetValue> args;
        std::int32_t sender;
    };
    struct Received {
        std::vector<NetValue> values;
        std::int32_t sender = 0;
        double timestamp = 0;
        // Counts every update for the view, while values, sender and timestamp hold just the
        // latest one.
        int count = 0;
    };

    std::vector<std::string> events;
    // Objects that exist now, by their first view id. OnDestroy removes them from here but not
    // from infos, so infos also remembers objects that are gone.
    std::set<std::int32_t> objects;
    std::map<std::int32_t, InstantiateInfo> infos;
    std::map<std::int32_t, Received> streams;  // by view id: the last update
    std::vector<RpcCall> rpcs;
    DisconnectCause cause = DisconnectCause::None;
    std::string reason;
    // Supplies the outgoing values for a view. While it is unset, OnSerializeWrite writes nothing.
    std::function<void(std::int32_t, StreamWriter&)> write;

    bool Has(const std::string& event) const {
        for (const std::string& e : events) {
            if (e == event) return true;
        }
        return false;
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const std::string& e : events) n += e == event;
        return n;
    }
    // Events starting with `prefix`, from the `from`th on.
    int CountStartingWith(const std::string& prefix, std::size_t from = 0) const {
        int n = 0;
        // Searching backwards from position 0 can only match at the start. Keep the colon in the
        // prefix: "owner:" matches "owner:5001:3" but not "ownership_request:5001:3", while
        // "owner" matches both.
        for (std::size_t i = from; i < events.size(); ++i) n += events[i].rfind(prefix, 0) == 0;
        return n;
    }

    void OnConnected() override { events.push_back("connected"); }
    void OnDisconnected(DisconnectCause c, std::string_view r) override {
        // A later disconnection overwrites both fields, so they describe the last one.
        cause = c;
        reason = std::string(r);
        events.push_back("disconnected");
    }
    void OnJoinedLobby() override { events.push_back("joined_lobby"); }
    void OnJoinLobbyFailed(ErrorCode code, std::string_view) override {
        // The failure callbacks record the numeric code and drop the text, so tests don't depend
        // on its wording.
        events.push_back("join_lobby_failed:" + std::to_string(static_cast<int>(code)));
    }
    void OnCreatedRoom() override { events.push_back("created_room"); }
    void OnCreateRoomFailed(ErrorCode code, std::string_view) override {
        events.push_back("create_failed:" + std::to_string(static_cast<int>(code)));
    }
    void OnJoinedRoom() override { events.push_back("joined_room"); }
    void OnJoinRoomFailed(ErrorCode code, std::string_view) override {
        events.push_back("join_failed:" + std::to_string(static_cast<int>(code)));
    }
    void OnJoinRandomFailed(ErrorCode code, std::string_view) override {
        events.push_back("join_random_failed:" + std::to_string(static_cast<int>(code)));
    }
    void OnLeftRoom() override { events.push_back("left_room"); }
    void OnMemberEntered(const Member& m) override {
        events.push_back("entered:" + std::to_string(m.actor));
    }
    // Records the nickname, whereas OnMemberEntered records the actor number, so the two events
    // can't be paired by their suffix.
    void OnMemberLeft(const Member& m) override { events.push_back("left:" + m.nickname); }
    void OnRoomUpdated() override { events.push_back("room_updated"); }
    void OnMasterSwitched(std::int32_t actor) override {
        events.push_back("master:" + std::to_string(actor));
    }
    void OnInstantiate(const InstantiateInfo& info) override {
        // The first id stands for the whole object, so view_ids must not be empty. Further ids of
        // the same object are found only in infos.
        objects.insert(info.view_ids.front());
        infos[info.view_ids.front()] = info;
    }
    void OnDestroy(std::int32_t id) override {
        objects.erase(id);
        events.push_back("destroy:" + std::to_string(id));
    }
    // The previous owner is left out: the event holds the view id and then the new owner.
    void OnOwnershipChanged(std::int32_t id, std::int32_t, std::int32_t now) override {
        events.push_back("owner:" + std::to_string(id) + ":" + std::to_string(now));
    }
    void OnOwnershipRequest(std::int32_t id, std::int32_t requester) override {
        events.push_back("ownership_request:" + std::to_string(id) + ":" +
                         std::to_string(requester));
    }
    void OnSerializeWrite(std::int32_t view, StreamWriter& w) override {
        if (write) write(view, w);
    }
    void OnSerializeRead(std::int32_t view, StreamReader& r, std::int32_t sender,
                         double timestamp) override {
        Received& got = streams[view];
        got.timestamp = timestamp;
        // The entry is reused for each update of the view, so the old values must go first or the
        // new ones would pile up behind them.
        got.values.clear();
        NetValue v;
        while (r.Next(v)) got.values.push_back(v);
        got.sender = sender;
        ++got.count;
    }
    void OnRpc(std::int32_t view, std::string_view method, std::span<const NetValue> args,
               std::int32_t sender) override {
        rpcs.push_back({view, std::string(method), {args.begin(), args.end()}, sender});
    }
    void OnLoadScene(int index) override {
        events.push_back("load_scene:" + std::to_string(index));
    }
};

}  // namespace tess::testing
