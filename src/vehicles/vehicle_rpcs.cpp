#include <cmath>
#include <string>

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/network/network_session.h"
#include "player/rpc_senders.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

template <class T>
const T* Arg(const RpcArgs& args, std::size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

bool Finite(const float* v) {
    return v && std::isfinite(*v);
}
bool Finite(const Vector3* v) {
    return v && v->IsFinite();
}

// Whether the member that sent an update is the one that simulates the vehicle. Room
// objects nobody has taken over belong to the master client.
bool SentByOwner(const NetworkView& view, const RpcInfo& info, const NetworkSession* session) {
    if (!session) return true;
    if (view.OwnerActor() != 0) return info.senderActor == view.OwnerActor();
    return info.senderActor == session->MasterActor();
}

}  // namespace

void VehicleManager::RegisterRpcs(NetworkView& view) {
    const Ref<VehicleManager> self(this);
    view.RegisterRpc("UpdateDetails", [self](const RpcArgs& a, const RpcInfo& info) {
        VehicleManager* vehicle = self.Get();
        const std::string* name = Arg<std::string>(a, 0);
        const float* health = Arg<float>(a, 1);
        const std::string* cust = Arg<std::string>(a, 2);
        const std::int32_t* which = Arg<std::int32_t>(a, 3);
        if (!vehicle || a.size() != 4 || !name || !Finite(health) || !cust || !which) return;
        vehicle->UpdateDetails(*name, *health, *cust, *which, info.senderActor);
    });
    view.RegisterRpc("UpdateCust", [self](const RpcArgs& a, const RpcInfo& info) {
        VehicleManager* vehicle = self.Get();
        const std::string* data = Arg<std::string>(a, 0);
        const NetworkView* own = vehicle ? vehicle->View() : nullptr;
        if (!vehicle || a.size() != 1 || !data || !own) return;
        if (!SentByOwner(*own, info, vehicle->Session())) return;
        vehicle->UpdateCust(*data);
    });
    view.RegisterRpc("UpdateTransferTimestamp", [self](const RpcArgs& a, const RpcInfo& info) {
        VehicleManager* vehicle = self.Get();
        const std::int32_t* id = Arg<std::int32_t>(a, 0);
        if (!vehicle || a.size() != 1 || !id) return;
        // The hand-over is the master client's; anyone else naming a character here would
        // seat that character in a vehicle it never asked for.
        const NetworkSession* session = vehicle->Session();
        if (session && info.senderActor != session->MasterActor()) return;
        vehicle->UpdateTransferTimestamp(*id);
    });
    view.RegisterRpc("Damage", [self](const RpcArgs& a, const RpcInfo& info) {
        VehicleManager* vehicle = self.Get();
        const float* amount = Arg<float>(a, 0);
        const std::int32_t* attacker = Arg<std::int32_t>(a, 1);
        if (!vehicle || a.size() != 2 || !Finite(amount) || !attacker) return;
        // The attacker turns the vehicle's pedestrian or cop driver on the member whose
        // character it names: only a member that speaks for that character may name it.
        const EngineContext& context = vehicle->Context();
        if (CharacterViewById(context, *attacker) && !SpeaksForCharacter(context, *attacker, info))
            return;
        vehicle->Damage(*amount, *attacker);
    });
    view.RegisterRpc("AddForce", [self](const RpcArgs& a, const RpcInfo&) {
        VehicleManager* vehicle = self.Get();
        const float* amount = Arg<float>(a, 0);
        const Vector3* dir = Arg<Vector3>(a, 1);
        const Vector3* point = Arg<Vector3>(a, 2);
        if (!vehicle || a.size() != 3 || !Finite(amount) || !Finite(dir) || !Finite(point)) return;
        vehicle->AddForce(*amount, *dir, *point);
    });
}

void VehicleManager::UpdateDetails(const std::string& TName, float THealth,
                                   const std::string& TCustData, int TWhich, std::int32_t sender) {
    const NetworkView* view = View();
    // Details come from the member that simulates the vehicle; anyone else's copy would
    // overwrite the owner's health with a stale or invented one.
    if (view && !SentByOwner(*view, RpcInfo{sender, 0.0}, Session())) return;
    TheName = TName;
    CustData = TCustData;
    Health = std::max(THealth, 0.0f);
    Which = TWhich;
}

void VehicleManager::UpdateCust(const std::string& TheData) {
    CustData = TheData;
}

void VehicleManager::UpdateTransferTimestamp(int _TheId) {
    TheId = _TheId;
    TransferedTimestamp = 5.0f;
}

}  // namespace tess
