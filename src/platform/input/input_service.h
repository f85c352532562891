#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/core/math.h"
#include "platform/input/controller.h"
#include "platform/input/input_axes.h"
#include "platform/input/key_code.h"

namespace tess {

class EngineContext;

enum class CursorLockMode { None, Locked, Confined };
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen this frame. Positions are pixels from the bottom-left corner.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the previous frame
    Vector2 startPosition;
    TouchPhase phase = TouchPhase::Began;
};

// A device event in the device layer's terms, queued until the next frame start. The window
// translates its events into these; tests push them directly.
struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        Text,
        MouseMove,
        MouseButtonDown,
        MouseButtonUp,
        MouseWheel,
        ControllerAdded,
        ControllerRemoved,
        ControllerAxis,
        ControllerButtonDown,
        ControllerButtonUp,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        FocusLost,
    };
    Kind kind = Kind::KeyDown;
    KeyCode key = KeyCode::None;
    int button = 0;           // mouse button, controller button or axis index
    std::int64_t device = 0;  // controller instance id or finger id
    Vector2 position;         // pixels from the bottom-left corner
    Vector2 delta;            // mouse motion (pixels, +y up) or wheel steps
    float value = 0.0f;       // controller axis value
    std::string text;         // typed text (UTF-8)
    std::string name;         // controller name
};

// Keyboard, mouse, controllers and touches as the game reads them. Events queue up and are
// applied at the start of a frame (EarlyUpdate), so "down this frame" holds for exactly the
// frame in which the event was applied, however many times it is asked. Headless tests
// push events with the Inject* helpers and read the same API the game reads.
class InputService final : public EngineService {
public:
    explicit InputService(EngineContext& context);

    void EarlyUpdate() override;

    // ---- Events --------------------------------------------------------------------
    void Push(InputEvent event) { queue_.push_back(std::move(event)); }
    // Starts this frame's input if EarlyUpdate has not yet (a window service that polls its
    // device before this service's EarlyUpdate calls it), then applies what is queued.
    void ApplyQueued();

    void InjectKey(KeyCode key, bool down);
    void InjectText(std::string_view text);
    // Moves the pointer to `position`; `delta` is the motion reported with it (when the
    // cursor is locked the position stays and only the delta means anything).
    void InjectMouseMove(Vector2 position, Vector2 delta);
    void InjectMouseDelta(Vector2 delta) { InjectMouseMove(mousePosition_, delta); }
    void InjectMouseButton(int button, bool down);
    void InjectMouseWheel(Vector2 steps);
    void InjectControllerAdded(int deviceId, std::string_view name = "Test controller");
    void InjectControllerRemoved(int deviceId);
    void InjectControllerAxis(int deviceId, ControllerAxis axis, float value);
    void InjectControllerButton(int deviceId, ControllerButton button, bool down);
    void InjectTouch(std::int64_t finger, TouchPhase phase, Vector2 position);

    // ---- Keyboard ------------------------------------------------------------------
    // While a text field has the keyboard (the UI service says so after each frame), the
    // game's key reads (these, AnyKey, AnyKeyDown and the key axes) see no keys; the field
    // reads its editing keys with GetTextKeyDown.
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    bool GetTextKeyDown(KeyCode key) const;
    void SetKeyboardForText(bool forText) { keyboardForText_ = forText; }
    bool KeyboardForText() const { return keyboardForText_; }
    bool AnyKey() const { return (!keyboardForText_ && held_.any()) || AnyMouseButton(); }
    bool AnyKeyDown() const;
    // Text typed this frame (UTF-8), for input fields.
    const std::string& InputString() const { return text_; }

    // ---- Mouse ---------------------------------------------------------------------
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    bool AnyMouseButton() const;
    Vector2 MousePosition() const { return mousePosition_; }
    // Motion of this frame in pixels, +y up.
    Vector2 MouseDelta() const { return mouseDelta_; }
    Vector2 MouseScrollDelta() const { return scrollDelta_; }
    bool MousePresent() const { return mousePresent_; }

    // ---- Axes ----------------------------------------------------------------------
    // Smoothed ("Horizontal", "Vertical" from keys ease in and out) and raw values of a
    // named axis; 0 for an unknown name. See input_axes.h for the table.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    AxisTable& Axes() { return axes_; }

    // ---- Cursor --------------------------------------------------------------------
    CursorLockMode CursorLockState() const { return lockMode_; }
    void SetCursorLockState(CursorLockMode mode) { lockMode_ = mode; }
    bool CursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

    // ---- Controllers ---------------------------------------------------------------
    int ControllerCount() const { return static_cast<int>(controllers_.size()); }
    bool AnyControllerConnected() const { return !controllers_.empty(); }
    // `index` counts connected controllers in connection order; -1 reads all of them (the
    // value of largest magnitude, a button held on any).
    float GetControllerAxis(ControllerAxis axis, int index = -1) const;
    // A stick as a 2-D value after the radial dead zone (+y pushed forward).
    Vector2 GetControllerStick(bool left, int index = -1) const;
    bool GetControllerButton(ControllerButton button, int index = -1) const;
    bool GetControllerButtonDown(ControllerButton button, int index = -1) const;
    bool GetControllerButtonUp(ControllerButton button, int index = -1) const;
    const std::vector<ControllerState>& Controllers() const { return controllers_; }

    // ---- Touch ---------------------------------------------------------------------
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& Touches() const { return touches_; }
    // On a desktop, the left mouse button acts as one finger (for trying touch controls).
    void SetMouseEmulatesTouch(bool on) { mouseEmulatesTouch_ = on; }
    bool MouseEmulatesTouch() const { return mouseEmulatesTouch_; }

    // True once any device event has been applied. Readers that turn devices into game
    // values leave those values alone before that, so headless runs and tests that set
    // them directly are not overwritten with the zeros of absent devices.
    bool HasDeviceInput() const { return hasDeviceInput_; }

    std::int64_t FrameCount() const { return frame_; }

private:
    struct TrackedTouch {
        Touch touch;
        std::int64_t finger = 0;
        bool endPending = false;  // lifted in the frame it began: ends next frame
        bool cancel = false;
        bool moved = false;
    };

    void BeginFrame();
    void Apply(const InputEvent& event);
    void ApplyKey(KeyCode key, bool down);
    void ApplyMouseButton(int button, bool down);
    void ApplyTouch(std::int64_t finger, InputEvent::Kind kind, Vector2 position);
    void ReleaseEverything();
    ControllerState* FindController(std::int64_t deviceId);
    void RebuildTouchList();
    int FreeFingerId() const;
    float StickComponent(const ControllerState& c, ControllerAxis axis) const;

    EngineContext& context_;
    std::vector<InputEvent> queue_;
    std::int64_t frame_ = -1;
    bool hasDeviceInput_ = false;

    std::bitset<kKeyCount> held_, down_, up_;
    bool keyboardForText_ = false;
    std::string text_;

    std::array<bool, kMouseButtonCount> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    Vector2 mousePosition_;
    Vector2 mouseDelta_;
    Vector2 scrollDelta_;
    bool mousePresent_ = true;

    AxisTable axes_;

    CursorLockMode lockMode_ = CursorLockMode::None;
    bool cursorVisible_ = true;

    std::vector<ControllerState> controllers_;

    std::vector<TrackedTouch> tracked_;
    std::vector<Touch> touches_;
    bool mouseEmulatesTouch_ = false;
};

// The context's input service, or nullptr.
InputService* InputOf(const EngineContext& context);

}  // namespace tess
