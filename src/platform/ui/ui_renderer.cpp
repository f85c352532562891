#include "platform/ui/ui_renderer.h"

namespace tess {

struct UiRenderer::State {};

UiRenderer::UiRenderer(SDL_Window* /*window*/, void* /*glContext*/)
    : state_(std::make_unique<State>()) {}

UiRenderer::~UiRenderer() = default;

bool UiRenderer::ProcessEvent(const SDL_Event& /*event*/) {
    return false;
}

void UiRenderer::Draw(EngineContext& /*context*/, int /*drawableWidth*/, int /*drawableHeight*/) {}

}  // namespace tess
