#pragma once

#include <algorithm>

namespace tess::server {

// Allows `rate` events per second on average and bursts of `burst`.
class TokenBucket {
public:
    TokenBucket() = default;
    TokenBucket(double rate, double burst, double now)
        : rate_(rate), burst_(burst), tokens_(burst), last_(now) {}

    // Takes `count` tokens; false (and nothing taken) when there are too few.
    bool Take(double count, double now) {
        tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
        last_ = now;
        if (tokens_ < count) return false;
        tokens_ -= count;
        return true;
    }

private:
    double rate_ = 0;
    double burst_ = 0;
    double tokens_ = 0;
    double last_ = 0;
};

}  // namespace tess::server
