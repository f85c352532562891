#pragma once

#include <utility>

#include "front_end/server_address.h"
#include "platform/core/engine_service.h"

namespace tess {

class EngineContext;

// A server address given for one run (the command line): it is used instead of the stored
// setting and never written to it. The player's own choice wins: once the stored setting
// differs from what it held when the run began, the stored one is used again.
class RunServerAddress final : public EngineService {
public:
    RunServerAddress(ServerAddress address, ServerAddress storedAtStart)
        : address_(std::move(address)), storedAtStart_(std::move(storedAtStart)) {}

    // The run's address while `stored` is still what was stored at the start, else `stored`.
    ServerAddress Pick(const ServerAddress& stored) const {
        return stored == storedAtStart_ ? address_ : stored;
    }

private:
    ServerAddress address_;
    ServerAddress storedAtStart_;
};

// The server this run talks to: the run's address when one was given, else the stored
// setting (docs/front_end.md).
ServerAddress CurrentServerAddress(const EngineContext& context);

}  // namespace tess
