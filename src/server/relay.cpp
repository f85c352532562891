/*
 * Applies the rules of play to what members send. Handle picks a handler by message type; the
 * handler checks the sender's actor number, taken from its session, against the Room's records,
 * then updates the Room and queues the result in the Outbox for the others. A message that breaks
 * a rule is mostly just refused and counted, while exceeded rates and an instantiation without
 * view ids come back as a DropRequest for the caller to act on. Join starts a newcomer's replay,
 * and ContinueReplay has to be called again until it is through, since each call stops once the
 * window is full.
 */
#include "server/relay.h"

#include <algorithm>
#include <type_traits>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/net/client_room.h"

namespace tess::server {

namespace {

// Rejections logged per peer; later ones are only counted.
constexpr int kRejectionsLogged = 10;

}  // namespace

// The counters go on rising after the log goes quiet, so a peer that repeats itself cannot flood
// the log. Nothing is sent to the peer from here; OnInstantiate adds its own reply.
void Relay::Refuse(PeerSession& s, const std::string& what) {
    ++s.rejections;
    ++rejections_;
    if (s.rejections_logged < kRejectionsLogged) {
        ++s.rejections_logged;
        log_.Info("refused from " + s.Describe() + ": " + what);
    }
}

// The member is added first because the snapshot lists the members, the joiner among them. On
// failure the session is left as it was.
bool Relay::Join(Room& room, PeerSession& session, bool created, double now) {
    const std::int32_t actor = room.AddMember(&session, now);
    if (actor == 0) return false;
    session.room = &room;
    session.actor = actor;
    session.in_lobby = false;
    // Has to be queued before the replay is marked as running, or it would wait behind the very
    // objects it introduces.
    outbox_.Send(session, room.Snapshot(actor, created));
    // The end mark splits the objects without gap or overlap: with the next order at 7, the replay
    // covers orders below 7, and the object created next reaches the joiner as an ordinary message
    // held behind the replay.
    session.replay = ReplayCursor{true, false, 0, room.NextObjectOrder(), 0};
    outbox_.SendToRoom(room, net::MemberJoined{{actor, session.nickname}}, actor);
    log_.Info("join \"" + room.Name() + "\" actor " + std::to_string(actor) + " " +
              session.Describe() + " (" + std::to_string(room.Members().size()) + "/" +
              std::to_string(room.Capacity()) + (created ? ", created)" : ")"));
    return true;
}

// The held messages are left out of the sum on purpose: they cannot move until the replay ends, so
// counting them could stall it for good. The test comes before a message is added, so the last one
// may carry the total past the window.
bool Relay::ReplayWindowOpen(const PeerSession& s, std::size_t queued_in_transport) const {
    return queued_in_transport + s.reliable.PendingBytes() < limits_.replay_window_bytes;
}

// Both stages return false when the window is full and leave the cursor where it stopped, so the
// next call resumes there. Only when both are through may the held messages follow.
void Relay::ContinueReplay(PeerSession& s, std::size_t queued_in_transport) {
    if (!s.replay.running || s.room == nullptr) return;
    if (!ReplayObjects(*s.room, s, queued_in_transport)) return;
    if (!ReplaySceneViews(*s.room, s, queued_in_transport)) return;
    outbox_.EndReplay(s);
}

// Each object is sent as it is when its turn comes, with today's owner; one
// destroyed before its turn is skipped, and what happened to those already sent
// follows from the messages held behind the replay.
bool Relay::ReplayObjects(Room& room, PeerSession& s, std::size_t queued_in_transport) {
    ReplayCursor& cursor = s.replay;
    while (!cursor.objects_done) {
        if (!ReplayWindowOpen(s, queued_in_transport)) return false;
        // Searching by order steps over objects destroyed in the meantime: with the cursor at 4
        // and objects 4 and 5 gone, this finds 6 and the cursor moves to 7.
        const ServerObject* object = room.FirstObjectFrom(cursor.next_order);
        // An object at or past the end mark was already sent to the joiner by the fan-out;
        // replaying it would create it twice.
        if (object == nullptr || object->order >= cursor.end_order) {
            cursor.objects_done = true;
            break;
        }
        cursor.next_order = object->order + 1;
        // Ownership changes touch only owner_field, so the stored message still names the first
        // owner. The copy is corrected and the record stays as it is.
        net::Instantiated message = object->message;
        message.owner = object->owner_field;
        outbox_.SendReplayed(s, message);
    }
    return true;
}

// Only views with a record are visited, and one that is merely declared sends nothing. There is no
// end mark as for objects: a record added during the replay is sent too if its id is still ahead
// of the cursor.
bool Relay::ReplaySceneViews(Room& room, PeerSession& s, std::size_t queued_in_transport) {
    ReplayCursor& cursor = s.replay;
    for (;;) {
        if (!ReplayWindowOpen(s, queued_in_transport)) return false;
        const auto* entry = room.FirstSceneViewFrom(cursor.next_scene_view);
        if (entry == nullptr) return true;
        const auto& [id, view] = *entry;
        cursor.next_scene_view = id + 1;
        // Destruction wins over ownership; who last owned a destroyed view no longer matters to
        // the joiner.
        if (view.destroyed) {
            outbox_.SendReplayed(s, net::Destroyed{id});
        } else if (view.owner_field != 0) {
            outbox_.SendReplayed(s, net::OwnerChanged{id, view.owner_field});
        }
    }
}

// The order matters: the leaver is taken out first so that the messages below go only to those who
// stay, then its objects are destroyed, then what it merely owned is handed on, and its departure
// is announced last.
void Relay::Leave(Room& room, PeerSession& session, double now) {
    const std::int32_t actor = session.actor;
    if (session.replay.running) outbox_.EndReplay(session);
    // The number rests for the grace time, so no newcomer gets it, or the view id block that goes
    // with it, right away.
    room.RemoveMember(actor, now + limits_.actor_reuse_grace_seconds);
    session.room = nullptr;
    session.actor = 0;

    // ObjectIds returns a copy, so removing objects inside the loop is fine, and each id is still
    // present when its turn comes.
    for (std::int32_t id : room.ObjectIds()) {
        const ServerObject* object = room.FindObject(id);
        // The creator decides, not the owner: a player object goes with its creator even if
        // another member has taken it over.
        if (!object->room_object && object->creator == actor) {
            room.RemoveObject(id);
            outbox_.SendToRoom(room, net::Destroyed{id}, 0);
        }
    }
    // RemoveMember does not touch the master role, so the comparison still sees the leaver here.
    const bool master_left = room.Master() == actor;
    if (master_left) room.SetMaster(room.OldestMember());
    for (std::int32_t id : room.ObjectIds()) {
        ServerObject* object = room.FindObject(id);
        if (object->owner_field != actor) continue;
        // If actor 3 leaves, an object it took over from its creator 2 goes back to 2, and a room
        // object gets 0, which stands for whoever is master. The creator is still a member, since
        // the objects of a leaving creator were destroyed above.
        object->owner_field = object->room_object ? 0 : object->creator;
        outbox_.SendToRoom(room, net::OwnerChanged{id, object->owner_field}, 0);
    }
    for (const auto& [id, view] : room.SceneViews()) {
        if (view.owner_field != actor) continue;
        // The loop sees the view as const, so the write goes through the record, which already
        // exists.
        room.SceneViewRecord(id).owner_field = 0;
        outbox_.SendToRoom(room, net::OwnerChanged{id, 0}, 0);
    }
    if (master_left && !room.Empty())
        outbox_.SendToRoom(room, net::MasterChanged{room.Master()}, 0);
    // Last, so that members have seen everything the leaver held destroyed or reassigned before
    // they hear it is gone.
    outbox_.SendToRoom(room, net::MemberLeft{actor}, 0);
    log_.Info(
        "leave \"" + room.Name() + "\" actor " + std::to_string(actor) + " " + session.Describe() +
        " (" + std::to_string(room.Members().size()) + " left" +
        (master_left && !room.Empty() ? ", master now " + std::to_string(room.Master()) : "") +
        ")");
}

// The session must already hold the new nickname. Later joiners get it from there too, through
// Snapshot.
void Relay::SetNickname(Room& room, PeerSession& session) {
    outbox_.SendToRoom(room, net::MemberNickname{session.actor, session.nickname}, session.actor);
}

// Accepts any view id of an object, not just the first. -1 covers both a destroyed scene view and
// an id that belongs to nothing.
std::int32_t Relay::OwnerOfView(Room& room, std::int32_t view_id) {
    if (const ServerObject* object = room.FindObjectByView(view_id))
        return room.EffectiveOwner(*object);
    if (net::SceneViewIds().Contains(view_id)) {
        const SceneView* view = room.FindSceneView(view_id);
        // A scene view without a record has never been touched and belongs to the master.
        if (view == nullptr) return room.Master();
        return view->destroyed ? -1 : room.EffectiveOwner(*view);
    }
    return -1;
}

// Some handlers move data out of the message, so the caller must not use it afterwards. A type
// without a branch here is ignored and gives no verdict.
Verdict Relay::Handle(Room& room, PeerSession& s, net::ToServerMessage& message, double now,
                      std::uint32_t server_time_ms) {
    return std::visit(
        [&](auto& m) -> Verdict {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, net::Instantiate>) {
                return OnInstantiate(room, s, m, now);
            } else if constexpr (std::is_same_v<M, net::Destroy>) {
                OnDestroy(room, s, m);
            } else if constexpr (std::is_same_v<M, net::RequestOwnership>) {
                OnRequestOwnership(room, s, m);
            } else if constexpr (std::is_same_v<M, net::TransferOwnership>) {
                OnTransferOwnership(room, s, m);
            } else if constexpr (std::is_same_v<M, net::DeclareSceneView>) {
                OnDeclareSceneView(room, s, m);
            } else if constexpr (std::is_same_v<M, net::Stream>) {
                OnStream(room, s, m, server_time_ms);
            } else if constexpr (std::is_same_v<M, net::Rpc>) {
                OnRpc(room, s, m);
            } else if constexpr (std::is_same_v<M, net::LoadScene>) {
                OnLoadScene(room, s, m);
            } else if constexpr (std::is_same_v<M, net::SetRoomFlags>) {
                OnSetRoomFlags(room, s, m);
            } else if constexpr (std::is_same_v<M, net::SetRoomProperties>) {
                return OnSetRoomProperties(room, s, m, now);
            } else if constexpr (std::is_same_v<M, net::SetMaster>) {
                OnSetMaster(room, s, m);
            }
            return std::nullopt;
        },
        message);
}

