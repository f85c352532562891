/*
 * Carries a character's actions and details between the members of a room. The sending methods
 * pack their values into an argument list for SendCharacterRpc, which passes it to the network
 * view or, without one, straight to the handler. For a received message the registered callback
 * first normalizes the arguments, then runs the sender check of its row in kRpcs, and last the
 * handler. That order matters, because checks and handlers read arguments by position and type
 * without testing them. The name and argument order in a sending method must therefore match its
 * row.
 */
#include "player/player_rpcs.h"

#include <algorithm>

#include "match/game_manager.h"
#include "match/game_services.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "player/kill_feed.h"
#include "player/player.h"
#include "player/rpc_senders.h"

namespace tess {

namespace {

// Added to Now() on each details message: one handled at 20 sets UpdateTimestamp to 25.
constexpr double kDetailsLife = 5.0;

using T = NetValueType;

// This and the readers below throw if the value has another type and do not check the index, so
// they are for arguments that NormalizeRpcArgs has passed.
bool Bool(const RpcArgs& a, std::size_t i) {
    return std::get<bool>(a[i]);
}
int Int(const RpcArgs& a, std::size_t i) {
    return std::get<std::int32_t>(a[i]);
}
float Float(const RpcArgs& a, std::size_t i) {
    return std::get<float>(a[i]);
}
const Vector3& Vec(const RpcArgs& a, std::size_t i) {
    return std::get<Vector3>(a[i]);
}
const std::string& Text(const RpcArgs& a, std::size_t i) {
    return std::get<std::string>(a[i]);
}

using Handler = void (*)(Player&, const RpcArgs&, const RpcInfo&);
using Accepts = CharacterRpc::Accepts;

// N comes from the length of the type list, so a row cannot state a wrong count, and a list longer
// than kMaxArgs fails to compile.
template <std::size_t N>
constexpr CharacterRpc Rpc(std::string_view name, const NetValueType (&types)[N], Accepts accepts,
                           Handler handle, std::uint8_t countArgs = 0) {
    static_assert(N <= CharacterRpc::kMaxArgs);
    CharacterRpc rpc{name, {}, N, accepts, handle, countArgs};
    for (std::size_t i = 0; i < N; ++i) rpc.args[i] = types[i];
    return rpc;
}

// A separate overload is needed because an array length cannot be deduced from an empty type list.
constexpr CharacterRpc Rpc(std::string_view name, Accepts accepts, Handler handle) {
    return CharacterRpc{name, {}, 0, accepts, handle, 0};
}

// Count(0) is 1 and Count(2) is 4. Eight bits are enough for the seven arguments a row may have.
constexpr std::uint8_t Count(std::size_t arg) {
    return static_cast<std::uint8_t>(1u << arg);
}

// What one death credits its killer.
constexpr int kKillsPerDeath = 1;

// Facts only the character's own member may state: its details, its deaths, its kill feed,
// its requests and its drops.
bool FromOwner(Player&, const NetworkView& view, const RpcArgs&, const RpcInfo& info) {
    return SentByController(view, info);
}

bool DamageSender(Player& p, const NetworkView& view, const RpcArgs& a, const RpcInfo& info) {
    // Index 2 must stay the Int at that place in the "Damage" row; moving it there means changing
    // it here too.
    return MayDealDamage(p, view, Int(a, 2), info);
}

bool VehicleImpactSender(Player& p, const NetworkView& view, const RpcArgs& a,
                         const RpcInfo& info) {
    // Index 4 is the AttackerId that RpcVehicleHit packs, so the row, the sending list and this
    // index change together.
    return MayDealVehicleImpact(p, view, Int(a, 4), info);
}

// A kill follows a death: the victim's owner credits the character that killed it, once.
bool KillCreditSender(Player& killer, const NetworkView&, const RpcArgs& a, const RpcInfo& info) {
    // The count is tested first because a successful claim uses the credit up. A message for 2
    // kills is refused here and leaves the credit open for the proper one.
    return Int(a, 0) <= kKillsPerDeath && ClaimKillCredit(killer, info);
}

bool ForceExitSender(Player& p, const NetworkView& view, const RpcArgs&, const RpcInfo& info) {
    return MayForceExit(p, view, info);
}

// The dying (or dropping) character's own member drops what the item catalogue has; the
// master client makes the pickup.
bool DropSender(Player& p, const NetworkView& view, const RpcArgs& a, const RpcInfo& info) {
    // The name must be one that GetActualItem finds on the receiving member, the same lookup
    // SpawnDroppedCollectible makes later.
    return SentByController(view, info) && p.GetActualItem(Text(a, 0)) != nullptr;
}

// Each type list gives the positions that the handler beside it reads, so a new argument has to be
// added to the list, the handler and the sending method alike. Rows with Count(0) also have
// argument 0 held to the range from 0 to kMaxRpcCount.
const CharacterRpc kRpcs[] = {
    Rpc("UpdateDetails", {T::String, T::Float, T::Int, T::Int, T::Float, T::String, T::Int},
        FromOwner,
        [](Player& p, const RpcArgs& a, const RpcInfo&) {
            p.UpdateDetails(Text(a, 0), Float(a, 1), Int(a, 2), Int(a, 3), Float(a, 4), Text(a, 5),
                            Int(a, 6));
        }),
    Rpc("Damage", {T::Float, T::Bool, T::Int, T::String, T::Vector3}, DamageSender,
        [](Player& p, const RpcArgs& a, const RpcInfo&) {
            p.Damage(Float(a, 0), Bool(a, 1), Int(a, 2), Text(a, 3), Vec(a, 4));
        }),
    Rpc("VehicleDamage", {T::Float, T::Float, T::Vector3, T::Vector3, T::Int, T::String, T::Float},
        VehicleImpactSender,
        [](Player& p, const RpcArgs& a, const RpcInfo&) {
            p.VehicleDamage(Float(a, 0), Float(a, 1), Vec(a, 2), Vec(a, 3), Int(a, 4), Text(a, 5),
                            Float(a, 6));
        }),
    Rpc(
        "TAddKills", {T::Int}, KillCreditSender,
        [](Player& p, const RpcArgs& a, const RpcInfo&) { p.TAddKills(Int(a, 0)); }, Count(0)),
    Rpc(
        "TAddKilled", {T::Int}, FromOwner,
        [](Player& p, const RpcArgs& a, const RpcInfo&) { p.TAddKilled(Int(a, 0)); }, Count(0)),
    Rpc("RPCShowMessage", {T::Int, T::String}, FromOwner,
        [](Player& p, const RpcArgs& a, const RpcInfo&) {
            p.RPCShowMessage(Int(a, 0), Text(a, 1));
        }),
    Rpc("SpawnVehicleNonMaster", {T::Int, T::Vector3, T::Vector3, T::None, T::Int, T::Bool},
        FromOwner,
        [](Player& p, const RpcArgs& a, const RpcInfo&) {
            // Index 3 is skipped: it is the T::None place where SpawnVehNonMaster sends an empty
            // value instead of the template object.
            p.SpawnVehicleNonMaster(Int(a, 0), Vec(a, 1), Vec(a, 2), Int(a, 4), Bool(a, 5));
        }),
    Rpc("NetworkForceExitVehicle", ForceExitSender,
        [](Player& p, const RpcArgs&, const RpcInfo&) { p.NetworkForceExitVehicle(); }),
    Rpc("MasterCreateCollectible", {T::String, T::Vector3, T::Bool, T::Int, T::Bool}, DropSender,
        [](Player& p, const RpcArgs& a, const RpcInfo&) {
            // A negative remaining count makes a drop with none left (the collectible's rule).
            p.MasterCreateCollectible(Text(a, 0), Vec(a, 1), Bool(a, 2), Int(a, 3), Bool(a, 4));
        }),
    Rpc("UpdateCustData", {T::String}, FromOwner,
        [](Player& p, const RpcArgs& a, const RpcInfo&) { p.UpdateCustData(Text(a, 0)); }),
};

// Null for a name without a row; SendCharacterRpc then does nothing on its local path.
const CharacterRpc* FindRpc(std::string_view name) {
    for (const CharacterRpc& rpc : kRpcs) {
        if (rpc.name == name) return &rpc;
    }
    return nullptr;
}

// The count itself is already outside: with 3 entries, 0 to 2 pass while 3 and -1 do not.
bool InRange(int value, std::size_t count) {
    return value >= 0 && static_cast<std::size_t>(value) < count;
}

}  // namespace

std::span<const CharacterRpc> CharacterRpcs() {
    return kRpcs;
}

bool NormalizeRpcArgs(const CharacterRpc& rpc, RpcArgs& args) {
    const std::span<const NetValueType> types = rpc.Args();
    // Comes first because the loop indexes `args` by the declared count.
    if (args.size() != types.size()) return false;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // The replacement has to precede the type test, which would refuse None where a String is
        // declared.
        if (types[i] == NetValueType::String && TypeOf(args[i]) == NetValueType::None)
            args[i] = std::string();
        if (TypeOf(args[i]) != types[i] || !IsFiniteValue(args[i])) return false;
        if ((rpc.countArgs & Count(i)) != 0) {
            // The type test above has already passed, so a count bit may only be set for an
            // argument declared Int. Both 0 and 1000000 are accepted; -1 and 1000001 are not.
            const std::int32_t count = std::get<std::int32_t>(args[i]);
            if (count < 0 || count > kMaxRpcCount) return false;
        }
    }
    return true;
}

