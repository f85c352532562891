#pragma once

#include <span>

#include "platform/core/engine_object.h"

namespace tess {

class GameObject;
class Item;
class VehicleManager;

// What one explosion deals to each character and vehicle inside it, and what a wreck deals
// each occupant it throws out. Explosions have no catalogue of their own; grenades and
// rockets hurt through them, not through their launcher's damage.
inline constexpr float kBlastDamage = 100.0f;

// The most that one honest damage message deals, from the match's content. Amounts above
// them come from nothing in the game and are cut down to them, by the sender before it
// sends and by every member as it applies.
struct DamageLimits {
    // One Damage on a character: the heaviest weapon of the item catalogue (gun, melee
    // weapon, launcher) on the character's body part with the largest multiplier, or a blast.
    float characterHit = kBlastDamage;
    // One VehicleDamage on a character, its amount and its knock-back speed alike: a vehicle
    // runs a character over with its own speed (at most the fastest catalogue car's top
    // speed), a wreck throws its occupants with a blast.
    float vehicleImpact = kBlastDamage;
};

// The largest Damage of the weapon parts of the catalogue's items; 0 for none.
float LargestItemDamage(std::span<const Ref<Item>> catalogue);
// The largest DamageMultiplier of the body parts under `root`, hidden ones included; 1 when
// there are none.
float LargestDamageMultiplier(const GameObject& root);
// The highest top speed of the catalogue's cars in m/s; 0 for none.
float FastestVehicleSpeed(std::span<const Ref<VehicleManager>> catalogue);

DamageLimits ComputeDamageLimits(float largestItemDamage, float largestMultiplier,
                                 float fastestVehicleSpeed);

}  // namespace tess
