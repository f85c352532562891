#include "server/address_limits.h"

namespace tess::server {

std::string_view SourceAddress(std::string_view peer_address) {
    const std::size_t colon = peer_address.rfind(':');
    return colon == std::string_view::npos ? peer_address : peer_address.substr(0, colon);
}

AddressLimits::AddressLimits(double per_second, double burst, std::size_t max_addresses)
    : per_second_(per_second),
      burst_(burst),
      refill_seconds_(burst / per_second),
      max_addresses_(max_addresses < 1 ? 1 : max_addresses) {}

bool AddressLimits::Allows(std::string_view address, double now) const {
    const auto it = by_address_.find(address);
    if (it == by_address_.end()) return true;
    TokenBucket probe = it->second->bucket;  // a copy: asking takes nothing
    return probe.Take(1, now);
}

bool AddressLimits::Take(std::string_view address, double now) {
    auto it = by_address_.find(address);
    if (it == by_address_.end()) {
        if (by_address_.size() >= max_addresses_) {
            by_address_.erase(order_.back().address);
            order_.pop_back();
        }
        order_.push_front({std::string(address), TokenBucket(per_second_, burst_, now), now});
        it = by_address_.emplace(order_.front().address, order_.begin()).first;
    } else {
        order_.splice(order_.begin(), order_, it->second);
    }
    Entry& entry = *it->second;
    entry.last_charged = now;
    return entry.bucket.Take(1, now);
}

void AddressLimits::Expire(double now) {
    while (!order_.empty() && now - order_.back().last_charged >= refill_seconds_) {
        by_address_.erase(order_.back().address);
        order_.pop_back();
    }
}

}  // namespace tess::server
