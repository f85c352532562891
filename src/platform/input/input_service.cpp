/*
 * Holds the keyboard, mouse, controller and touch state that game code polls. The Inject methods
 * wrap device input as events, and ApplyQueued takes the queued events and applies them in order,
 * so nothing injected is visible before that. When the engine's frame count has moved on,
 * BeginFrame first clears the one-frame parts (down and up flags, deltas, text), while held state
 * carries over. The getters change nothing: key reads are masked while the keyboard is used for
 * text, and controller values pass through a dead zone.
 */
#include "platform/input/input_service.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine_context.h"

namespace tess {

namespace {

// The left mouse button's emulated finger, apart from any real finger id.
constexpr std::int64_t kMouseFinger = -1;

// Guards the key bitsets: 0 and anything from kKeyCount up is not a key.
bool ValidKey(KeyCode key) {
    const int i = static_cast<int>(key);
    return i > 0 && i < kKeyCount;
}

bool ValidButton(int button) {
    return button >= 0 && button < kMouseButtonCount;
}

// The key must have passed ValidKey; a negative value would turn into a huge index.
std::size_t KeyIndex(KeyCode key) {
    return static_cast<std::size_t>(key);
}

}  // namespace

InputService::InputService(EngineContext& context) : context_(context) {}

InputService* InputOf(const EngineContext& context) {
    return context.Service<InputService>();
}

void InputService::EarlyUpdate() {
    ApplyQueued();
}

// May run several times in one frame. The first run starts the frame; later ones add their events
// to the same down and up flags and deltas.
void InputService::ApplyQueued() {
    // Must be taken before BeginFrame stores the new count. The axis step at the end needs it too:
    // a later run in the same frame passes 0 seconds, so the easing does not advance twice.
    const bool first = frame_ != context_.Time().FrameCount();
    if (first) BeginFrame();
    // Apply in arrival order; handlers never push new events.
    std::vector<InputEvent> events;
    events.swap(queue_);
    if (!events.empty()) hasDeviceInput_ = true;
    for (const InputEvent& e : events) Apply(e);
    // touches_ is a copy of the tracked fingers, so it has to be refreshed after the last event.
    RebuildTouchList();
    // Key axes ease with the frame's real time, once per frame, from the keys now held.
    axes_.Step(*this, first ? context_.Time().UnscaledDeltaTime() : 0.0f);
}

// Clears what lasts one frame and keeps held keys, held buttons, the mouse position and controller
// axes. It must run before the frame's events, or it would wipe the flags they set.
void InputService::BeginFrame() {
    frame_ = context_.Time().FrameCount();
    down_.reset();
    up_.reset();
    text_.clear();
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    mouseDelta_ = {};
    scrollDelta_ = {};
    for (ControllerState& c : controllers_) {
        c.down.fill(false);
        c.up.fill(false);
    }
    // Fingers lifted last frame are gone; the rest rest until they move.
    std::erase_if(tracked_, [](const TrackedTouch& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (TrackedTouch& t : tracked_) {
        t.touch.deltaPosition = {};
        t.moved = false;
        // Delivers the end of a finger that went down and up within one frame and has shown Began.
        // This comes after the erase above, so the end stays visible for a frame before the touch
        // is dropped.
        if (t.endPending) {
            t.touch.phase = t.cancel ? TouchPhase::Canceled : TouchPhase::Ended;
            t.endPending = false;
        } else {
            t.touch.phase = TouchPhase::Stationary;
        }
    }
}

void InputService::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::KeyDown:
            ApplyKey(e.key, true);
            break;
        case K::KeyUp:
            ApplyKey(e.key, false);
            break;
        case K::Text:
            text_ += e.text;
            break;
        case K::MouseMove:
            mousePosition_ = e.position;
            // Motion adds up over the frame while the position takes the latest event: deltas (2,
            // 0) and (3, 1) give (5, 1).
            mouseDelta_ = mouseDelta_ + e.delta;
            // Moving with the button up is no touch, since a finger cannot hover.
            if (mouseEmulatesTouch_ && mouseHeld_[kMouseLeft])
                ApplyTouch(kMouseFinger, K::TouchMove, e.position);
            break;
        case K::MouseButtonDown:
            ApplyMouseButton(e.button, true);
            break;
        case K::MouseButtonUp:
            ApplyMouseButton(e.button, false);
            break;
        case K::MouseWheel:
            scrollDelta_ = scrollDelta_ + e.delta;
            break;
        case K::ControllerAdded:
            // A repeated add for a known device is ignored, so its held buttons and axes are not
            // reset and it is not listed twice.
            if (!FindController(e.device)) {
                ControllerState c;
                c.deviceId = static_cast<int>(e.device);
                c.name = e.name;
                controllers_.push_back(std::move(c));
            }
            break;
        case K::ControllerRemoved:
            std::erase_if(controllers_,
                          [&](const ControllerState& c) { return c.deviceId == e.device; });
            break;
        case K::ControllerAxis:
            // Axis events carry the axis number in the button field. Events for a device that was
            // not added, or with a number out of range, are dropped.
            if (ControllerState* c = FindController(e.device);
                c && e.button >= 0 && e.button < kControllerAxisCount) {
                // A NaN would spread through the square root and division of the stick dead zone,
                // so non-finite values are stored as 0.
                c->axes[static_cast<std::size_t>(e.button)] =
                    std::isfinite(e.value) ? Clamp(e.value, -1.0f, 1.0f) : 0.0f;
            }
            break;
        case K::ControllerButtonDown:
        case K::ControllerButtonUp:
            if (ControllerState* c = FindController(e.device);
                c && e.button >= 0 && e.button < kControllerButtonCount) {
                const auto b = static_cast<std::size_t>(e.button);
                const bool down = e.kind == K::ControllerButtonDown;
                // The flags mark changes only, so held must be updated after both tests. A press
                // and release in one frame set both down and up.
                if (down && !c->held[b]) c->down[b] = true;
                if (!down && c->held[b]) c->up[b] = true;
                c->held[b] = down;
            }
            break;
        case K::TouchDown:
        case K::TouchMove:
        case K::TouchUp:
        case K::TouchCancel:
            // For touches the device field carries the finger id.
            ApplyTouch(e.device, e.kind, e.position);
            break;
        case K::FocusLost:
            ReleaseEverything();
            break;
    }
}

// Keys with an invalid code are dropped here, so callers may inject what they get. Held state is
// compared first and written last: a tap within one frame ends with down and up both set and held
// false.
void InputService::ApplyKey(KeyCode key, bool down) {
    if (!ValidKey(key)) return;
    const std::size_t i = KeyIndex(key);
    // Key repeat arrives as further downs: only the first counts as "down this frame".
    if (down && !held_[i]) down_[i] = true;
    if (!down && held_[i]) up_[i] = true;
    held_[i] = down;
}

void InputService::ApplyMouseButton(int button, bool down) {
    if (!ValidButton(button)) return;
    const auto b = static_cast<std::size_t>(button);
    if (down && !mouseHeld_[b]) mouseDown_[b] = true;
    if (!down && mouseHeld_[b]) mouseUp_[b] = true;
    mouseHeld_[b] = down;
    if (mouseEmulatesTouch_ && button == kMouseLeft) {
        // The button event brings no position of its own, so the finger lands at the last known
        // mouse position. Repeated downs do no harm: ApplyTouch ignores a down for a finger
        // already on the screen.
        ApplyTouch(kMouseFinger, down ? InputEvent::Kind::TouchDown : InputEvent::Kind::TouchUp,
                   mousePosition_);
    }
}

// Takes one finger from Began through Moved or Stationary to Ended or Canceled. Moves and lifts
// for a finger that is not down are ignored.
void InputService::ApplyTouch(std::int64_t finger, InputEvent::Kind kind, Vector2 position) {
    using K = InputEvent::Kind;
    // Ended touches stay in the list until the next BeginFrame so that they can be seen. Skipping
    // them lets the same finger id start a new touch meanwhile.
    auto it = std::find_if(tracked_.begin(), tracked_.end(), [&](const TrackedTouch& t) {
        return t.finger == finger && t.touch.phase != TouchPhase::Ended &&
               t.touch.phase != TouchPhase::Canceled;
    });
    if (kind == K::TouchDown) {
        if (it != tracked_.end()) return;  // a second down for a finger already on the screen
        TrackedTouch t;
        t.finger = finger;
        // Game code gets a small reusable number instead of the device's own finger id.
        t.touch.fingerId = FreeFingerId();
        t.touch.position = position;
        t.touch.startPosition = position;
        t.touch.phase = TouchPhase::Began;
        tracked_.push_back(t);
        return;
    }
    if (it == tracked_.end()) return;
    Touch& touch = it->touch;
    // Adds up from the zero set by BeginFrame: moves from x 10 to 12 to 15 leave a delta of 5.
    // This has to come before the position is overwritten.
    touch.deltaPosition = touch.deltaPosition + (position - touch.position);
    touch.position = position;
    if (kind == K::TouchMove) {
        it->moved = true;
        // A finger that moves in its first frame keeps Began, so the start of the touch is not
        // hidden; its position and delta are updated all the same.
        if (touch.phase == TouchPhase::Stationary) touch.phase = TouchPhase::Moved;
        return;
    }
    // Up or cancel: a finger that only began this frame still shows Began once.
    const bool cancel = kind == K::TouchCancel;
    if (touch.phase == TouchPhase::Began) {
        // BeginFrame turns this into Ended or Canceled in the next frame.
        it->endPending = true;
        it->cancel = cancel;
    } else {
        touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
    }
}

// Used when focus is lost, as the releases may then never arrive. Keys and buttons take the normal
// path, so those held report an up and the others do nothing. Controller state is left alone.
void InputService::ReleaseEverything() {
    for (int i = 1; i < kKeyCount; ++i) ApplyKey(static_cast<KeyCode>(i), false);
    // With touch emulation on, releasing the left button also lifts the emulated finger. If it
    // began in an earlier frame it is Ended by now, and the loop below leaves it so.
    for (int b = 0; b < kMouseButtonCount; ++b) ApplyMouseButton(b, false);
    for (TrackedTouch& t : tracked_) {
        // Keeps Began visible for this frame and cancels the finger at the start of the next one.
        if (t.touch.phase == TouchPhase::Began) {
            t.endPending = true;
            t.cancel = true;
        } else if (t.touch.phase != TouchPhase::Ended) {
            t.touch.phase = TouchPhase::Canceled;
        }
    }
}

// The pointer goes into controllers_ and holds only until a controller is added or removed.
ControllerState* InputService::FindController(std::int64_t deviceId) {
    for (ControllerState& c : controllers_) {
        if (c.deviceId == deviceId) return &c;
    }
    return nullptr;
}

void InputService::RebuildTouchList() {
    touches_.clear();
    for (const TrackedTouch& t : tracked_) touches_.push_back(t.touch);
}

// Finds the lowest number no live touch uses: with 0 and 2 on the screen, the next finger gets 1.
// An ended touch frees its number at once, so for the rest of that frame it may share it with a
// new one.
int InputService::FreeFingerId() const {
    for (int id = 0;; ++id) {
        const bool used = std::any_of(tracked_.begin(), tracked_.end(), [&](const TrackedTouch& t) {
            return t.touch.fingerId == id && t.touch.phase != TouchPhase::Ended &&
                   t.touch.phase != TouchPhase::Canceled;
        });
        if (!used) return id;
    }
}

// ---- Injection ---------------------------------------------------------------------

void InputService::InjectKey(KeyCode key, bool down) {
    // Like the other Inject methods, this fills only the fields that Apply reads for the kind and
    // leaves the visible state untouched.
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.key = key;
    Push(std::move(e));
}

void InputService::InjectText(std::string_view text) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    // The text is copied, because the event outlives the caller's view.
    e.text = std::string(text);
    Push(std::move(e));
}

