#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"

namespace tess {

// A spawn point of a pickup in the world: once the match is set up, the master client
// places the pickup here as a room object offering `TheItem`; the point itself hides.
class ItemSpawner final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;

    // The pickup template's resource name ("Collectible").
    std::string TheCollectible;
    // The name of the item it offers.
    std::string TheItem;

private:
    Routine SetUp();
    void Spawn();
};

}  // namespace tess
