/*
 * Works out magazine and reserve counts without any state of its own; changes go back through the
 * references the caller passes.
 */
#include "weapons/ammo_rules.h"

#include <algorithm>

#include "player/player_parts.h"

namespace tess {

int* ReserveOf(Ammo& ammo, std::string_view AmmoName) {
    if (AmmoName == "ARAmmo") return &ammo.ARAmmo;
    if (AmmoName == "ShotgunAmmo") return &ammo.ShotGunAmmo;
    if (AmmoName == "RocketAmmo") return &ammo.RocketAmmo;
    return nullptr;
}

const int* ReserveOf(const Ammo& ammo, std::string_view AmmoName) {
    // The cast is sound because the other overload only takes an address and writes nothing.
    return ReserveOf(const_cast<Ammo&>(ammo), AmmoName);
}

void FillMagazine(int& Bullets, int& reserve, int MagSize) {
    if (Bullets > 0) return;
    // The inner max keeps clamp's upper bound from falling below its lower one. With 20 in reserve
    // and a magazine of 30, all 20 move and the reserve ends at 0.
    const int taken = std::clamp(reserve, 0, std::max(MagSize, 0));
    Bullets = taken;
    reserve -= taken;
}

void RefillNpcAmmo(Ammo& ammo) {
    ammo.ARAmmo += 30;
    ammo.RocketAmmo += 5;
    ammo.ShotGunAmmo += 1;
}

int WholeMagazines(int reserve, int MagSize) {
    return MagSize > 0 ? reserve / MagSize : 0;
}

std::string GunAmmoText(int Bullets, int reserve, int MagSize) {
    return std::to_string(Bullets) + "/" + std::to_string(WholeMagazines(reserve, MagSize));
}

}  // namespace tess
