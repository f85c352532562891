/*
 * Ties component names to the classes that implement them, with one Register call per type on the
 * registry the caller passes in.
 */
#include "weapons/weapon_components.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "player/bones.h"
#include "weapons/bullet_hit.h"
#include "weapons/bullet_show.h"
#include "weapons/collectible.h"
#include "weapons/gun.h"
#include "weapons/hit_show.h"
#include "weapons/impact_particle.h"
#include "weapons/inventory.h"
#include "weapons/item.h"
#include "weapons/item_btn.h"
#include "weapons/item_lib.h"
#include "weapons/item_spawner.h"
#include "weapons/knife.h"
#include "weapons/melee_weapon.h"
#include "weapons/normal_inventory.h"
#include "weapons/pool.h"
#include "weapons/rpg.h"
#include "weapons/throwable.h"

namespace tess {

void RegisterWeaponComponents(ComponentRegistry& registry) {
    // The string is the key and is independent of the C++ name: renaming a class leaves the key
    // alone, while editing the string changes the name under which the type is registered.
    registry.Register<Item>("Item");
    registry.Register<Gun>("Gun");
    registry.Register<RPG>("RPG");
    registry.Register<Throwable>("Throwable");
    registry.Register<Knife>("Knife");
    registry.Register<MeleeWeapon>("MeleeWeapon");
    registry.Register<ItemLib>("ItemLib");
    registry.Register<Pool>("Pool");
    registry.Register<BulletHit>("BulletHit");
    registry.Register<BulletShow>("BulletShow");
    registry.Register<HitShow>("HitShow");
    registry.Register<ImpactParticle>("ImpactParticle");
    registry.Register<Inventory>("Inventory");
    registry.Register<NormalInventory>("NormalInventory");
    registry.Register<ItemBtn>("ItemBtn");
    registry.Register<Collectible>("Collectible");
    registry.Register<ItemSpawner>("ItemSpawner");
    // Bones is declared with the player code but registered here; shots look it up on the object
    // they hit to scale damage by body part.
    registry.Register<Bones>("Bones");
}

}  // namespace tess
