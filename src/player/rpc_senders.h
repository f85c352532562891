#pragma once

#include <cstdint>

#include "platform/network/network_view.h"

namespace tess {

class EngineContext;
class Player;

// Who may say what about a character. The server stamps every message with its sender; these
// rules decide from that stamp whether the sender may speak for the characters a message
// names, so that no member can hurt, credit or move another member's character in its name.

// Whether `info` comes from the member that speaks for `view` (the master client for a room
// object); a view that is not networked takes only this member's own calls.
bool SentByController(const NetworkView& view, const RpcInfo& info);

// The view of the character with network id `id` on this member, or none (0, an id of no
// character, or a character not here).
const NetworkView* CharacterViewById(const EngineContext& context, int id);

// Whether the sender speaks for the character `id` names: its own character, or, for the
// master client, the pedestrians, cops and room characters it owns. False for an id that
// names no character here.
bool SpeaksForCharacter(const EngineContext& context, int id, const RpcInfo& info);

// A Damage on `victim` naming `attackerId`. The victim's owner reports its own hurt and may
// name anyone (the driver of a car that hit a body part at speed); anybody else only hits in
// the name of a character it speaks for. No attacker is the victim's own doing (falls, self
// sabotage), so only its owner sends that. A hit naming a character its sender does not speak
// for is refused whole rather than re-labelled as the sender's own: a message that lies about
// its attacker is no hit the game made, and re-labelled it would still land.
bool MayDealDamage(const Player& victim, const NetworkView& view, int attackerId,
                   const RpcInfo& info);

// A vehicle impact on `victim` naming `attackerId`: as a Damage, except that a hit naming no
// character here comes from anyone (every member throws a wreck's occupants out, blaming
// whom it last saw damage the wreck, and a car nobody drives names nobody).
bool MayDealVehicleImpact(const Player& victim, const NetworkView& view, int attackerId,
                          const RpcInfo& info);

// A TAddKills on `killer`: the sender owns a character that died at the killer's hands a few
// seconds ago at most (as this member saw the death) and has not credited that death yet;
// the credit is taken up.
bool ClaimKillCredit(const Player& killer, const RpcInfo& info);

// A forced exit of `character` from its vehicle: from the character's owner, or from the
// member that owns the vehicle it sits in (a wreck's owner throws its occupants out).
bool MayForceExit(const Player& character, const NetworkView& view, const RpcInfo& info);

}  // namespace tess