// The token is taken before the other checks, so refused attempts use up the rate as well.
Verdict Relay::OnInstantiate(Room& room, PeerSession& s, net::Instantiate& m, double now) {
    if (!s.instantiations.Take(1, now)) {
        return DropRequest{ErrorCode::RateExceeded,
                           "more than " +
                               std::to_string(static_cast<int>(limits_.instantiations_per_second)) +
                               " instantiations per second"};
    }
    if (m.view_ids.empty())
        return DropRequest{ErrorCode::MalformedMessage, "instantiation without a view id"};
    const std::int32_t actor = s.actor;
    // The first view id doubles as the object's id, the one that Destroy must name.
    const std::int32_t id = m.view_ids.front();
    // The fan-out skips the sender, so success brings it no answer; this refusal is the only way
    // it learns that the others did not get the object.
    auto refuse = [&](ErrorCode code, const std::string& why) -> Verdict {
        Refuse(s, "instantiation of \"" + m.resource + "\" as " + std::to_string(id) + ": " + why);
        outbox_.Send(s, net::InstantiateRefused{id, static_cast<std::uint16_t>(code)});
        return std::nullopt;
    };
    if (m.room_object && actor != room.Master()) {
        return refuse(ErrorCode::NotAllowed, "room objects come from the master client");
    }
    const net::ViewIdRange range =
        m.room_object ? net::RoomObjectViewIds() : net::ActorViewIds(actor);
    std::unordered_set<std::int32_t> seen;
    for (std::int32_t view : m.view_ids) {
        // The set catches an id listed twice in one message. ViewInUse would pass it both times,
        // since none of the ids is registered until AddObject.
        if (!range.Contains(view) || room.ViewInUse(view) || !seen.insert(view).second) {
            return refuse(ErrorCode::ViewIdInvalid,
                          "view id " + std::to_string(view) + " is not free in the sender's block");
        }
    }
    // The count is taken before the new object is added, hence the >=: with a limit of 3, a count
    // of 2 admits the third object and a count of 3 refuses the next.
    if (m.room_object ? room.RoomObjectCount() >= limits_.max_room_objects
                      : room.ObjectsCreatedBy(actor) >= limits_.max_objects_per_member) {
        return refuse(ErrorCode::LimitReached, "object limit reached");
    }
    ServerObject object;
    object.id = id;
    // Creator 0 keeps a room object alive when the master who made it leaves, and owner 0 lets it
    // follow the master role.
    object.creator = m.room_object ? 0 : actor;
    object.owner_field = object.creator;
    object.room_object = m.room_object;
    object.ownership = static_cast<OwnershipOption>(m.ownership);
    // Moves the resource name and the data out of the message, so no refusal may follow: its log
    // text needs the name.
    object.message =
        net::Instantiated{object.creator, object.owner_field, m.view_ids, std::move(m.resource),
                          m.position,     m.rotation,         m.group,    m.room_object,
                          m.ownership,    std::move(m.data)};
    // Sent before AddObject, which takes the object and its message away.
    outbox_.SendToRoom(room, object.message, actor);
    // A copy is needed because the list inside the object is moved along with it in the next call.
    const std::vector<std::int32_t> ids = object.message.view_ids;
    room.AddObject(std::move(object), ids);
    return std::nullopt;
}

