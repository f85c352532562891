#pragma once

#include <string>
#include <string_view>

namespace tess {

class GameManager;

// The death styles that mean "nobody else did it": a death without another attacker, and a
// vehicle impact death without another attacker.
inline constexpr std::string_view kSelfSabotaged = "self sabotaged";
inline constexpr std::string_view kVehicleSelfSabotaged = "Self Sabotaged";

// Both spellings of the self-inflicted style are the same case of the feed, whichever
// branch wrote it.
bool IsSelfSabotage(std::string_view style);

// The victim's own line when another character killed it: "<killer> <style> You".
std::string KilledYouLine(std::string_view killerName, std::string_view style);
// The local player's line for a pedestrian or cop it killed: "You  <style> <victim>".
std::string YouKilledLine(std::string_view style, std::string_view victimName);
// The victim's own line for a death nobody else caused: "You <style>".
std::string SelfSabotageLine(std::string_view style);

// The line every other member shows for a death. `killerName` is "" when the killer is
// unknown; `localName` is the name of this member's own character.
std::string OthersFeedLine(std::string_view killerName, std::string_view localName,
                           std::string_view message, std::string_view victimName);

// Shows a kill-feed line in the hub's info feed and keeps it in the match's kill feed.
void ShowKillLine(GameManager& hub, std::string line);

}  // namespace tess
