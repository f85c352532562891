/*
 * Builds the rich-text lines that announce deaths and stores them in the match's feed. Each
 * builder joins coloured fragments for one point of view: the victim, the local killer or an
 * onlooker. ShowKillLine then displays the finished line and records it in a history of limited
 * length.
 */
#include "player/kill_feed.h"

#include "match/game_manager.h"
#include "platform/ui/rich_text.h"

namespace tess {

namespace {

// Carries its own leading blank, so the builders add none between the name and the coloured style.
constexpr std::string_view kRed = " <color=#ff0000ff>";
constexpr std::string_view kYou = "<color=#008000ff>You</color>";
constexpr std::string_view kClose = "</color>";

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) out += part;
    return out;
}

// Names and messages come from other members: shown as typed, never as markup.
std::string Plain(std::string_view text) { return EscapeRichText(text); }

}  // namespace

bool IsSelfSabotage(std::string_view style) {
    // An exact match on either spelling; the comparison is case-sensitive, so another
    // capitalisation is treated as an ordinary style.
    return style == kSelfSabotaged || style == kVehicleSelfSabotaged;
}

std::string KilledYouLine(std::string_view killerName, std::string_view style) {
    return Join({Plain(killerName), kRed, style, kClose, " ", kYou});
}

std::string YouKilledLine(std::string_view style, std::string_view victimName) {
    // Two blanks after "You": the feed's layout for the player's own kills.
    return Join({kYou, " ", kRed, style, kClose, " ", Plain(victimName)});
}

std::string SelfSabotageLine(std::string_view style) {
    return Join({kYou, kRed, style, kClose});
}

std::string OthersFeedLine(std::string_view killerName, std::string_view localName,
                           std::string_view message, std::string_view victimName) {
    const std::string victim = Plain(victimName);
    const std::string shown = Plain(message);
    // The unknown killer is handled first, since an empty killer name would otherwise equal an
    // empty local name and read as "You".
    if (killerName.empty()) return Join({victim, kRed, shown, kClose});
    if (killerName == localName) return Join({kYou, kRed, shown, kClose, " ", victim});
    // Tests the raw message, not the escaped text. The victim is left out because the killer and
    // the victim are the same character.
    if (IsSelfSabotage(message)) return Join({Plain(killerName), kRed, shown, kClose});
    return Join({Plain(killerName), kRed, shown, kClose, " ", victim});
}

void ShowKillLine(GameManager& hub, std::string line) {
    // The line is shown before it is moved into the history, as it may be empty after the move.
    hub.ShowInfo("", nullptr, line);
    // Dropping the oldest entry before adding keeps the history within its limit as long as lines
    // are added here.
    if (hub.KillFeed.size() >= GameManager::kKillFeedHistory)
        hub.KillFeed.erase(hub.KillFeed.begin());
    hub.KillFeed.push_back(std::move(line));
}

}  // namespace tess