void RegisterCharacterRpcs(Player& player, NetworkView& view) {
    // The callback stays on the view, so it keeps Refs and tests both on each call instead of
    // relying on the player and the view still being there.
    const Ref<Player> self(&player);
    const Ref<NetworkView> viewRef(&view);
    for (const CharacterRpc& rpc : kRpcs) {
        // Capturing the row by reference is sound because kRpcs has static storage and outlasts
        // the callbacks.
        view.RegisterRpc(std::string(rpc.name),
                         [self, viewRef, &rpc](const RpcArgs& received, const RpcInfo& info) {
                             Player* target = self.Get();
                             const NetworkView* on = viewRef.Get();
                             if (!target || !on) return;
                             // Normalizing may replace a None with an empty string, so it works on
                             // a copy of the received list.
                             RpcArgs args = received;
                             if (!NormalizeRpcArgs(rpc, args)) return;
                             // Asked last before the handler, since acceptance can use something
                             // up, such as a kill credit; a malformed message must not get that
                             // far.
                             if (!rpc.accepts(*target, *on, args, info)) return;
                             rpc.handle(*target, args, info);
                         });
    }
}

// ---- Sending -----------------------------------------------------------------------------

void Player::SendCharacterRpc(std::string_view method, RpcArgs args) {
    if (NetworkView* view = GetComponent<NetworkView>()) {
        view->Rpc(method, RpcTarget::All, std::move(args));
        return;
    }
    // Not networked: this member is the whole room.
    const CharacterRpc* rpc = FindRpc(method);
    // There is no remote sender here, so the row's sender check is not asked and the handler gets
    // an empty RpcInfo. The arguments are still normalized as for a received message.
    if (rpc && NormalizeRpcArgs(*rpc, args)) rpc->handle(*this, args, RpcInfo{});
}