// Position and delta travel separately and neither is worked out from the other, so a caller can
// report motion while the pointer stays in place.
void InputService::InjectMouseMove(Vector2 position, Vector2 delta) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    e.position = position;
    e.delta = delta;
    Push(std::move(e));
}

// The button number is not checked here; ApplyMouseButton drops one that is out of range.
void InputService::InjectMouseButton(int button, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::MouseButtonDown : InputEvent::Kind::MouseButtonUp;
    e.button = button;
    Push(std::move(e));
}

void InputService::InjectMouseWheel(Vector2 steps) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseWheel;
    // Wheel steps share the delta field with mouse motion; the kind tells them apart.
    e.delta = steps;
    Push(std::move(e));
}

void InputService::InjectControllerAdded(int deviceId, std::string_view name) {
    InputEvent e;
    e.kind = InputEvent::Kind::ControllerAdded;
    e.device = deviceId;
    e.name = std::string(name);
    Push(std::move(e));
}

void InputService::InjectControllerRemoved(int deviceId) {
    InputEvent e;
    e.kind = InputEvent::Kind::ControllerRemoved;
    e.device = deviceId;
    Push(std::move(e));
}

void InputService::InjectControllerAxis(int deviceId, ControllerAxis axis, float value) {
    InputEvent e;
    e.kind = InputEvent::Kind::ControllerAxis;
    e.device = deviceId;
    // The axis number goes into the button field, where Apply looks for it. The value is limited
    // to -1..1 only when it is applied.
    e.button = static_cast<int>(axis);
    e.value = value;
    Push(std::move(e));
}