// Having created an object gives no right to destroy it; its present owner may, and the master may
// for room objects. FindObject goes by object id, so one of the object's further view ids does not
// match here.
void Relay::OnDestroy(Room& room, PeerSession& s, const net::Destroy& m) {
    const std::int32_t actor = s.actor;
    if (const ServerObject* object = room.FindObject(m.view_id)) {
        const std::int32_t owner = room.EffectiveOwner(*object);
        if (owner != actor && !(object->room_object && actor == room.Master())) {
            Refuse(s, "destroy of object " + std::to_string(m.view_id) + " owned by " +
                          std::to_string(owner));
            return;
        }
        room.RemoveObject(m.view_id);
        outbox_.SendToRoom(room, net::Destroyed{m.view_id}, actor);
        return;
    }
    if (net::SceneViewIds().Contains(m.view_id)) {
        const std::int32_t owner = OwnerOfView(room, m.view_id);
        // Already destroyed, for example when two members destroy it at about the same time; not
        // counted as a refusal.
        if (owner == -1) return;
        if (owner != actor && actor != room.Master()) {
            Refuse(s, "destroy of scene view " + std::to_string(m.view_id) + " owned by " +
                          std::to_string(owner));
            return;
        }
        // The record is marked and not erased: a view without a record counts as untouched and
        // owned by the master, so erasing would bring it back, and later joiners would not be told
        // it is gone.
        room.SceneViewRecord(m.view_id).destroyed = true;
        outbox_.SendToRoom(room, net::Destroyed{m.view_id}, actor);
    }
}

