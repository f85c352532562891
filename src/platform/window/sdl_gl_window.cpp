/*
 * Opens an SDL window with an OpenGL context and owns both until destruction. Opening runs in a
 * fixed order: hints, video start-up, context attributes, window, context, then a version check
 * that needs the context to be current. A failure at start-up, window, context or version returns
 * null and leaves the reason in the error string. After that, size queries, presenting, fullscreen
 * and vsync all work through the same window.
 */
#include "platform/window/sdl_gl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace tess {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;

void RequestProfile(bool es) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, es ? 0 : SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

std::unique_ptr<SdlGlWindow> SdlGlWindow::Open(const WindowOptions& options, std::string& error) {
    // Held by the smart pointer from the start, so an early return runs the destructor, which
    // skips whichever handles are still null.
    std::unique_ptr<SdlGlWindow> w(new SdlGlWindow());
    // The game handles touches itself; SDL must not also turn them into mouse clicks.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = std::string("SDL cannot start video: ") + SDL_GetError();
        return nullptr;
    }
    if (options.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // read once, at start-up
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both calls.
    RequestProfile(options.glEs);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!w->window_) {
        error = std::string("SDL cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->fullscreen_ = options.fullscreen;
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string(options.glEs ? "no OpenGL ES 3.0 context: "
                                         : "no OpenGL 3.3 core context: ") +
                SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // epoxy reports the version as ten times the major plus the minor: 3.3 is 33 and ES 3.0 is 30.
    // The kind of context is tested too, because a desktop 4.6 context (46) would otherwise pass
    // as ES.
    const bool fits = options.glEs ? !epoxy_is_desktop_gl() && epoxy_gl_version() >= 30
                                   : epoxy_is_desktop_gl() && epoxy_gl_version() >= 33;
    if (!fits) {
        error = options.glEs ? "the context is not OpenGL ES 3.0"
                             : "the OpenGL context is older than 3.3";
        return nullptr;
    }
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString can return null, and a std::string must not be assigned a null pointer.
    w->glVersion_ = version ? version : "";
    w->SetVsync(options.vsync);
    return w;
}

SdlGlWindow::~SdlGlWindow() {
    // The context goes before the window it was created for.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // SDL's video layer stays up until the process ends: shutting it down unloads the GL
    // driver, whose caches would then read as leaks to the sanitizers and be loaded again
    // by the next window.
}

void SdlGlWindow::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void SdlGlWindow::WindowSize(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

void SdlGlWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

void SdlGlWindow::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlGlWindow::SetVsync(bool on) {
    // With on false the && stops early, so interval 1 is not requested and vsync_ becomes false.
    // If the driver refuses interval 1, vsync_ is also false and no other interval is tried.
    vsync_ = on && SDL_GL_SetSwapInterval(1) == 0;
    if (!on) SDL_GL_SetSwapInterval(0);
}

}  // namespace tess