void InputService::InjectControllerButton(int deviceId, ControllerButton button, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::ControllerButtonDown : InputEvent::Kind::ControllerButtonUp;
    e.device = deviceId;
    e.button = static_cast<int>(button);
    Push(std::move(e));
}

// finger is the device's id and must stay the same from Began to Ended, as it is the key by which
// later events find the touch.
void InputService::InjectTouch(std::int64_t finger, TouchPhase phase, Vector2 position) {
    InputEvent e;
    switch (phase) {
        case TouchPhase::Began:
            e.kind = InputEvent::Kind::TouchDown;
            break;
        case TouchPhase::Moved:
        // A resting finger is sent as a move too, so its position is still brought up to date.
        case TouchPhase::Stationary:
            e.kind = InputEvent::Kind::TouchMove;
            break;
        case TouchPhase::Ended:
            e.kind = InputEvent::Kind::TouchUp;
            break;
        case TouchPhase::Canceled:
            e.kind = InputEvent::Kind::TouchCancel;
            break;
    }
    e.device = finger;
    e.position = position;
    Push(std::move(e));
}

// ---- Reading -----------------------------------------------------------------------

bool InputService::GetKey(KeyCode key) const {
    // While the keyboard is used for text, keys read as up, yet held_ keeps following the events.
    // A key still held when typing ends therefore reads as held again.
    return !keyboardForText_ && ValidKey(key) && held_[KeyIndex(key)];
}
bool InputService::GetKeyDown(KeyCode key) const {
    return !keyboardForText_ && GetTextKeyDown(key);
}
bool InputService::GetKeyUp(KeyCode key) const {
    return !keyboardForText_ && ValidKey(key) && up_[KeyIndex(key)];
}
// Leaves out the text check, so text entry can still see its editing keys. GetKeyDown is this plus
// the check.
bool InputService::GetTextKeyDown(KeyCode key) const {
    return ValidKey(key) && down_[KeyIndex(key)];
}

