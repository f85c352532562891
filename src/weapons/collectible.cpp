/*
 * Runs a world pickup from its first announcement to its removal. The owner sends the item name
 * and ammunition state to the members, where ManualUpdate looks the item up and builds a display
 * model. A touch by the local character passes the checks in Collected and then goes to the
 * master, where taken_ lets a single grant through. The grant returns to the members, hides the
 * pickup, and the member running the collector hands the item over. Removal is scheduled by the
 * master alone. Without a bound view the same steps run as direct calls.
 */
#include "weapons/collectible.h"

#include <algorithm>
#include <vector>

#include "match/game_manager.h"
#include "match/game_services.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "player/player.h"
#include "weapons/item.h"
#include "weapons/item_lib.h"

namespace tess {

namespace {

constexpr double kTakeDelay = 1.0;
constexpr double kAskAgainAfter = 1.0;
constexpr float kRemoveAfterTake = 5.0f;
constexpr float kAutoDestructAfter = 10.0f;

// Gives null both for a missing argument and for one of another type, so a handler can reject a
// malformed call with one null test. BoolArg and IntArg work the same way.
const std::string* TextArg(const RpcArgs& args, std::size_t i) {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}
const bool* BoolArg(const RpcArgs& args, std::size_t i) {
    return i < args.size() ? std::get_if<bool>(&args[i]) : nullptr;
}
const std::int32_t* IntArg(const RpcArgs& args, std::size_t i) {
    return i < args.size() ? std::get_if<std::int32_t>(&args[i]) : nullptr;
}

// Searches the hub's TheItemLib, whereas ManualUpdate resolves names through ItemPref, so a pickup
// can have an item and still fail this test.
bool InCatalogue(const GameManager& hub, const std::string& name) {
    const ItemLib* lib = hub.TheItemLib.Get();
    if (!lib) return false;
    return std::any_of(lib->TheItems.begin(), lib->TheItems.end(),
                       [&](const Ref<Item>& entry) { return entry && entry->TheName == name; });
}

}  // namespace

void Collectible::VisitFields(FieldVisitor& v) {
    v.Field("Holder", Holder);
    v.Field("Used", Used);
    v.Field("RemainingCount", RemainingCount);
    v.Field("AutoDestruct", AutoDestruct);
}

NetworkSession* Collectible::Session() const {
    return SessionOf(Context());
}

// Without a session this member acts as the master, which lets the grant and removal code run
// unchanged in offline play.
bool Collectible::IsMaster() const {
    const NetworkSession* session = Session();
    return !session || session->IsMasterClient();
}

// An unbound pickup belongs to whoever runs it. The test for an unowned room object must come
// before IsMine, since its owner actor is 0.
bool Collectible::IsOwner() const {
    const NetworkView* view = GetComponent<NetworkView>();
    if (!view || !view->IsBound()) return true;
    // A room object nobody has taken over belongs to the master client.
    if (view->IsRoomObject() && view->OwnerActor() == 0) return IsMaster();
    return view->IsMine();
}

bool Collectible::SentByMaster(const RpcInfo& info) const {
    const NetworkSession* session = Session();
    return !session || info.senderActor == session->MasterActor();
}

void Collectible::Awake() {
    if (NetworkView* view = GetComponent<NetworkView>()) RegisterRpcs(*view);
}

void Collectible::RegisterRpcs(NetworkView& view) {
    // The handlers keep a Ref and resolve it at each call, so a message that arrives when the
    // pickup no longer resolves is dropped.
    const Ref<Collectible> self(this);
    view.RegisterRpc("ManualUpdate", [self](const RpcArgs& args, const RpcInfo& info) {
        Collectible* pickup = self.Get();
        const std::string* which = TextArg(args, 0);
        const bool* used = BoolArg(args, 1);
        const std::int32_t* remaining = IntArg(args, 2);
        const bool* autoDestruct = BoolArg(args, 3);
        // The argument count and each type are checked before anything is written, so a bad
        // message changes nothing.
        if (!pickup || args.size() != 4 || !which || !used || !remaining || !autoDestruct) return;
        if (!pickup->SentByMaster(info)) return;
        pickup->ManualUpdate(*which, *used, *remaining, *autoDestruct);
    });
    view.RegisterRpc("DisableObj", [self](const RpcArgs& args, const RpcInfo& info) {
        Collectible* pickup = self.Get();
        if (pickup && args.empty() && pickup->SentByMaster(info)) pickup->DisableObj();
    });
    // The take is arbitrated by the master: a member asks for its own character, the master
    // grants the first ask and tells everyone who got it.
    view.RegisterRpc("RequestCollect", [self](const RpcArgs& args, const RpcInfo& info) {
        Collectible* pickup = self.Get();
        const std::int32_t* collector = IntArg(args, 0);
        if (!pickup || args.size() != 1 || !collector || !pickup->IsMaster()) return;
        const NetworkSession* session = pickup->Session();
        const NetworkView* view = session ? session->FindView(*collector) : nullptr;
        // The view's owner must be the sender, which keeps a member from asking on behalf of
        // another member's character.
        if (!view || view->OwnerActor() != info.senderActor) return;
        pickup->Grant(*collector);
    });
    view.RegisterRpc("CollectGranted", [self](const RpcArgs& args, const RpcInfo& info) {
        Collectible* pickup = self.Get();
        const std::int32_t* collector = IntArg(args, 0);
        if (!pickup || args.size() != 1 || !collector || !pickup->SentByMaster(info)) return;
        pickup->OnGranted(*collector);
    });
}

void Collectible::Start() {
    // Collected ignores touches until this time: a pickup started at 20.0 can be taken from 21.0.
    WaitTimestamp = Context().Time().After(kTakeDelay);
    if (GameManager* hub = GameManager::Instance(Context()))
        hub->TheCollectibles.emplace_back(&Object());
    // Start runs on each member, but only the owner describes the pickup. The timer below may also
    // start on each, because ScheduleRemoval lets only the master through.
    if (IsOwner()) UpdateObj();
    if (AutoDestruct) StartRoutine(AutoDestructLater());
}

void Collectible::UpdateObj() {
    if (!IsOwner()) return;
    // A resolved item decides the name. Without one, the ItemName already set is sent, so a pickup
    // can be described by name alone.
    if (const Item* item = WhichItem.Get()) ItemName = item->TheName;
    NetworkView* view = GetComponent<NetworkView>();
    if (view && view->IsBound()) {
        view->Rpc("ManualUpdate", RpcTarget::All, {ItemName, Used, RemainingCount, AutoDestruct});
    } else {
        ManualUpdate(ItemName, Used, RemainingCount, AutoDestruct);
    }
}

void Collectible::ManualUpdate(const std::string& Which, bool IsUsed, int TheRemaining,
                               bool /*_AutoDestruct*/) {
    ItemName = Which;
    const GameManager* hub = GameManager::Instance(Context());
    Item* found = nullptr;
    if (hub) {
        for (const Ref<Item>& entry : hub->ItemPref) {
            if (entry && entry->TheName == Which) {
                found = entry.Get();
                break;
            }
        }
    }
    WhichItem = found;
    // An unknown name leaves WhichItem null, which makes Collected ignore touches. Used,
    // RemainingCount and the present display keep their values.
    if (!found) return;
    BuildDisplay(*found);
    Used = IsUsed;
    // A negative count is stored as 0.
    RemainingCount = std::max(TheRemaining, 0);
}

void Collectible::BuildDisplay(const Item& item) {
    // ManualUpdate can run more than once, so the previous model goes first; otherwise the copies
    // would pile up in the holder.
    if (GameObject* old = display_.Get()) Context().Destroy(*old);
    display_.Reset();
    Transform* holder = Holder ? &Holder->GetTransform() : &GetTransform();
    if (item.Resource.empty()) return;
    GameObject* copy =
        Instantiate(Context(), item.Resource, holder->Position(), holder->Rotation(), holder);
    if (!copy) return;
    // A display model only: nothing on it may act, count or shoot.
    std::vector<Behaviour*> behaviours;
    copy->GetComponentsInChildren(behaviours, true);
    for (Behaviour* behaviour : behaviours) {
        // Only behaviours with frame callbacks are switched off; the others on the copy stay
        // enabled.
        if (behaviour->UsesFrameCallbacks()) behaviour->SetEnabled(false);
    }
    display_ = copy;
}

void Collectible::DisableObj() {
    // Marking the pickup taken as well as hiding it makes Collected refuse later touches on this
    // member.
    taken_ = true;
    Hide();
}

void Collectible::Hide() {
    if (GameObject* holder = Holder.Get()) holder->SetActive(false);
}

void Collectible::OnTriggerStay(Collider& other) {
    const GameManager* hub = GameManager::Instance(Context());
    if (!hub || !hub->Init) return;
    Player* player = other.GetComponentInParent<Player>();
    // Each member reacts to its own local character only, so one touch isn't reported by several
    // members. A touch refused now is tried afresh at the next call, for instance when the take
    // delay has run out.
    if (player && player == hub->LocalCharacter()) Collected(*player);
}

// A carried item type or ammunition needs no free slot, so it is accepted before the catalogue and
// slot tests. For a new item in the fixed inventory the search starts at slot 1, as slot 0 is the
// empty hands: with slots 1 and 2 filled and 3 empty it is accepted, with all three filled it is
// refused.
bool Collectible::WouldPay(const Player& collector) const {
    const Item* item = WhichItem.Get();
    const GameManager* hub = GameManager::Instance(Context());
    if (!item || !hub) return false;
    if (collector.SameItemTypeInInventory(*item) || item->IsAmmo) return true;
    if (!InCatalogue(*hub, item->TheName)) return false;
    if (hub->IsNormalInventory) return true;
    for (std::size_t slot = 1; slot < collector.TheItems.size(); ++slot) {
        if (!collector.TheItems[slot]) return true;
    }
    return false;
}

void Collectible::Collected(Player& Collector) {
    const Item* item = WhichItem.Get();
    // The taken_ test stops touches that go on after a grant, and the item test covers a pickup
    // whose description hasn't resolved yet.
    if (taken_ || !item || Context().Time().Time() < WaitTimestamp) return;
    if (!WouldPay(Collector)) {
        // Nothing to take it into: the character drops what it holds and the pickup stays.
        Collector.AddToItems(item->TheName, this, item->IsAmmo, 0);
        return;
    }
    AskToCollect(Collector);
}

void Collectible::AskToCollect(Player& collector) {
    // The master needs no message to itself and grants directly, through the same taken_ gate as
    // remote requests.
    if (IsMaster()) {
        Grant(collector.NetworkId());
        return;
    }
    const double now = Context().Time().Time();
    NetworkView* view = GetComponent<NetworkView>();
    // Trigger calls repeat while the character stays in contact, so requests are spaced: one sent
    // at 12.0 blocks further ones until 13.0, after which an unanswered ask is sent again.
    if (!view || askedUntil_ > now) return;
    askedUntil_ = now + kAskAgainAfter;
    view->Rpc("RequestCollect", RpcTarget::MasterClient, {collector.NetworkId()});
}

void Collectible::Grant(int collectorViewId) {
    if (taken_) return;
    // Set before the grant goes out, so a second request finds the pickup taken and returns. This
    // is what makes it pay once.
    taken_ = true;
    NetworkView* view = GetComponent<NetworkView>();
    if (view && view->IsBound()) {
        view->Rpc("CollectGranted", RpcTarget::All, {collectorViewId});
    } else {
        OnGranted(collectorViewId);
    }
    // The pickup stays hidden for 5 s before removal, because OnGranted still needs this object
    // and its WhichItem on the collector's member.
    ScheduleRemoval(kRemoveAfterTake);
}

void Collectible::OnGranted(int collectorViewId) {
    taken_ = true;
    Hide();
    const NetworkSession* session = Session();
    NetworkView* view = session ? session->FindView(collectorViewId) : nullptr;
    Player* collector = view ? view->GetComponent<Player>() : nullptr;
    // Offline there is no view to find, so the local character is matched by its NetworkId
    // instead.
    if (!collector) {
        const GameManager* hub = GameManager::Instance(Context());
        Player* local = hub ? hub->LocalCharacter() : nullptr;
        if (local && local->NetworkId() == collectorViewId) collector = local;
    }
    // Every member hides the pickup, but only the one that runs the collector changes the
    // inventory; otherwise the item would be added on each copy.
    if (collector && collector->IsMine) HandOver(*collector);
}

void Collectible::HandOver(Player& collector) {
    Item* item = WhichItem.Get();
    GameManager* hub = GameManager::Instance(Context());
    if (!item || !hub) return;
    const bool human = collector.ActiveType == Player::Type::Player;
    // For an item type already carried, a human gets ammunition added, while a weapon just has its
    // existing slot selected. A character that isn't human gets nothing in this case.
    if (collector.SameItemTypeInInventory(*item)) {
        if (human && item->IsAmmo) {
            collector.AddToItems(item->TheName, this, true, 0);
        } else if (human) {
            hub->PressBtn(collector.SameItemTypeInInventoryInt(*item));
        }
        return;
    }
    collector.AddToItems(item->TheName, this, item->IsAmmo, 0);
    // Selects the last entry of TheItems: with three entries, button 2 is pressed. Ammunition
    // never changes the selection.
    if (human && !item->IsAmmo && !collector.TheItems.empty())
        hub->PressBtn(static_cast<int>(collector.TheItems.size()) - 1);
}

void Collectible::DestroyG() {
    Hide();
    // After a grant taken_ is already true, so this branch is skipped: members have been told and
    // removal is scheduled. It serves a pickup taken off the map without a grant, which the master
    // must announce itself.
    if (!taken_ && IsMaster()) {
        taken_ = true;
        NetworkView* view = GetComponent<NetworkView>();
        if (view && view->IsBound()) view->Rpc("DisableObj", RpcTarget::All);
        ScheduleRemoval(kRemoveAfterTake);
    }
    taken_ = true;
}

void Collectible::ScheduleRemoval(float seconds) {
    // The first schedule wins. If Grant has asked for 5 s, the later call from AutoDestructLater
    // with 0 s is ignored, so the object isn't destroyed twice.
    if (removalScheduled_ || !IsMaster()) return;
    removalScheduled_ = true;
    StartRoutine(RemoveAfter(seconds));
}

Routine Collectible::RemoveAfter(float seconds) {
    co_await WaitSeconds{seconds};
    NetworkSession* session = Session();
    NetworkView* view = GetComponent<NetworkView>();
    // The view is looked up after the wait, so the choice follows its state at removal time. A
    // bound pickup is removed through the session, an unbound one only locally.
    if (session && view && view->IsBound()) {
        session->Destroy(Object());
    } else {
        Context().Destroy(Object());
    }
}

Routine Collectible::AutoDestructLater() {
    co_await WaitSeconds{kAutoDestructAfter};
    // A pickup taken in the meantime is already on its way out.
    ScheduleRemoval(0.0f);
}

}  // namespace tess
