/*
 * Scans a match's content for the largest values that damage can be built from: item damage,
 * body-part multiplier and car speed. ComputeDamageLimits takes those three results as plain
 * numbers and combines them into the two caps. Neither cap falls below kBlastDamage.
 */
#include "player/damage_limits.h"

#include <algorithm>
#include <vector>

#include "platform/core/game_object.h"
#include "player/bones.h"
#include "vehicles/car_control_cs.h"
#include "vehicles/car_drive.h"
#include "vehicles/vehicle_manager.h"
#include "weapons/gun.h"
#include "weapons/item.h"
#include "weapons/melee_weapon.h"
#include "weapons/rpg.h"

namespace tess {

namespace {

// The largest value of `field` among the parts under `object`, hidden ones included, and
// `floor` when none is larger.
template <class Part>
float LargestOf(const GameObject& object, float Part::*field, float floor) {
    std::vector<Part*> parts;
    object.GetComponentsInChildren(parts, true);
    float largest = floor;
    for (const Part* part : parts) largest = std::max(largest, part->*field);
    return largest;
}

}  // namespace

float LargestItemDamage(std::span<const Ref<Item>> catalogue) {
    float largest = 0.0f;
    for (const Ref<Item>& entry : catalogue) {
        const Item* item = entry.Get();
        if (!item) continue;
        const GameObject& object = item->Object();
        largest = std::max({largest, LargestOf(object, &Gun::Damage, 0.0f),
                            LargestOf(object, &MeleeWeapon::Damage, 0.0f),
                            LargestOf(object, &RPG::Damage, 0.0f)});
    }
    return largest;
}

float LargestDamageMultiplier(const GameObject& root) {
    // The floor of 1 stands for a hit without a bonus: parts at 0.5 and 0.8 still give 1, so the
    // item's full damage stays within the cap.
    return LargestOf(root, &Bones::DamageMultiplier, 1.0f);
}

float FastestVehicleSpeed(std::span<const Ref<VehicleManager>> catalogue) {
    float fastest = 0.0f;
    for (const Ref<VehicleManager>& entry : catalogue) {
        const VehicleManager* vehicle = entry.Get();
        const CarControlCS* car = vehicle ? vehicle->GetComponent<CarControlCS>() : nullptr;
        // A vehicle without a CarControlCS adds nothing; the division brings maxSpeed to m/s.
        if (car) fastest = std::max(fastest, car->maxSpeed / kMilesPerHour);
    }
    return fastest;
}

DamageLimits ComputeDamageLimits(float largestItemDamage, float largestMultiplier,
                                 float fastestVehicleSpeed) {
    DamageLimits limits;
    // An item of 40 with a multiplier of 2 gives 80, so the blast's 100 stands; 60 with 2 gives
    // 120.
    limits.characterHit = std::max(largestItemDamage * largestMultiplier, kBlastDamage);
    limits.vehicleImpact = std::max(fastestVehicleSpeed, kBlastDamage);
    return limits;
}

}  // namespace tess