// Mouse buttons count as keys here, even during text entry; controller buttons do not.
bool InputService::AnyKeyDown() const {
    return (!keyboardForText_ && down_.any()) ||
           std::any_of(mouseDown_.begin(), mouseDown_.end(), [](bool b) { return b; });
}

// An unknown button reads as not held. The range check must stay first, since it guards the index.
bool InputService::GetMouseButton(int button) const {
    return ValidButton(button) && mouseHeld_[static_cast<std::size_t>(button)];
}
bool InputService::GetMouseButtonDown(int button) const {
    return ValidButton(button) && mouseDown_[static_cast<std::size_t>(button)];
}
bool InputService::GetMouseButtonUp(int button) const {
    return ValidButton(button) && mouseUp_[static_cast<std::size_t>(button)];
}
bool InputService::AnyMouseButton() const {
    return std::any_of(mouseHeld_.begin(), mouseHeld_.end(), [](bool b) { return b; });
}

float InputService::GetAxis(std::string_view name) const {
    return axes_.Value(*this, name, false);
}
float InputService::GetAxisRaw(std::string_view name) const {
    return axes_.Value(*this, name, true);
}

// Applies the dead zone and stretches the rest back to the full range, so values rise from 0 at
// its edge instead of jumping.
float InputService::StickComponent(const ControllerState& c, ControllerAxis axis) const {
    const auto a = static_cast<std::size_t>(axis);
    if (axis == ControllerAxis::LeftTrigger || axis == ControllerAxis::RightTrigger) {
        const float v = Clamp01(c.axes[a]);
        // With a dead zone of 0.05, a trigger at 0.04 gives 0, one at 0.525 gives 0.475 / 0.95 =
        // 0.5, and a full pull still gives 1.
        return v < kTriggerDeadZone ? 0.0f : (v - kTriggerDeadZone) / (1.0f - kTriggerDeadZone);
    }
    // Radial dead zone on the stick the component belongs to.
    const bool left = axis == ControllerAxis::LeftX || axis == ControllerAxis::LeftY;
    const float x =
        c.axes[static_cast<std::size_t>(left ? ControllerAxis::LeftX : ControllerAxis::RightX)];
    const float y =
        c.axes[static_cast<std::size_t>(left ? ControllerAxis::LeftY : ControllerAxis::RightY)];
    // The length of the whole push decides, not each axis alone: (0.15, 0.15) is about 0.21 long
    // and passes 0.19, though neither axis would by itself.
    const float m = std::sqrt(x * x + y * y);
    // This also keeps the division by m below away from zero.
    if (m < kStickDeadZone) return 0.0f;
    // A push of 0.6 straight right gives 0.41 / 0.81, about 0.51. The cap matters in the corners,
    // where (1, 1) is 1.41 long.
    const float scaled = std::min(1.0f, (m - kStickDeadZone) / (1.0f - kStickDeadZone));
    // The axis divided by m is its share of the direction; times the new length it keeps the
    // stick's angle. The corner (1, 1) comes out as about 0.71 on each axis.
    return c.axes[a] / m * scaled;
}

