#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"

namespace tess {

class VehicleManager;

// A fuel or repair station's trigger as vehicles see it; the stations derive from it.
class VehicleStation : public Behaviour {
public:
    enum class Kind { Fuel, Repair };
    virtual Kind StationKind() const = 0;
    // The station's refuelling or repairing effect while a vehicle stands in it.
    virtual void ShowEffect() {}
};

// Refuels or repairs the local player's vehicle while it stands in a station's trigger. It
// switches itself off whenever the local player is not the driver; the vehicle switches it
// on again each frame the local player drives.
class VehicleCollisionCheck final : public Behaviour {
public:
    void Start() override;
    void Update() override;
    void OnTriggerStay(Collider& other) override;

    Ref<VehicleManager> veh;
};

}  // namespace tess