// The ownership option decides: a fixed view is refused, a takeover happens at once, and otherwise
// the owner is asked and nothing changes until it sends a TransferOwnership.
void Relay::OnRequestOwnership(Room& room, PeerSession& s, const net::RequestOwnership& m) {
    const std::int32_t actor = s.actor;
    OwnershipOption option = OwnershipOption::Fixed;
    std::int32_t* owner_field = nullptr;
    std::int32_t owner = 0;
    if (ServerObject* object = room.FindObject(m.view_id)) {
        option = object->ownership;
        owner_field = &object->owner_field;
        owner = room.EffectiveOwner(*object);
    } else if (SceneView* view = room.FindSceneView(m.view_id);
               view && view->declared && !view->destroyed) {
        option = view->ownership;
        owner_field = &view->owner_field;
        owner = room.EffectiveOwner(*view);
    } else {
        return;  // gone, or a scene view the master has not declared yet
    }
    if (owner == actor) return;
    if (option == OwnershipOption::Fixed) {
        Refuse(s, "takeover of fixed object " + std::to_string(m.view_id));
        return;
    }
    if (option == OwnershipOption::Takeover) {
        *owner_field = actor;
        // Goes to the requester as well, which learns from it that the takeover went through. Of
        // two requests in a row, the later one wins.
        outbox_.SendToRoom(room, net::OwnerChanged{m.view_id, actor}, 0);
        return;
    }
    if (const RoomMember* holder = room.FindMember(owner)) {
        outbox_.Send(*holder->session, net::OwnershipRequested{m.view_id, actor});
    }
}