CharacterDetails Player::CurrentDetails() const {
    // UpdateStats also sends InGameTime and the current time, but they are left out here: with the
    // clock included, DetailsChanged would report a change on nearly every call.
    return {TheName, ActiveModelInt, BackblingSelected, CustData, Kills};
}

bool Player::DetailsChanged() const {
    // Before the first send there is nothing to compare with, which counts as changed.
    return !sentDetails_ || *sentDetails_ != CurrentDetails();
}

void Player::UpdateStats() {
    // Only the owner speaks for its character; a copy's details come from its owner.
    if (!IsMine) return;
    // Records what is about to go out, so DetailsChanged is false until one of these fields
    // changes again.
    sentDetails_ = CurrentDetails();
    SendCharacterRpc("UpdateDetails", {TheName, InGameTime, ActiveModelInt, BackblingSelected,
                                       static_cast<float>(Now()), CustData, Kills});
}

void Player::RpcVehicleHit(float Amount, float Velocity, const Vector3& HitPos,
                           const Vector3& Direction, int AttackerId, const std::string& DeathStyle,
                           float VehRbdyDir) {
    const float most = Limits().vehicleImpact;
    // Amount and Velocity share one upper limit, and negative values become 0: with a limit of
    // 100, 140 is sent as 100 and -5 as 0. VehRbdyDir is sent as given.
    SendCharacterRpc("VehicleDamage",
                     {std::clamp(Amount, 0.0f, most), std::clamp(Velocity, 0.0f, most), HitPos,
                      Direction, AttackerId, DeathStyle, VehRbdyDir});
}

