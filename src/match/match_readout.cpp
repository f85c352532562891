/*
 * Copies the state of the running match into a plain MatchReadout. Hub-wide values come first,
 * then the local character in detail, then a shorter entry for each tagged character outside the
 * lobby. Text and numbers are copied out, and the hub is only read.
 */
#include "match/match_readout.h"

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "player/player.h"
#include "weapons/item.h"

namespace tess {

MatchReadout ReadMatch(const EngineContext& context) {
    MatchReadout out;
    const GameManager* hub = GameManager::Instance(context);
    // Without a hub the caller gets a default-constructed readout, so absence of a match is not an
    // error.
    if (!hub) return out;
    if (const GameMode* mode = hub->ActiveMode.Get())
        out.mode = std::string(GameModeName(mode->TheMode));
    out.world = std::string(WorldTypeName(hub->loadedworld));
    out.setUp = hub->Init;
    out.players = static_cast<int>(hub->ThePlayers.size());
    for (const GameManager::InfoEntry& entry : hub->InfoFeed()) out.infoFeed.push_back(entry.Text);
    // With no local character, localPlayer keeps its default; with empty hands, heldItem and
    // bullets keep theirs.
    if (const Player* player = hub->LocalCharacter()) {
        PlayerReadout p;
        p.position = player->GetTransform().Position();
        p.euler = player->GetTransform().EulerAngles();
        p.grounded = player->IsGrounded;
        p.crouching = player->IsCrouch;
        p.health = player->HealthAmount;
        p.shield = player->ShieldAmount;
        p.IsGameStarted = player->IsGameStarted;
        if (const Item* held = player->TheActiveItem.Get()) {
            p.heldItem = held->TheName;
            p.bullets = held->Bullets;
        }
        p.ARAmmo = player->_Ammo.ARAmmo;
        p.ShotGunAmmo = player->_Ammo.ShotGunAmmo;
        p.RocketAmmo = player->_Ammo.RocketAmmo;
        out.localPlayer = p;
    }
    out.killFeed = hub->KillFeed;
    // Characters are searched by tag, not taken from ThePlayers, so this list's length can differ
    // from out.players.
    for (GameObject* object : context.FindGameObjectsWithTag("Player")) {
        const Player* player = object->GetComponent<Player>();
        if (!player || player->OnLobby) continue;
        CharacterReadout c;
        c.name = player->TheName;
        c.type = std::string(
            EnumNames<Player::Type>::Names[static_cast<std::size_t>(player->ActiveType)]);
        // Compares identity, not names, so two characters sharing a name are still told apart.
        c.local = player == hub->LocalCharacter();
        c.kills = player->Kills;
        c.deaths = player->Killed;
        c.health = player->HealthAmount;
        if (const Item* held = player->TheActiveItem.Get()) c.heldItem = held->TheName;
        out.characters.push_back(std::move(c));
    }
    return out;
}

}  // namespace tess