// The owner may pass on anything it owns. The master may also reassign room objects and scene
// views, but not another member's player object. Unlike a request, this works on a scene view that
// has not been declared.
void Relay::OnTransferOwnership(Room& room, PeerSession& s, const net::TransferOwnership& m) {
    const std::int32_t actor = s.actor;
    if (room.FindMember(m.actor) == nullptr) {
        Refuse(s, "transfer of " + std::to_string(m.view_id) + " to a non-member");
        return;
    }
    std::int32_t* owner_field = nullptr;
    bool shared = false;
    std::int32_t owner = 0;
    if (ServerObject* object = room.FindObject(m.view_id)) {
        owner_field = &object->owner_field;
        shared = object->room_object;
        owner = room.EffectiveOwner(*object);
    } else if (net::SceneViewIds().Contains(m.view_id) && OwnerOfView(room, m.view_id) != -1) {
        // Reached only after OwnerOfView has ruled out a destroyed view, so a new owner is never
        // written to one.
        SceneView& view = room.SceneViewRecord(m.view_id);
        owner_field = &view.owner_field;
        shared = true;
        owner = room.EffectiveOwner(view);
    } else {
        return;
    }
    if (owner != actor && !(shared && actor == room.Master())) {
        Refuse(s,
               "transfer of " + std::to_string(m.view_id) + " owned by " + std::to_string(owner));
        return;
    }
    *owner_field = m.actor;
    outbox_.SendToRoom(room, net::OwnerChanged{m.view_id, m.actor}, 0);
}

// The first declaration counts; repeats, such as those of a later master, are ignored without a
// refusal. Nothing is relayed, as the option is only used here to judge ownership requests.
void Relay::OnDeclareSceneView(Room& room, PeerSession& s, const net::DeclareSceneView& m) {
    if (s.actor != room.Master() || !net::SceneViewIds().Contains(m.view_id)) {
        Refuse(s, "scene view declaration " + std::to_string(m.view_id));
        return;
    }
    SceneView& view = room.SceneViewRecord(m.view_id);
    if (view.declared) return;
    view.declared = true;
    view.ownership = static_cast<OwnershipOption>(m.ownership);
}

void Relay::OnStream(Room& room, PeerSession& s, net::Stream& m, std::uint32_t server_time_ms) {
    const std::int32_t actor = s.actor;
    // Entries the sender may send are packed to the front in place: of three with the second
    // refused, the third moves to slot 1 and the list is cut to two.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m.entries.size(); ++i) {
        const std::int32_t view_id = m.entries[i].view_id;
        const std::int32_t owner = OwnerOfView(room, view_id);
        if (owner != actor) {
            // A view of the sender's own block that is not there is in flight: its
            // instantiation on the reliable channel has not arrived yet, or its destruction
            // has. Right after a takeover the old owner may still send a few, too.
            const bool in_flight = owner == -1 && net::ActorViewIds(actor).Contains(view_id);
            // The entry is dropped either way; this only decides whether it counts as a refusal.
            if (!in_flight) {
                Refuse(s, "stream for view " + std::to_string(view_id) +
                              (owner == -1 ? " that does not exist"
                                           : " owned by " + std::to_string(owner)));
            }
            continue;
        }
        // The test avoids moving an entry onto itself.
        if (kept != i) m.entries[kept] = std::move(m.entries[i]);
        ++kept;
    }
    m.entries.resize(kept);
    if (kept == 0 || room.Members().size() < 2) return;
    // Counts one per entry and recipient: 3 entries in a room of 4 add 9. Updates that the outbox
    // then drops for a peer in replay are included.
    stream_updates_ += kept * (room.Members().size() - 1);
    outbox_.SendToRoom(room, net::StreamFrom{actor, server_time_ms, std::move(m.entries)}, actor);
}