void Player::AddKills(int HowMuch) {
    // Over the network a HowMuch above 1 is refused by KillCreditSender, and a message also needs
    // an open credit to claim.
    SendCharacterRpc("TAddKills", {HowMuch});
}

void Player::AddKilled(int HowMuch) {
    SendCharacterRpc("TAddKilled", {HowMuch});
}

void Player::ShowMessage(int Killer, const std::string& Message) {
    SendCharacterRpc("RPCShowMessage", {Killer, Message});
}

void Player::SpawnVehNonMaster(int Which, const Vector3& SpawnPos, const Vector3& SpawnRot,
                               const GameObject* /*RefVeh*/, int TheID, bool _isSpawnEnter) {
    // The template object never travels: the master finds the template by its index.
    SendCharacterRpc("SpawnVehicleNonMaster",
                     {Which, SpawnPos, SpawnRot, NetValue(), TheID, _isSpawnEnter});
}

void Player::TheNetworkExitVehicle() {
    SendCharacterRpc("NetworkForceExitVehicle", {});
}

void Player::CreateCollectible(const std::string& Name, const Vector3& Pos, bool IsUsed,
                               int Remaining, bool AutoDestruct) {
    // Ends in MasterCreateCollectible on the receiving members, where all but the master client
    // ignore it.
    SendCharacterRpc("MasterCreateCollectible", {Name, Pos, IsUsed, Remaining, AutoDestruct});
}

void Player::SendCustData(const std::string& TheData) {
    // In the lobby the data is neither stored nor sent.
    if (OnLobby) return;
    // Stored here before the message is sent; the handler stores it again and applies it to the
    // character.
    CustItemData = TheData;
    SendCharacterRpc("UpdateCustData", {TheData});
}

// ---- Handlers ------------------------------------------------------------------------------

void Player::UpdateDetails(const std::string& Name, float TheT, int WhichModel, int WhichBackBling,
                           float /*UpdateTimes*/, const std::string& PartData, int TKills) {
    TheName = Name;
    InGameTime = TheT;
    // An index outside this member's model list keeps the previous model, while the remaining
    // details are still taken.
    if (InRange(WhichModel, ModelNames.size())) ActiveModelInt = WhichModel;
    // Until the back items exist on this copy any index may be the owner's; SelectBackBling
    // finds nothing to show for it.
    if (WhichBackBling >= 0 && (TheBacks.empty() || InRange(WhichBackBling, TheBacks.size())))
        BackblingSelected = WhichBackBling;
    UpdateTimestamp = Now() + kDetailsLife;
    CustData = PartData;
    Kills = TKills;
    // Details can reach a character whose TheMan is not set yet, so the manager is looked up here
    // by its tag.
    if (!TheMan) {
        if (GameObject* controller = Context().FindWithTag("GameController"))
            TheMan = controller->GetComponent<GameManager>();
    }
    // Called last, so that the hub's update finds all the new details in place.
    if (GameManager* hub = TheMan.Get()) hub->UpdateGame();
}

void Player::SpawnVehicleNonMaster(int Which, const Vector3& SpawnPos, const Vector3& SpawnRot,
                                   int _TheId, bool _isSpawnEnter) {
    const NetworkSession* session = SessionOf(Context());
    // Only the master client goes on, so one request gives one vehicle and not one for each
    // member.
    if (!session || !session->IsMasterClient()) return;
    const GameManager* hub = TheMan.Get();
    if (!hub || !InRange(Which, hub->VehPref.size())) return;
    // A member asks for its own character only: a vehicle that seats someone else on arrival
    // would take that member's character out of its owner's hands.
    if (_TheId != 0 && _TheId != NetworkId()) return;
    SpawnVehicleForMember(Which, SpawnPos, SpawnRot, _TheId, _isSpawnEnter);
}

void Player::NetworkForceExitVehicle() {
    ExitVehicle(true, false);
}

void Player::UpdateCustData(const std::string& TheData) {
    CustItemData = TheData;
    ApplyCustData(TheData);
}

}  // namespace tess
