/*
 * Drives room networking for game code: calls go down to net_, and the events it reports come back
 * through the listener methods and fan out to the registered callbacks. In between, objects_ ties
 * the ids used on the wire to live game objects and views, so streams, RPCs, ownership changes and
 * destruction find their target. Each frame EarlyUpdate receives and EndOfFrame transmits. Some
 * net_ calls can report back before they return, and the flags set around those calls tell the
 * listener methods that this member caused the event. Scene views wait in a pending list until the
 * session is in a room and no level load is running.
 */
#include "platform/network/network_session.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"

namespace tess {

namespace {

// Lines about what other members send (unknown RPCs, objects that cannot be made) before
// the session stops logging them.
constexpr int kNetworkLogLines = 50;

// Lets RoomProperties() return a reference even outside a room; the static lives on after the
// call, which a local vector would not.
const std::vector<RoomProperty>& NoProperties() {
    static const std::vector<RoomProperty> none;
    return none;
}

// Leaves view_count and ownership unset: they depend on the spawned object's views, so
// CreateNetworked fills them in once it has the object.
InstantiateRequest MakeRequest(std::string_view resource, const Vector3& position,
                               const Quaternion& rotation, std::uint8_t group, RpcArgs data,
                               bool roomObject) {
    InstantiateRequest request;
    request.resource = std::string(resource);
    request.position = position;
    request.rotation = rotation;
    request.group = group;
    request.room_object = roomObject;
    request.data = std::move(data);
    return request;
}

}  // namespace

// Both rate setters clamp and write the result back into settings_, so an out-of-range configured
// value is corrected before anything reads it. From the initializer list on, only settings_ may be
// used, because the parameter has been moved from.
NetworkSession::NetworkSession(EngineContext& context, NetSettings settings)
    : context_(context), settings_(std::move(settings)), net_(context.GetLog()) {
    net_.SetListener(this);
    SetSerializationRate(static_cast<float>(settings_.serialization_rate));
    SetSendRate(settings_.send_rate);
    if (!settings_.nickname.empty()) net_.SetNickname(settings_.nickname);
}

// Detaches the listener while every member still exists; otherwise an event raised during net_'s
// own teardown could reach a session that is partly destroyed.
NetworkSession::~NetworkSession() {
    net_.SetListener(nullptr);
}

double NetworkSession::Now() const {
    // The network runs on real time: timeouts and rates mean seconds of the wall clock even
    // when headless frames run faster or slower than that.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void NetworkSession::AddCallbacks(NetworkCallbacks& callbacks, std::weak_ptr<void> life) {
    callbacks_.Add(callbacks, std::move(life));
}

void NetworkSession::RemoveCallbacks(const NetworkCallbacks& callbacks) {
    callbacks_.Remove(callbacks);
}

void NetworkSession::LogFromNetwork(const std::string& line) {
    if (networkLogLines_ >= kNetworkLogLines) return;
    ++networkLogLines_;
    context_.GetLog().Info(networkLogLines_ == kNetworkLogLines ? line + " (no more such lines)"
                                                                : line);
}

// ---- Connection ------------------------------------------------------------------------

bool NetworkSession::ConnectUsingSettings(const NetSettings& settings) {
    // Starts from the current settings so that the send and serialization rates survive a
    // reconnect; only the fields assigned below come from the caller. A caller who changes a rate
    // in `settings` sees no effect here and has to use the rate setters.
    NetSettings s = settings_;
    s.server_host = settings.server_host;
    s.server_port = settings.server_port;
    s.app_version = settings.app_version;
    s.region = settings.region;
    s.connect_timeout_seconds = settings.connect_timeout_seconds;
    // Empty: NetClient keeps the nickname set last.
    s.nickname = settings.nickname;
    if (!net_.Connect(s)) return false;
    // Stored only after net_ accepted the attempt, so a refused connect leaves the previous
    // settings in force.
    settings_ = s;
    return true;
}

void NetworkSession::Disconnect() {
    net_.Disconnect();
}

void NetworkSession::SetOfflineMode(bool offline) {
    net_.SetOfflineMode(offline);
}

bool NetworkSession::SetNickName(std::string_view nickname) {
    if (net_.SetNickname(nickname)) return true;
    context_.GetLog().Info("Nickname refused: too long or not printable");
    return false;
}

// ---- Lobbies and rooms -------------------------------------------------------------------

bool NetworkSession::JoinLobby(std::string_view name, LobbyKind kind) {
    return net_.JoinLobby(name, kind);
}

bool NetworkSession::CreateRoom(std::string_view name, const RoomOptions& options) {
    if (net_.CreateRoom(name, options)) return true;
    context_.GetLog().Info("CreateRoom: not possible now");
    return false;
}

bool NetworkSession::JoinRoom(std::string_view name) {
    if (net_.JoinRoom(name)) return true;
    context_.GetLog().Info("JoinRoom: not possible now");
    return false;
}

bool NetworkSession::JoinOrCreateRoom(std::string_view name, const RoomOptions& options) {
    if (net_.JoinOrCreateRoom(name, options)) return true;
    // The offline room is joined once; the hub asks again at every match set-up.
    if (!net_.InRoom()) context_.GetLog().Info("JoinOrCreateRoom: not possible now");
    return false;
}

bool NetworkSession::JoinRandomRoom(const MatchFilter& filter) {
    if (net_.JoinRandomRoom(filter)) return true;
    context_.GetLog().Info("JoinRandomRoom: not possible now");
    return false;
}

bool NetworkSession::JoinRandomOrCreateRoom(const MatchFilter& filter, std::string_view roomName,
                                            const RoomOptions& options) {
    if (net_.JoinRandomOrCreateRoom(filter, roomName, options)) return true;
    context_.GetLog().Info("JoinRandomOrCreateRoom: not possible now");
    return false;
}

bool NetworkSession::LeaveRoom() {
    return net_.LeaveRoom();
}

std::string NetworkSession::RoomName() const {
    const RoomInfo* room = net_.CurrentRoom();
    return room ? room->name : std::string();
}

std::int32_t NetworkSession::MaxPlayers() const {
    const RoomInfo* room = net_.CurrentRoom();
    return room ? room->max_players : 0;
}

bool NetworkSession::RoomOpen() const {
    const RoomInfo* room = net_.CurrentRoom();
    return room && room->is_open;
}

bool NetworkSession::RoomVisible() const {
    const RoomInfo* room = net_.CurrentRoom();
    return room && room->is_visible;
}

// The reference points into net_'s current room, or to the shared empty list outside one. Copy it
// if it must outlast a room change.
const std::vector<RoomProperty>& NetworkSession::RoomProperties() const {
    const RoomInfo* room = net_.CurrentRoom();
    return room ? room->properties : NoProperties();
}

const NetValue* NetworkSession::FindRoomProperty(std::string_view key) const {
    return FindProperty(RoomProperties(), key);
}

// ---- Networked objects ---------------------------------------------------------------------

GameObject* NetworkSession::Instantiate(std::string_view resource, const Vector3& position,
                                        const Quaternion& rotation, std::uint8_t group,
                                        RpcArgs data) {
    return CreateNetworked(
        MakeRequest(resource, position, rotation, group, std::move(data), false));
}

GameObject* NetworkSession::InstantiateRoomObject(std::string_view resource,
                                                  const Vector3& position,
                                                  const Quaternion& rotation, std::uint8_t group,
                                                  RpcArgs data) {
    return CreateNetworked(MakeRequest(resource, position, rotation, group, std::move(data), true));
}

GameObject* NetworkSession::Spawn(const std::string& resource, const Vector3& position,
                                  const Quaternion& rotation) {
    // Both local creation and objects announced by other members pass through here. Callers must
    // handle null, which comes from a missing spawner or from the spawner itself.
    if (!spawner_) {
        context_.GetLog().Info("No spawner for networked objects: " + resource);
        return nullptr;
    }
    return spawner_(resource, position, rotation);
}

// Creates the object first and asks net_ second, because the request has to state how many views
// the object has. The cheap refusals, no room or not the master, come before the spawn so that
// they leave nothing to undo.
GameObject* NetworkSession::CreateNetworked(InstantiateRequest request) {
    if (!net_.InRoom()) {
        context_.GetLog().Info("Instantiate outside a room: " + request.resource);
        return nullptr;
    }
    if (request.room_object && !net_.IsMasterClient()) {
        context_.GetLog().Info("Only the master client creates room objects: " + request.resource);
        return nullptr;
    }
    GameObject* object = Spawn(request.resource, request.position, request.rotation);
    if (!object) return nullptr;
    const std::vector<NetworkView*> views = NetworkViewsOf(*object);
    // The creator picks the view ids, so it needs the template's views before it asks.
    request.view_count = std::max<int>(1, static_cast<int>(views.size()));
    // An object without views still asks for one id, which keeps it addressable in the room: 0
    // views ask for 1 id, 3 views for 3. With no view to state an ownership option, it is Fixed;
    // otherwise the first view decides for the whole object.
    request.ownership = views.empty() ? OwnershipOption::Fixed : views.front()->Ownership();
    // While this is set, OnInstantiate ignores the event that net_ may raise inside the call.
    // Without it the creator would spawn a second copy of its own object.
    spawningLocally_ = true;
    const std::optional<InstantiateInfo> info = net_.Instantiate(request);
    spawningLocally_ = false;
    // net_ refused the request, but the object already stands in the scene, so it is taken away
    // again and the caller gets null.
    if (!info) {
        context_.Destroy(*object);
        return nullptr;
    }
    // The ids are known only from this point, so code that ran inside Spawn could not use them
    // yet.
    objects_.Add(*object, views, *info, *this);
    return object;
}

// When the spawn fails, no table entry is made, so later streams and RPCs for these view ids find
// no view and are dropped.
void NetworkSession::SpawnRemote(const InstantiateInfo& info) {
    GameObject* object = Spawn(info.resource, info.position, info.rotation);
    if (!object) {
        LogFromNetwork("Cannot create the networked object \"" + info.resource + "\"");
        return;
    }
    const std::vector<NetworkView*> views = NetworkViewsOf(*object);
    // No views here and one id on the wire is a match, since CreateNetworked asks for at least one
    // id. Two views here against three ids is a mismatch; it is only logged, and the object is
    // still added with the views it has.
    if (views.size() != info.view_ids.size() && !(views.empty() && info.view_ids.size() == 1)) {
        LogFromNetwork("\"" + info.resource + "\" has " + std::to_string(views.size()) +
                       " views here and " + std::to_string(info.view_ids.size()) + " on the wire");
    }
    objects_.Add(*object, views, info, *this);
}

void NetworkSession::Destroy(GameObject& object) {
    // A bound view gives the object id directly. The table search below covers objects where that
    // finds nothing, such as one made without any view.
    NetworkView* view = object.GetComponent<NetworkView>();
    std::int32_t id = view && view->IsBound() ? view->ObjectId() : 0;
    if (id == 0) id = objects_.ObjectIdOf(object);
    // An object the room does not know is purely local, so it is destroyed at once without asking
    // net_.
    if (id == 0 || !objects_.Contains(id)) {
        context_.Destroy(object);
        return;
    }
    // Refused for an object this member may not destroy; otherwise OnDestroy removes it.
    if (!net_.Destroy(id)) context_.GetLog().Info("Destroy refused: not the owner");
}

void NetworkSession::ForgetView(const NetworkView& view) {
    // Also sweeps out references to views that are already gone, so the list does not grow from
    // one scene to the next.
    std::erase_if(sceneViews_,
                  [&](const Ref<NetworkView>& ref) { return !ref || ref.Get() == &view; });
    const std::int32_t id = view.ObjectId();
    // RegisterSceneView enters each scene view as an object of its own, so the whole entry goes
    // along with the view. For a view of a spawned object only the view is forgotten, below.
    if (view.IsBound() && objects_.IsSceneView(id)) {
        // Its id becomes free for the scene view that a reloaded scene brings.
        objects_.Remove(id);
        net_.UnregisterSceneView(id);
        return;
    }
    objects_.Forget(view);
}

// ---- Scene views --------------------------------------------------------------------------

void NetworkSession::AddSceneView(NetworkView& view) {
    // Adding the same view twice keeps one list entry but still sets the pending flag, so a view
    // that is not bound yet gets another try. Outside a room or during a level load the flag stays
    // set, and EarlyUpdate or OnJoinedRoom picks it up later.
    const bool known = std::any_of(sceneViews_.begin(), sceneViews_.end(),
                                   [&](const Ref<NetworkView>& ref) { return ref.Get() == &view; });
    if (!known) sceneViews_.emplace_back(view);
    sceneViewsPending_ = true;
    RegisterSceneViews();
}

void NetworkSession::RegisterSceneViews() {
    // During a level load the views still around belong to the scene on its way out.
    if (!sceneViewsPending_ || !net_.InRoom() || levelLoad_) return;
    // Cleared before the loop, not after it, so that a view added while the loop runs can set it
    // again without that being lost.
    sceneViewsPending_ = false;
    // A copy: registering may destroy a view that the room has destroyed already.
    const std::vector<Ref<NetworkView>> views = sceneViews_;
    // Skipping views that are gone or already bound makes a repeated pass harmless: only those
    // still without an id are registered.
    for (const Ref<NetworkView>& ref : views) {
        if (NetworkView* view = ref.Get(); view && !view->IsBound()) RegisterSceneView(*view);
    }
}

void NetworkSession::RegisterSceneView(NetworkView& view) {
    const std::int32_t id = view.SceneViewId();
    // The room may answer from inside this call that the view was destroyed earlier. The view is
    // not in objects_ yet, so OnDestroy finds it through this pointer.
    registeringSceneView_ = &view;
    const bool registered = net_.RegisterSceneView(id, view.Ownership());
    registeringSceneView_ = nullptr;
    // OnDestroy may have destroyed the view by now, so it must not be touched after a refusal.
    if (!registered) return;
    InstantiateInfo info;
    info.view_ids = {id};
    info.scene_view = true;
    info.ownership = view.Ownership();
    // Another member may have taken the view over before this scene was loaded, so the owner net_
    // knows comes first; the master is the fallback.
    const std::optional<ViewInfo> known = net_.FindView(id);
    info.owner = known ? known->owner : net_.MasterActor();
    objects_.Add(view.Object(), {&view}, info, *this);
}

// Unbinds the scene views but keeps them in sceneViews_, so that those which survive can be
// registered again.
void NetworkSession::ReleaseSceneViews() {
    // SceneViewObjects() returns its own vector, so removing entries inside the loop does not
    // disturb the iteration. The inner range binds to a member of the returned Removed, which
    // keeps that temporary alive until its loop ends.
    for (std::int32_t id : objects_.SceneViewObjects()) {
        for (NetworkView* view : objects_.Remove(id).views) view->Unbind();
    }
    sceneViewsPending_ = !sceneViews_.empty();
}

// ---- Scenes ----------------------------------------------------------------------------

void NetworkSession::LoadLevel(int buildIndex) {
    // Marks an OnLoadScene raised inside this call as this member's own choice, which is exempt
    // from the list of scenes the network may load.
    loadingLevelHere_ = true;
    net_.LoadScene(buildIndex);
    loadingLevelHere_ = false;
}

void NetworkSession::SetNetworkLoadableScenes(std::vector<int> buildIndices) {
    networkLoadableScenes_ = std::move(buildIndices);
}

// An empty list allows every scene. With {2, 3} set, a load of 2 requested by another member
// passes and a load of 5 is refused.
bool NetworkSession::NetworkMayLoad(int buildIndex) const {
    return networkLoadableScenes_.empty() ||
           std::find(networkLoadableScenes_.begin(), networkLoadableScenes_.end(), buildIndex) !=
               networkLoadableScenes_.end();
}

void NetworkSession::ReportLevelProgress() {
    if (!levelLoad_) return;
    const SceneOperation& op = *levelLoad_;
    // 1.0 is reserved for a finished load, so an operation at full progress that is not done yet
    // reports 0.99. A failed load also reports 1.0; otherwise the messages held for the load would
    // stay held.
    const float progress = op.isDone || op.failed ? 1.0f : std::min(op.progress, 0.99f);
    net_.ReportSceneLoadProgress(progress);
    // Ends the level load for RegisterSceneViews too, which registers nothing while levelLoad_ is
    // set.
    if (progress >= 1.0f) levelLoad_.reset();
}

// ---- Rates -------------------------------------------------------------------------------

void NetworkSession::SetSerializationRate(float perSecond) {
    // NaN and infinity fall back to 10, because rounding them to an integer has no defined result.
    // Then 12.6 becomes 13, 0.2 rounds to 0 and is raised to 1, and 500 is cut to 60.
    const float rate = std::isfinite(perSecond) ? perSecond : 10.0f;
    settings_.serialization_rate = std::clamp(static_cast<int>(std::lround(rate)), 1, 60);
    net_.SetSerializationRate(settings_.serialization_rate);
}

// Keeps the rate within 1 to 120, so 0 becomes 1. The clamped value stays in settings_, from which
// the next ConnectUsingSettings starts.
void NetworkSession::SetSendRate(int perSecond) {
    settings_.send_rate = std::clamp(perSecond, 1, 120);
    net_.SetSendRate(settings_.send_rate);
}

// ---- Frame -------------------------------------------------------------------------------

void NetworkSession::EarlyUpdate() {
    // The order matters: a load that has finished is cleared first, so the new scene's views can
    // be registered at the end of this same step, after the received events have been handled.
    ReportLevelProgress();
    net_.Receive(Now());
    RegisterSceneViews();
}

// Uses the same clock as the receive step; net_ must get both times from Now() for its timeouts
// and rates to agree.
void NetworkSession::EndOfFrame() {
    net_.Transmit(Now());
}

// ---- Used by NetworkView ---------------------------------------------------------------------

void NetworkSession::SendRpc(NetworkView& view, std::string_view method, RpcTarget target,
                             RpcArgs args) {
    if (!net_.Rpc(view.ViewId(), method, target, args)) {
        context_.GetLog().Info("RPC not sent: " + std::string(method));
    }
}

void NetworkSession::RequestOwnership(NetworkView& view) {
    net_.RequestOwnership(view.ViewId());
}

void NetworkSession::TransferOwnership(NetworkView& view, std::int32_t actor) {
    net_.TransferOwnership(view.ViewId(), actor);
}

// ---- NetListener ----------------------------------------------------------------------------

void NetworkSession::OnConnected() {
    callbacks_.Notify([](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
}

// The text is copied once, which gives callbacks the std::string they take and keeps it valid
// whatever a callback makes net_ do with the buffer behind `reason`. The failure events below do
// the same.
void NetworkSession::OnDisconnected(DisconnectCause cause, std::string_view reason) {
    const std::string text(reason);
    callbacks_.Notify([&](NetworkCallbacks& c) { c.OnDisconnected(cause, text); });
}

void NetworkSession::OnJoinedLobby() {
    callbacks_.Notify([](NetworkCallbacks& c) { c.OnJoinedLobby(); });
}

void NetworkSession::OnJoinLobbyFailed(ErrorCode code, std::string_view message) {
    const std::string text(message);
    callbacks_.Notify([&](NetworkCallbacks& c) { c.OnJoinLobbyFailed(code, text); });
}

void NetworkSession::OnCreatedRoom() {
    callbacks_.Notify([](NetworkCallbacks& c) { c.OnCreatedRoom(); });
}

void NetworkSession::OnCreateRoomFailed(ErrorCode code, std::string_view message) {
    const std::string text(message);
    callbacks_.Notify([&](NetworkCallbacks& c) { c.OnCreateRoomFailed(code, text); });
}

void NetworkSession::OnJoinedRoom() {
    // Scene views are registered before the callbacks run, so game code reacting to the join finds
    // them bound already.
    sceneViewsPending_ = !sceneViews_.empty();
    RegisterSceneViews();
    callbacks_.Notify([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
}

void NetworkSession::OnJoinRoomFailed(ErrorCode code, std::string_view message) {
    const std::string text(message);
    callbacks_.Notify([&](NetworkCallbacks& c) { c.OnJoinRoomFailed(code, text); });
}

void NetworkSession::OnJoinRandomFailed(ErrorCode code, std::string_view message) {
    const std::string text(message);
    callbacks_.Notify([&](NetworkCallbacks& c) { c.OnJoinRandomFailed(code, text); });
}

void NetworkSession::OnLeftRoom() {
    callbacks_.Notify([](NetworkCallbacks& c) { c.OnLeftRoom(); });
}

void NetworkSession::OnMemberEntered(const Member& member) {
    callbacks_.Notify([&](NetworkCallbacks& c) { c.OnPlayerEnteredRoom(member); });
}

void NetworkSession::OnMemberLeft(const Member& member) {
    callbacks_.Notify([&](NetworkCallbacks& c) { c.OnPlayerLeftRoom(member); });
}

void NetworkSession::OnMasterSwitched(std::int32_t newMaster) {
    const Member* member = net_.FindMember(newMaster);
    if (!member) return;
    // A copy, because a callback may leave the room or otherwise change the member list that
    // `member` points into.
    const Member master = *member;
    callbacks_.Notify([&](NetworkCallbacks& c) { c.OnMasterClientSwitched(master); });
}

void NetworkSession::OnRoomUpdated() {
    callbacks_.Notify([](NetworkCallbacks& c) { c.OnRoomUpdated(); });
}

void NetworkSession::OnInstantiate(const InstantiateInfo& info) {
    // The local creator binds its own object once NetClient has given it ids.
    if (spawningLocally_) return;
    SpawnRemote(info);
}

// Serves three cases: a scene view still being registered, a scene view released because this
// member leaves the room, and an object destroyed in the room. Only the second keeps the game
// object.
void NetworkSession::OnDestroy(std::int32_t objectId) {
    if (!objects_.Contains(objectId)) {
        // A scene view the room destroyed before this member's scene had it.
        NetworkView* view = registeringSceneView_;
        if (view && view->SceneViewId() == objectId) context_.Destroy(view->Object());
        return;
    }
    // The entry leaves the table before the object is destroyed, so events that arrive during the
    // destruction no longer find it.
    const NetworkObjectTable::Removed removed = objects_.Remove(objectId);
    if (removed.sceneView && !net_.InRoom()) {
        // Leaving the room: the scene keeps its objects, now local again.
        for (NetworkView* view : removed.views) view->Unbind();
        sceneViewsPending_ = true;
        return;
    }
    // Null when game code has destroyed the object already; then removing the entry was all that
    // was left to do.
    if (removed.object) context_.Destroy(*removed.object);
}

// Passes the object's first view to every callback. Objects without a view raise no ownership
// callbacks, as there is nothing to hand over.
template <class F>
void NetworkSession::NotifyAboutObject(std::int32_t objectId, F&& call) {
    NetworkView* view = objects_.FirstView(objectId);
    if (!view) return;
    // A callback may destroy the object on the way.
    const Ref<NetworkView> ref(view);
    callbacks_.Notify([&](NetworkCallbacks& c) {
        if (NetworkView* v = ref.Get()) call(c, *v);
    });
}

void NetworkSession::OnOwnershipChanged(std::int32_t objectId, std::int32_t previousOwner,
                                        std::int32_t newOwner) {
    // The table and the views take the new owner before anyone is told, so a callback that asks
    // the view who owns it gets the new answer.
    objects_.SetOwner(objectId, newOwner);
    NotifyAboutObject(objectId, [&](NetworkCallbacks& c, NetworkView& view) {
        c.OnOwnershipChanged(view, previousOwner);
    });
}

void NetworkSession::OnOwnershipRequest(std::int32_t objectId, std::int32_t requester) {
    NotifyAboutObject(objectId, [&](NetworkCallbacks& c, NetworkView& view) {
        c.OnOwnershipRequest(view, requester);
    });
}

void NetworkSession::OnSerializeWrite(std::int32_t viewId, StreamWriter& writer) {
    NetworkView* view = objects_.FindView(viewId);
    // Only the owner's state goes out. If ownership has moved away or the view is gone, nothing is
    // written.
    if (view && view->IsMine()) view->WriteStream(writer);
}

void NetworkSession::OnSerializeRead(std::int32_t viewId, StreamReader& reader, std::int32_t sender,
                                     double timestamp) {
    NetworkView* view = objects_.FindView(viewId);
    // An update from the previous owner may cross a takeover on the way.
    if (!view || view->IsMine()) return;
    view->ReadStream(reader, RpcInfo{sender, timestamp});
}

void NetworkSession::OnRpc(std::int32_t viewId, std::string_view method,
                           std::span<const NetValue> args, std::int32_t sender) {
    NetworkView* view = objects_.FindView(viewId);
    if (!view) return;
    // `args` only borrows the values, so the handler gets a vector of its own that stays intact
    // even if it sends further messages.
    const RpcArgs copy(args.begin(), args.end());
    // The time passed on is the server time at delivery here, not when the sender made the call. A
    // missing handler goes to the limited log, since another member could repeat the call
    // endlessly.
    if (!view->InvokeRpc(method, copy, RpcInfo{sender, net_.ServerTime()})) {
        LogFromNetwork("RPC without a handler: " + std::string(method));
    }
}

void NetworkSession::OnLoadScene(int buildIndex) {
    // The new scene brings its own scene views; the old ones go with their scene.
    ReleaseSceneViews();
    // A load started through LoadLevel on this member skips the list; one requested by another
    // member must be on it, unless the list is empty.
    if (loadingLevelHere_ || NetworkMayLoad(buildIndex)) {
        // While this operation is held, ReportLevelProgress reports it each frame and no scene
        // view is registered, which keeps the outgoing scene's views out of the room.
        levelLoad_ = context_.LoadScene(buildIndex);
        return;
    }
    LogFromNetwork("Networked scene load refused: " + std::to_string(buildIndex));
    // The room forgot this scene's views with the load; they join it again, and the held
    // messages flow on as after a finished load.
    RegisterSceneViews();
    net_.ReportSceneLoadProgress(1.0f);
}

}  // namespace tess
