#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/network/network_view.h"

namespace tess {

class Collider;
class GameObject;
class Item;
class NetworkSession;
class Player;

// A weapon or ammunition pickup lying in the world, a room object of the master client. It
// pays once: the first member to touch it asks the master, which grants it to exactly one
// character, hides it on every member and removes it once.
class Collectible final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnTriggerStay(Collider& other) override;

    // The local player touches the pickup.
    void Collected(Player& Collector);
    // Takes the pickup off the map; called when its item has been handed over.
    void DestroyG();
    // On the owner: describes the pickup to every member again.
    void UpdateObj();

    // RPC handlers, as every member runs them.
    void ManualUpdate(const std::string& Which, bool IsUsed, int TheRemaining, bool _AutoDestruct);
    void DisableObj();

    bool Taken() const { return taken_; }

    Ref<Item> WhichItem;
    std::string ItemName;
    Ref<GameObject> Holder;
    bool Used = false;
    int RemainingCount = 0;
    bool AutoDestruct = false;
    double WaitTimestamp = 0.0;

private:
    NetworkSession* Session() const;
    bool IsOwner() const;
    bool IsMaster() const;
    bool SentByMaster(const RpcInfo& info) const;
    void RegisterRpcs(NetworkView& view);
    // Whether handing the pickup to `collector` would take it off the map.
    bool WouldPay(const Player& collector) const;
    void AskToCollect(Player& collector);
    void Grant(int collectorViewId);
    void OnGranted(int collectorViewId);
    void HandOver(Player& collector);
    void Hide();
    void BuildDisplay(const Item& item);
    void ScheduleRemoval(float seconds);
    Routine RemoveAfter(float seconds);
    Routine AutoDestructLater();

    bool taken_ = false;
    bool removalScheduled_ = false;
    double askedUntil_ = 0.0;
    Ref<GameObject> display_;
};

}  // namespace tess
