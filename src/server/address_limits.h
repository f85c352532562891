#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/token_bucket.h"

namespace tess::server {

// "a.b.c.d:port" without the port: what limits across connections are kept for.
std::string_view SourceAddress(std::string_view peer_address);

// One token bucket per source address, for limits a new connection must not
// reset. The table stays bounded: an address whose bucket has refilled is
// forgotten (it is no different from one never seen), and at `max_addresses`
// the address charged longest ago makes room for a new one.
class AddressLimits {
public:
    AddressLimits(double per_second, double burst, std::size_t max_addresses);

    // True when `address` has a token left; nothing is taken.
    bool Allows(std::string_view address, double now) const;
    // Takes a token from `address`; false (and nothing taken) when it has none.
    bool Take(std::string_view address, double now);
    // Forgets the addresses whose buckets are full again.
    void Expire(double now);

    std::size_t Size() const { return by_address_.size(); }

private:
    struct Entry {
        std::string address;
        TokenBucket bucket;
        double last_charged = 0;
    };
    using Order = std::list<Entry>;  // most recently charged first

    double per_second_;
    double burst_;
    double refill_seconds_;  // from empty to full
    std::size_t max_addresses_;
    Order order_;
    std::unordered_map<std::string_view, Order::iterator> by_address_;  // keys view into order_
};

}  // namespace tess::server
