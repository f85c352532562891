/*
 * Picks a room for a join-random request. PickRoom() narrows the candidates with MatchesRequest(),
 * which checks the room's state and size first and then runs PassesFilter() for each condition;
 * the matching mode decides among those left. FiltersAllowed() is a separate check that PickRoom()
 * doesn't make, so callers have to apply it themselves.
 */
#include "server/matchmaker.h"

#include <algorithm>
#include <optional>

namespace tess::server {

namespace {

// Doubles hold each int32 and float exactly, so mixed numbers compare without rounding.
std::optional<double> AsNumber(const NetValue& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return static_cast<double>(*i);
    if (const auto* f = std::get_if<float>(&v)) return static_cast<double>(*f);
    return std::nullopt;
}

template <class T>
bool Compare(const T& a, const T& b, FilterOp op) {
    switch (op) {
        case FilterOp::Equal:
            return a == b;
        case FilterOp::NotEqual:
            return a != b;
        case FilterOp::Less:
            return a < b;
        case FilterOp::LessEqual:
            return a <= b;
        case FilterOp::Greater:
            return a > b;
        case FilterOp::GreaterEqual:
            return a >= b;
    }
    // Reached when op, cast from a raw number in the request, is none of the operators; such a
    // filter matches nothing.
    return false;
}

}  // namespace

bool PassesFilter(const Room& room, const net::FilterRecord& filter) {
    const auto op = static_cast<FilterOp>(filter.op);
    const auto it = std::find_if(room.Properties().begin(), room.Properties().end(),
                                 [&](const net::PropertyRecord& p) { return p.key == filter.key; });
    // A room without the property fails every operator, NotEqual included.
    if (it == room.Properties().end()) return false;
    const NetValue& have = it->value;
    const auto a = AsNumber(have);
    const auto b = AsNumber(filter.value);
    // Numbers are compared before the type check, so an int 3 equals a float 3.0.
    if (a && b) return Compare(*a, *b, op);
    // Values of other differing types never match, not even for NotEqual.
    if (have.index() != filter.value.index()) return false;
    if (const auto* s = std::get_if<std::string>(&have)) {
        // Strings order character by character, so "10" is less than "9".
        return Compare(*s, std::get<std::string>(filter.value), op);
    }
    // Bools, vectors and the rest compare for equality only.
    if (op == FilterOp::Equal) return have == filter.value;
    if (op == FilterOp::NotEqual) return have != filter.value;
    return false;
}

bool MatchesRequest(const Room& room, const net::JoinRandomRoom& request) {
    if (!room.IsOpen() || !room.IsVisible() || room.IsFull()) return false;
    // 0 accepts a room of any size.
    if (request.expected_max_players != 0 && room.MaxPlayers() != request.expected_max_players)
        return false;
    return std::all_of(request.filters.begin(), request.filters.end(),
                       [&](const net::FilterRecord& f) { return PassesFilter(room, f); });
}

bool FiltersAllowed(LobbyKind kind, const std::vector<net::FilterRecord>& filters) {
    if (kind == LobbyKind::Sql) return true;
    return std::all_of(filters.begin(), filters.end(), [](const net::FilterRecord& f) {
        return static_cast<FilterOp>(f.op) == FilterOp::Equal;
    });
}

Room* PickRoom(const std::vector<Room*>& rooms, const net::JoinRandomRoom& request,
               std::mt19937_64& rng) {
    std::vector<Room*> matches;
    for (Room* room : rooms) {
        if (MatchesRequest(*room, request)) matches.push_back(room);
    }
    if (matches.empty()) return nullptr;
    if (static_cast<MatchmakingMode>(request.matching) == MatchmakingMode::Random) {
        // Both bounds are inclusive, hence size - 1; the empty case has returned above, so it
        // can't wrap around.
        return matches[std::uniform_int_distribution<std::size_t>(0, matches.size() - 1)(rng)];
    }
    // The order is reversed on member count, so the minimum is the fullest room. With 3, 5 and 5
    // members and orders 1, 7 and 4, the room with order 4 wins.
    return *std::min_element(matches.begin(), matches.end(), [](const Room* a, const Room* b) {
        if (a->Members().size() != b->Members().size())
            return a->Members().size() > b->Members().size();
        return a->Order() < b->Order();
    });
}

}  // namespace tess::server
