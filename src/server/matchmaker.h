#pragma once

#include <random>
#include <vector>

#include "platform/net/protocol.h"
#include "server/room.h"

namespace tess::server {

// Join-random matching. Filters are structured conditions evaluated here,
// never text handed to a query engine.
bool PassesFilter(const Room& room, const net::FilterRecord& filter);
// Open, visible, not full, of the expected size, and every filter holds.
bool MatchesRequest(const Room& room, const net::JoinRandomRoom& request);
// A default lobby matches on equality only; an SQL lobby takes every operator.
bool FiltersAllowed(LobbyKind kind, const std::vector<net::FilterRecord>& filters);
// FillRoom: the fullest match (the oldest among equals); Random: any match.
Room* PickRoom(const std::vector<Room*>& rooms, const net::JoinRandomRoom& request,
               std::mt19937_64& rng);

}  // namespace tess::server
