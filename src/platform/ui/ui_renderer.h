#pragma once

#include <memory>

union SDL_Event;
struct SDL_Window;

namespace tess {

class EngineContext;

// Draws the widget model of every live canvas with Dear ImGui over the game's frame. The
// window owns one and calls it once per frame after the scene is drawn.
class UiRenderer {
public:
    UiRenderer(SDL_Window* window, void* glContext);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Lets ImGui see the event (text entry, pointer); true when the UI consumed it.
    bool ProcessEvent(const SDL_Event& event);
    void Draw(EngineContext& context, int drawableWidth, int drawableHeight);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tess
