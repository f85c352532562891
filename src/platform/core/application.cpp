/*
 * Bounds the quality level to 0 through 5, so 9 becomes 5, and finds a context's application
 * service.
 */
#include "platform/core/application.h"

#include <algorithm>

#include "platform/core/engine_context.h"

namespace tess {

void Application::SetQualityLevel(int level) {
    qualityLevel_ = std::clamp(level, 0, kQualityLevelCount - 1);
}

Application* ApplicationOf(const EngineContext& context) {
    return context.Service<Application>();
}

}  // namespace tess
