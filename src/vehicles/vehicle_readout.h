#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace tess {

class EngineContext;

// A listed vehicle as reports show it.
struct VehicleReadout {
    std::string name;
    Vector3 position;
    float health = 0.0f;
    float fuel = 0.0f;
    float velocity = 0.0f;
    std::string driver;  // the driving character's name, "" for none
};

// The local player's seat: the vehicle's name and the seat index, or -1 on foot.
struct SeatReadout {
    std::string vehicle;
    int seat = -1;
    bool driving = false;
};

std::vector<VehicleReadout> ReadVehicles(const EngineContext& context);
SeatReadout ReadLocalSeat(const EngineContext& context);

}  // namespace tess
