/*
 * Runs the window's part of each frame. At the start it drains SDL's queue, passing events through
 * quit, window keys, the UI and controllers to the input service, then applies the queued input
 * and the requested cursor state. At the end it renders the scene and the UI, saves pending
 * captures, presents and sleeps to hold the frame rate. The window must be opened before the
 * renderer and the UI, and must outlive them, because both use its GL context.
 */
#include "platform/window/window_service.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/core/engine_context.h"
#include "platform/input/input_service.h"
#include "platform/render/png_writer.h"
#include "platform/ui/ui_renderer.h"
#include "platform/window/sdl_input_translator.h"

namespace tess {

namespace {

// A steady clock is not moved by changes to the system time. Its starting point is arbitrary, so
// only differences between two readings mean anything.
double SecondsNow() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

bool IsAltEnter(const SDL_KeyboardEvent& key) {
    return (key.keysym.scancode == SDL_SCANCODE_RETURN ||
            key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
           (key.keysym.mod & KMOD_ALT) != 0;
}

}  // namespace

void WindowService::ControllerCloser::operator()(_SDL_GameController* controller) const {
    SDL_GameControllerClose(controller);
}

std::unique_ptr<WindowService> WindowService::Open(EngineContext& context,
                                                   const WindowOptions& options,
                                                   std::string& error) {
    std::unique_ptr<SdlGlWindow> window = SdlGlWindow::Open(options, error);
    if (!window) return nullptr;
    // Needs the GL context that SdlGlWindow::Open has just made current. If it is not ready, the
    // locals are destroyed in reverse order, the renderer before the window.
    auto renderer = std::make_unique<Renderer>(ShaderDialect::Desktop330);
    if (!renderer->Ready()) {
        error = "the renderer cannot start: " + renderer->Error();
        return nullptr;
    }
    return std::unique_ptr<WindowService>(
        new WindowService(context, std::move(window), std::move(renderer)));
}

WindowService::WindowService(EngineContext& context, std::unique_ptr<SdlGlWindow> window,
                             std::unique_ptr<Renderer> renderer)
    : context_(context), window_(std::move(window)), renderer_(std::move(renderer)) {
    ui_ = std::make_unique<UiRenderer>(window_->Native(), window_->GlContext());
    context_.GetLog().Info("Window: OpenGL " + window_->GlVersion());
}

WindowService::~WindowService() {
    // The UI and the renderer hold GL objects: they go while the context still exists.
    ui_.reset();
    renderer_.reset();
    controllers_.clear();
}

void WindowService::EarlyUpdate() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    // Handle() only queues translated events, so they are applied once the poll loop has emptied
    // SDL's queue. The cursor comes last and so sees any change this input caused.
    if (InputService* input = InputOf(context_)) input->ApplyQueued();
    ApplyCursor();
}

void WindowService::Handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        quit_ = true;
        return;
    }
    // Only the first key-down is used up. Repeats and the key-up continue to the UI and the
    // translator.
    if (HandleWindowKeys(event)) return;
    if (ui_) ui_->ProcessEvent(event);
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        OpenController(event.cdevice.which);
        return;
    }
    // Erasing closes the controller. The event still goes on to the translator, which reads only
    // the id stored in it.
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) controllers_.erase(event.cdevice.which);
    InputService* input = InputOf(context_);
    if (!input) return;
    int width = 1, height = 1;
    window_->WindowSize(width, height);
    if (auto translated = TranslateSdlEvent(event, {width, height}))
        input->Push(std::move(*translated));
}

// The window's own keys; true when the event was one of them and is used up.
bool WindowService::HandleWindowKeys(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
    if (event.key.keysym.scancode == SDL_SCANCODE_F11 || IsAltEnter(event.key)) {
        window_->ToggleFullscreen();
        return true;
    }
    return false;
}

void WindowService::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    // The device index given on arrival can shift as controllers come and go. Later events carry
    // the instance id instead, so that is the map's key.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    const char* name = SDL_GameControllerName(controller);
    // If this controller is already open, SDL returns the same handle with its count raised;
    // reset() then closes the earlier reference and one remains.
    controllers_[id].reset(controller);
    if (InputService* input = InputOf(context_)) {
        InputEvent e;
        e.kind = InputEvent::Kind::ControllerAdded;
        e.device = id;
        e.name = name ? name : "Controller";
        input->Push(std::move(e));
    }
}

void WindowService::ApplyCursor() {
    const InputService* input = InputOf(context_);
    if (!input) return;
    const int lock = static_cast<int>(input->CursorLockState());
    const int visible = input->CursorVisible() ? 1 : 0;
    // SDL is called only on a change. The applied values start at -1, which matches no visibility,
    // so the first call with an input service always sets it.
    if (lock != appliedLock_) {
        SDL_SetRelativeMouseMode(input->CursorLockState() == CursorLockMode::Locked ? SDL_TRUE
                                                                                    : SDL_FALSE);
        SDL_SetWindowGrab(window_->Native(), input->CursorLockState() == CursorLockMode::Confined
                                                 ? SDL_TRUE
                                                 : SDL_FALSE);
        appliedLock_ = lock;
        appliedVisible_ = -1;  // relative mode hides the cursor; visibility is applied again
    }
    if (visible != appliedVisible_) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        appliedVisible_ = visible;
    }
}

void WindowService::EndOfFrame() {
    int width = 0, height = 0;
    // Drawing uses drawable pixels, whereas Handle() uses the window size because that is what
    // mouse positions are measured in.
    window_->DrawableSize(width, height);
    renderer_->RenderFrame(context_, width, height);
    if (ui_) ui_->Draw(context_, width, height);
    // Captures must be read before the swap, since the back buffer's contents are undefined after
    // it.
    ServeCaptures(width, height);
    window_->Swap();
    const double wait = pacer_.WaitAfterFrame(SecondsNow());
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void WindowService::CaptureNextFrame(std::string path, CaptureDone done) {
    captures_.push_back({std::move(path), std::move(done)});
}

void WindowService::ServeCaptures(int width, int height) {
    if (captures_.empty()) return;
    // One read of the screen serves every waiting capture.
    const Image image = renderer_->ReadScreen(width, height);
    std::vector<Capture> serving;
    // Taking the list out first lets a callback request another capture while the loop runs. The
    // new request lands in captures_ and waits for the next frame.
    serving.swap(captures_);
    for (Capture& capture : serving) {
        std::string error;
        const bool ok = WritePng(capture.path, image, &error);
        if (!ok) context_.GetLog().Info("Screenshot failed: " + error);
        // The callback is optional, and calling an empty std::function would throw.
        if (capture.done) capture.done(ok, error);
    }
}

WindowService* AddWindowService(EngineContext& context, const WindowOptions& options,
                                std::string& error) {
    std::unique_ptr<WindowService> service = WindowService::Open(context, options, error);
    if (!service) return nullptr;
    // The service moves into the context; the returned pointer does not own it.
    return &context.AddService(std::move(service));
}

}  // namespace tess
