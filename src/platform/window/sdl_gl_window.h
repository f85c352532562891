#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace tess {

struct WindowOptions {
    std::string title = "Tessmara";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    bool hidden = false;  // off-screen runs (benchmarks) still need a window for the context
    // SDL's off-screen video driver (EGL, no display needed): tests and tools.
    bool offscreen = false;
    // An OpenGL ES 3.0 context instead of desktop 3.3 core (to check the shaders' ES form).
    bool glEs = false;
};

// An SDL window with an OpenGL 3.3 core (or ES 3.0) context made current on this thread.
// Open() returns null with the reason when there is no display or no such context.
class SdlGlWindow {
public:
    static std::unique_ptr<SdlGlWindow> Open(const WindowOptions& options, std::string& error);
    ~SdlGlWindow();
    SdlGlWindow(const SdlGlWindow&) = delete;
    SdlGlWindow& operator=(const SdlGlWindow&) = delete;

    SDL_Window* Native() const { return window_; }
    void* GlContext() const { return context_; }
    // Pixels of the drawable (larger than the window's size on a high-density screen).
    void DrawableSize(int& width, int& height) const;
    void WindowSize(int& width, int& height) const;
    void Swap();
    void ToggleFullscreen();
    bool Fullscreen() const { return fullscreen_; }
    // Whether the driver accepted a swap interval of 1 (vsync) when asked.
    bool VsyncActive() const { return vsync_; }
    void SetVsync(bool on);
    const std::string& GlVersion() const { return glVersion_; }

private:
    SdlGlWindow() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    std::string glVersion_;
};

}  // namespace tess
