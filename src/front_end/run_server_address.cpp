/*
 * Settles which server address applies from the stored setting and the run's override.
 */
#include "front_end/run_server_address.h"

#include "front_end/front_end_services.h"
#include "platform/net/net_types.h"

namespace tess {

ServerAddress CurrentServerAddress(const EngineContext& context) {
    const Prefs* prefs = PrefsOf(context);
    ServerAddress stored;
    stored.port = kDefaultServerPort;
    if (prefs) stored = ReadServerAddress(*prefs);
    const RunServerAddress* run = context.Service<RunServerAddress>();
    return run ? run->Pick(stored) : stored;
}

}  // namespace tess
