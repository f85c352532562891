#pragma once

#include "platform/core/engine_context.h"
#include "platform/network/network_session.h"
#include "platform/storage/prefs.h"
#include "platform/storage/prefs_service.h"

namespace tess {

// Where game code finds the engine services it shares.
inline NetworkSession* SessionOf(const EngineContext& context) {
    return context.Service<NetworkSession>();
}

// The preference store of the engine set-up; a context assembled by hand may hold one as
// its Prefs instance instead.
inline Prefs* PrefsOf(const EngineContext& context) {
    if (PrefsService* service = context.Service<PrefsService>()) return &service->Store();
    return context.Instance<Prefs>();
}

}  // namespace tess