// Ownership is not checked: any member may call an RPC on any view that exists.
void Relay::OnRpc(Room& room, PeerSession& s, net::Rpc& m) {
    const std::int32_t actor = s.actor;
    if (OwnerOfView(room, m.view_id) == -1) {
        Refuse(s, "RPC " + m.method + " on view " + std::to_string(m.view_id) +
                      " that does not exist");
        return;
    }
    // Comes after the refusal above, whose text still needs the method name.
    net::RpcFrom out{actor, m.view_id, std::move(m.method), std::move(m.args)};
    if (static_cast<RpcTarget>(m.target) == RpcTarget::MasterClient) {
        if (actor == room.Master()) return;  // the master ran it itself
        if (const RoomMember* master = room.FindMember(room.Master())) {
            outbox_.Send(*master->session, out);
            ++rpcs_;
        }
        return;
    }
    // Every target other than the master goes to all but the sender, so a room of 4 adds 3 and a
    // lone member adds 0.
    rpcs_ += room.Members().size() - 1;
    outbox_.SendToRoom(room, out, actor);
}

void Relay::OnLoadScene(Room& room, PeerSession& s, const net::LoadScene& m) {
    if (s.actor != room.Master()) {
        Refuse(s, "scene load by a member that is not the master");
        return;
    }
    room.SetSceneIndex(m.build_index);
    // The records describe views of the old scene. Without this, ids used again in the new scene
    // would inherit their owners and destroyed marks. Instantiated objects are not touched here.
    room.ClearSceneViews();
    outbox_.SendToRoom(room, net::SceneChanged{m.build_index}, s.actor);
}

// Lowering the player limit below the present number of members removes nobody.
void Relay::OnSetRoomFlags(Room& room, PeerSession& s, const net::SetRoomFlags& m) {
    if (s.actor != room.Master()) {
        Refuse(s, "room flags from a member that is not the master");
        return;
    }
    room.SetFlags(m.is_open, m.is_visible, m.max_players);
    outbox_.SendToRoom(room, net::RoomFlags{m.is_open, m.is_visible, m.max_players}, s.actor);
}

Verdict Relay::OnSetRoomProperties(Room& room, PeerSession& s, const net::SetRoomProperties& m,
                                   double now) {
    // Taken before the master check, so attempts by other members use up their rate too.
    if (!s.property_changes.Take(1, now)) {
        return DropRequest{
            ErrorCode::RateExceeded,
            "more than " + std::to_string(static_cast<int>(limits_.property_changes_per_second)) +
                " room property changes per second"};
    }
    if (s.actor != room.Master()) {
        Refuse(s, "room properties from a member that is not the master");
        return std::nullopt;
    }
    // No result means that the merged set would be too large; the room's properties are then
    // unchanged.
    const auto applied = room.MergeProperties(m.properties);
    if (!applied) {
        Refuse(s, "more than " + std::to_string(net::kPropertiesCount.max) + " room properties");
        return std::nullopt;
    }
    // Only what changed: the members merge it into the set they had.
    if (!applied->empty()) outbox_.SendToRoom(room, net::RoomPropertiesChanged{*applied}, s.actor);
    return std::nullopt;
}

// Objects and scene views with owner 0 follow the role to the new master without an ownership
// message of their own.
void Relay::OnSetMaster(Room& room, PeerSession& s, const net::SetMaster& m) {
    if (s.actor != room.Master() || room.FindMember(m.actor) == nullptr) {
        Refuse(s, "master hand-over to " + std::to_string(m.actor));
        return;
    }
    // Handing the role to oneself is allowed but changes nothing, so nobody is told.
    if (m.actor == s.actor) return;
    room.SetMaster(m.actor);
    outbox_.SendToRoom(room, net::MasterChanged{m.actor}, 0);
    log_.Info("master of \"" + room.Name() + "\" handed to actor " + std::to_string(m.actor));
}

}  // namespace tess::server
