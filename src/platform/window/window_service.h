#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/render/renderer.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/sdl_gl_window.h"

union SDL_Event;
struct _SDL_GameController;

namespace tess {

class EngineContext;
class UiRenderer;

// The game window as an engine service. At frame start it polls SDL: every event goes to
// the UI first, then, translated, to the input service; quitting, resizing and the
// fullscreen toggle (F11, Alt+Enter) are handled here, and the cursor follows the lock and
// visibility the input service asks for. At the end of the frame it draws every enabled
// camera, then the UI, serves screen captures, presents, and holds the frame rate.
class WindowService final : public EngineService {
public:
    // Null with the reason when there is no display or no usable GL context.
    static std::unique_ptr<WindowService> Open(EngineContext& context, const WindowOptions& options,
                                               std::string& error);
    ~WindowService() override;

    void EarlyUpdate() override;
    void EndOfFrame() override;

    bool QuitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    // Writes the next presented frame (scene and UI) to a PNG; `done` hears how it went.
    using CaptureDone = std::function<void(bool ok, const std::string& error)>;
    void CaptureNextFrame(std::string path, CaptureDone done = {});

    // Frame pacing to the target rate (on by default, 60 fps); runs that step a fixed
    // amount per frame (screenshots, benchmarks) turn it off.
    void SetPacing(bool on) {
        pacing_ = on;
        pacer_.SetTargetFps(on ? targetFps_ : 0.0);
    }
    void SetTargetFps(double fps) {
        targetFps_ = fps;
        SetPacing(pacing_);
    }
    // Real seconds between the last two frame starts.
    double LastFrameSeconds() const { return pacer_.LastFrameSeconds(); }

    Renderer& GetRenderer() { return *renderer_; }
    SdlGlWindow& Window() { return *window_; }
    const RenderStats& Stats() const { return renderer_->LastFrame(); }

private:
    struct Capture {
        std::string path;
        CaptureDone done;
    };
    struct ControllerCloser {
        void operator()(_SDL_GameController* controller) const;
    };

    WindowService(EngineContext& context, std::unique_ptr<SdlGlWindow> window,
                  std::unique_ptr<Renderer> renderer);
    void Handle(const SDL_Event& event);
    bool HandleWindowKeys(const SDL_Event& event);
    void OpenController(int deviceIndex);
    void ApplyCursor();
    void ServeCaptures(int width, int height);

    EngineContext& context_;
    std::unique_ptr<SdlGlWindow> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<UiRenderer> ui_;
    std::map<int, std::unique_ptr<_SDL_GameController, ControllerCloser>> controllers_;
    std::vector<Capture> captures_;
    double targetFps_ = 60.0;
    FramePacer pacer_{targetFps_};
    bool pacing_ = true;
    bool quit_ = false;
    int appliedLock_ = -1;
    int appliedVisible_ = -1;
};

// Opens the window and adds it to the context's services; null (with the reason) when
// there is no display.
WindowService* AddWindowService(EngineContext& context, const WindowOptions& options,
                                std::string& error);

}  // namespace tess
