#pragma once

#include <string>
#include <string_view>

namespace tess {

struct Ammo;

// The reserve of `ammo` that an item's AmmoName feeds: "ARAmmo", "ShotgunAmmo" or
// "RocketAmmo"; none for any other name.
int* ReserveOf(Ammo& ammo, std::string_view AmmoName);
const int* ReserveOf(const Ammo& ammo, std::string_view AmmoName);

// Reserve to magazine: an empty magazine takes what the reserve holds, up to a magazine.
// A magazine that still holds a round is left alone.
void FillMagazine(int& Bullets, int& reserve, int MagSize);

// The fresh reserves an NPC gets whenever it runs dry.
void RefillNpcAmmo(Ammo& ammo);

// Whole magazines left in the reserve (0 without a magazine size).
int WholeMagazines(int reserve, int MagSize);
// The slot button's read-out for a gun with a reserve: "12/2".
std::string GunAmmoText(int Bullets, int reserve, int MagSize);

}  // namespace tess