// A negative index means whichever controller is pushed furthest on this axis, sign kept. An index
// past the last controller reads as 0.
float InputService::GetControllerAxis(ControllerAxis axis, int index) const {
    if (static_cast<int>(axis) < 0 || static_cast<int>(axis) >= kControllerAxisCount) return 0.0f;
    if (index >= 0) {
        return index < ControllerCount()
                   ? StickComponent(controllers_[static_cast<std::size_t>(index)], axis)
                   : 0.0f;
    }
    float best = 0.0f;
    for (const ControllerState& c : controllers_) {
        const float v = StickComponent(c, axis);
        if (std::abs(v) > std::abs(best)) best = v;
    }
    return best;
}

// With a negative index the whole stick comes from one controller. Two calls of GetControllerAxis
// could take x from one pad and y from another.
Vector2 InputService::GetControllerStick(bool left, int index) const {
    const ControllerAxis ax = left ? ControllerAxis::LeftX : ControllerAxis::RightX;
    const ControllerAxis ay = left ? ControllerAxis::LeftY : ControllerAxis::RightY;
    if (index >= 0) {
        if (index >= ControllerCount()) return {};
        const ControllerState& c = controllers_[static_cast<std::size_t>(index)];
        return {StickComponent(c, ax), StickComponent(c, ay)};
    }
    Vector2 best;
    for (const ControllerState& c : controllers_) {
        const Vector2 v{StickComponent(c, ax), StickComponent(c, ay)};
        if (v.Magnitude() > best.Magnitude()) best = v;
    }
    return best;
}

namespace {

// Shared by the three button getters; pick names the array to look in. A negative index asks
// whether at least one controller has the flag set, and with no controllers the answer is false.
template <class Pick>
bool AnyController(const std::vector<ControllerState>& controllers, ControllerButton button,
                   int index, Pick pick) {
    const int b = static_cast<int>(button);
    // Rejects Count and other values outside the arrays before they are used as an index.
    if (b < 0 || b >= kControllerButtonCount) return false;
    if (index >= 0) {
        return index < static_cast<int>(controllers.size()) &&
               pick(controllers[static_cast<std::size_t>(index)])[static_cast<std::size_t>(b)];
    }
    return std::any_of(controllers.begin(), controllers.end(), [&](const ControllerState& c) {
        return pick(c)[static_cast<std::size_t>(b)];
    });
}

}  // namespace

// The reference return type in these lambdas matters: plain auto would copy the whole array on
// each call.
bool InputService::GetControllerButton(ControllerButton button, int index) const {
    return AnyController(
        controllers_, button, index,
        [](const ControllerState& c) -> const auto& { return c.held; });
}
// Stays true for the whole frame in which the press was applied, even if the button has been
// released since.
bool InputService::GetControllerButtonDown(ControllerButton button, int index) const {
    return AnyController(
        controllers_, button, index,
        [](const ControllerState& c) -> const auto& { return c.down; });
}
// Needs a release event: a controller that is removed takes its state along, so its held buttons
// report no up.
bool InputService::GetControllerButtonUp(ControllerButton button, int index) const {
    return AnyController(
        controllers_, button, index, [](const ControllerState& c) -> const auto& { return c.up; });
}

}  // namespace tess
