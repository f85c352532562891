#pragma once

#include "match/game_services.h"
#include "platform/core/application.h"
#include "platform/core/engine_context.h"
#include "platform/network/authentication_service.h"

namespace tess {

// Build indices of the game's scenes (content/build.json).
inline constexpr int kBootScene = 0;
inline constexpr int kLobbySceneIndex = 1;
inline constexpr int kMatchSceneIndex = 2;
inline constexpr int kFirstStartScene = 3;

inline AuthenticationService* AuthenticationOf(const EngineContext& context) {
    return context.Service<AuthenticationService>();
}

// The device kind of the application service; a context without one counts as a desktop.
inline DeviceKind DeviceOf(const EngineContext& context) {
    const Application* app = ApplicationOf(context);
    return app ? app->Device() : DeviceKind::Desktop;
}

inline void QuitApplication(const EngineContext& context) {
    if (Application* app = ApplicationOf(context)) app->Quit();
}

}  // namespace tess
