/*
 * Turns one frame of input into calls on UI widgets and turns the live widgets into a draw list.
 * AfterUpdate() reads pointers and then the keyboard; each pointer event builds a fresh layout,
 * hit-tests it and climbs from the object hit to a component that takes the pointer. A press is
 * remembered by pointer id from down to up, so moves and the release go to the widget that took
 * it, or to a scroll view it was handed to. Focus, hover and the open dropdown are kept between
 * frames and checked for liveness or state when used. BuildDrawList() changes none of this.
 */
#include "platform/ui/ui_service.h"

#include <algorithm>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/input/input_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_draw_list.h"

namespace tess {

namespace {

// A press that travels this far (pixels at a 720-pixel-high screen) on a widget that does
// not take drags becomes a scroll of the scroll view around it.
constexpr float kDragThreshold = 10.0f;
// Shares the id space of touch finger ids in presses_, so the mouse press is found and ended by
// the same code as a touch.
constexpr int kMousePointer = -1;

}  // namespace

// Components of one object are tried in stored order before its parent is looked at, so a press on
// a plain label inside a button reaches the button. A null `object` gives null.
UiBehaviour* FindPointerHandler(GameObject* object) {
    for (GameObject* o = object; o;) {
        for (const auto& component : o->Components()) {
            auto* ui = dynamic_cast<UiBehaviour*>(component.get());
            if (ui && ui->IsAlive() && !ui->DestroyPending() && ui->IsActiveAndEnabled() &&
                ui->HandlesPointer())
                return ui;
        }
        Transform* parent = o->GetTransform().Parent();
        o = parent ? &parent->Object() : nullptr;
    }
    return nullptr;
}

namespace {

// Starts at the parent, so a T on `object` itself is not considered. A disabled T is passed over
// and the climb goes on to the next one above.
template <class T>
T* FindAbove(GameObject& object) {
    for (Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) {
        T* c = t->Object().GetComponent<T>();
        if (c && c->IsActiveAndEnabled()) return c;
    }
    return nullptr;
}

bool Live(const UiBehaviour* b) {
    return b && !b->DestroyPending() && b->IsActiveAndEnabled();
}

}  // namespace

UiService::UiService(EngineContext& context) : context_(context) {}

UiService* UiOf(const EngineContext& context) {
    return context.Service<UiService>();
}

// ---- Screen --------------------------------------------------------------------------

void UiService::SetScreenSize(Vector2 pixels) {
    // Written as !(x > 0) so that NaN is refused along with zero and negatives. A refused size
    // leaves the previous one in force.
    if (!(pixels.x > 0.0f) || !(pixels.y > 0.0f) || !IsFinite(pixels.x) || !IsFinite(pixels.y))
        return;
    screen_ = pixels;
}

void UiService::SetSafeArea(const UiRect& pixels) {
    safeArea_ = pixels;
}

// The clamp is done on reading, so a safe area set before a resize still fits afterwards. On a
// 1280x720 screen, an area at y 40 with height 700 would end at 740 and comes back with height
// 680.
UiRect UiService::SafeArea() const {
    const UiRect full{0.0f, 0.0f, screen_.x, screen_.y};
    return safeArea_ ? UiRect::Intersect(*safeArea_, full) : full;
}

// Rebuilt on every call and not cached. The event methods therefore build it once and pass it to
// their helpers, which keeps one event's hit test and rectangles consistent.
UiLayout UiService::Layout() const {
    return UiLayout::Build(LiveCanvases(), screen_, SafeArea());
}

// Adding a known canvas does nothing, so it keeps its place in the order that the layout receives.
void UiService::AddCanvas(Canvas& canvas) {
    for (const Ref<Canvas>& known : canvases_) {
        if (known.Get() == &canvas) return;
    }
    canvases_.emplace_back(&canvas);
}

void UiService::RemoveCanvas(const Canvas& canvas) {
    // References that have gone empty are swept out in the same pass.
    std::erase_if(canvases_, [&canvas](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

std::vector<Canvas*> UiService::LiveCanvases() const {
    std::vector<Canvas*> out;
    out.reserve(canvases_.size());
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* canvas = ref.Get();
        if (canvas && canvas->IsActiveAndEnabled() && !canvas->DestroyPending())
            out.push_back(canvas);
    }
    return out;
}

std::optional<UiRect> UiService::ScreenRectOf(const GameObject& object) const {
    const UiLayout layout = Layout();
    const UiNode* node = layout.Find(object);
    if (!node) return std::nullopt;
    return node->rect;
}

// ---- Pointer over the UI ---------------------------------------------------------------

GameObject* UiService::ObjectAt(Vector2 screen) const {
    const UiLayout layout = Layout();
    // The open list is tested before the layout because it is painted over everything and its
    // options are not looked up as nodes of their own.
    if (Dropdown* open = OpenDropdown()) {
        if (const UiNode* node = layout.Find(open->Object())) {
            for (const UiRect& r : open->OptionRects(node->rect)) {
                if (r.Contains(screen)) return &open->Object();
            }
        }
    }
    const UiNode* hit = layout.Hit(screen);
    return hit ? hit->object : nullptr;
}

bool UiService::IsPointerOverUi() const {
    const InputService* input = InputOf(context_);
    return input && IsPointerOverUi(input->MousePosition());
}

// ---- Frame -------------------------------------------------------------------------------

void UiService::AfterUpdate() {
    // Not at the frame start: services run in the order they were added, and the window,
    // added last, delivers its events only in its own EarlyUpdate.
    InputService* input = InputOf(context_);
    if (!input) return;
    // Pointers go first, so a focus change caused by this frame's press decides which field gets
    // this frame's typing. The keyboard request comes last and reflects a field closed by Return
    // or Escape.
    ReadPointers(*input);
    ReadKeyboard(*input);
    input->SetKeyboardForText(WantsKeyboard());
}

void UiService::ReadPointers(InputService& input) {
    const bool mouse = input.MousePresent() && !input.MouseEmulatesTouch() &&
                       input.CursorLockState() != CursorLockMode::Locked;
    if (mouse) {
        const Vector2 at = input.MousePosition();
        // Down, move, up is the order that lets a press and release within one frame still make a
        // click. Both then use the same position, as only the current one is known.
        if (input.GetMouseButtonDown(kMouseLeft)) PointerDown(kMousePointer, at);
        if (at != lastMouse_) {
            if (FindPress(kMousePointer)) PointerMove(kMousePointer, at);
            Hover(at);
        }
        if (input.GetMouseButtonUp(kMouseLeft)) PointerUp(kMousePointer, at);
        const Vector2 wheel = input.MouseScrollDelta();
        if (wheel.x != 0.0f || wheel.y != 0.0f) Scroll(at, wheel);
        lastMouse_ = at;
    } else if (FindPress(kMousePointer)) {
        // The mouse was locked, removed or turned into a touch source while held. Cancelling at
        // the last known position releases the widget without a click.
        PointerUp(kMousePointer, lastMouse_, true);
    }
    for (const Touch& touch : input.Touches()) {
        switch (touch.phase) {
            case TouchPhase::Began:
                PointerDown(touch.fingerId, touch.position);
                break;
            case TouchPhase::Moved:
                PointerMove(touch.fingerId, touch.position);
                break;
            case TouchPhase::Ended:
                PointerUp(touch.fingerId, touch.position);
                break;
            case TouchPhase::Canceled:
                PointerUp(touch.fingerId, touch.position, true);
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
}

void UiService::ReadKeyboard(InputService& input) {
    InputField* field = FocusedField();
    if (!field) return;
    // Typed text goes in before the editing keys act, so a character and a Backspace arriving in
    // the same frame are applied in that order.
    if (!input.InputString().empty()) field->InsertText(input.InputString());
    if (input.GetTextKeyDown(KeyCode::Backspace)) field->Backspace();
    if (input.GetTextKeyDown(KeyCode::Delete)) field->DeleteForward();
    if (input.GetTextKeyDown(KeyCode::LeftArrow)) field->MoveCaret(-1);
    if (input.GetTextKeyDown(KeyCode::RightArrow)) field->MoveCaret(1);
    if (input.GetTextKeyDown(KeyCode::Home)) field->MoveCaretToStart();
    if (input.GetTextKeyDown(KeyCode::End)) field->MoveCaretToEnd();
    if (input.GetTextKeyDown(KeyCode::Return) || input.GetTextKeyDown(KeyCode::KeypadEnter))
        field->DeactivateInputField(true);
    else if (input.GetTextKeyDown(KeyCode::Escape))
        field->DeactivateInputField(false);
}

// ---- Pointer events ------------------------------------------------------------------------

UiService::Press* UiService::FindPress(int pointerId) {
    for (Press& p : presses_) {
        if (p.pointerId == pointerId) return &p;
    }
    return nullptr;
}

// The delta is measured from press.lastPosition, so the caller must update that only after sending
// the event. A handler absent from the layout still gets an event, with just the object filled in
// on its node.
UiPointerEvent UiService::EventFor(const UiBehaviour& handler, const Press& press, Vector2 position,
                                   const UiLayout& layout) const {
    UiPointerEvent event;
    event.pointerId = press.pointerId;
    event.position = position;
    event.pressPosition = press.pressPosition;
    event.delta = position - press.lastPosition;
    if (const UiNode* node = layout.Find(handler.Object())) event.node = *node;
    event.node.object = &handler.Object();
    return event;
}

// Returns true whenever a list was open, which makes PointerDown() stop there: no press is
// recorded, so the later move and release of that pointer do nothing. The index of the option hit
// becomes the value; a point in rects[2] sets 2.
bool UiService::CloseOpenDropdown(const UiLayout& layout, Vector2 position) {
    Dropdown* open = OpenDropdown();
    if (!open) return false;
    if (const UiNode* node = layout.Find(open->Object())) {
        const std::vector<UiRect> rects = open->OptionRects(node->rect);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].Contains(position)) {
                open->Hide();
                open->SetValue(static_cast<int>(i));
                return true;
            }
        }
    }
    // A tap beside an open list only closes it.
    open->Hide();
    return true;
}

void UiService::PointerDown(int pointerId, Vector2 position) {
    // A second down without an up cancels the first, keeping at most one press for each pointer
    // id.
    if (FindPress(pointerId)) PointerUp(pointerId, position, true);
    const UiLayout layout = Layout();
    if (CloseOpenDropdown(layout, position)) return;
    const UiNode* hit = layout.Hit(position);
    UiBehaviour* handler = hit ? FindPointerHandler(hit->object) : nullptr;
    // Pressing anything but the focused field takes its focus away, empty space included, since
    // `handler` is null there. This must stay ahead of the null check below.
    if (InputField* field = FocusedField(); field && handler != field)
        field->DeactivateInputField(false);
    if (!handler) return;
    Press press{pointerId, handler, position, position};
    handler->OnPointerDown(EventFor(*handler, press, position, layout));
    presses_.push_back(std::move(press));
}

// The threshold scales with screen height: 10 pixels at 720, 15 at 1080. The old widget gets a
// cancelled release, and as the press now belongs to the scroll view, letting go over that widget
// no longer clicks it. Pressed at y 100 and moved to y 120 on a 720-high screen, the event built
// next carries a delta of 20.
bool UiService::HandOverToScroll(Press& press, Vector2 position, const UiLayout& layout) {
    UiBehaviour* handler = press.handler.Get();
    const float threshold = kDragThreshold * screen_.y / 720.0f;
    if (!handler || handler->HandlesDrag()) return false;
    if ((position - press.pressPosition).Magnitude() < threshold) return false;
    ScrollView* scroll = FindAbove<ScrollView>(handler->Object());
    if (!scroll) return false;
    handler->OnPointerUp(EventFor(*handler, press, position, layout), true);
    press.handler = scroll;
    // The view takes the whole movement so far.
    press.lastPosition = press.pressPosition;
    return true;
}

void UiService::PointerMove(int pointerId, Vector2 position) {
    Press* press = FindPress(pointerId);
    if (!press) return;
    const UiLayout layout = Layout();
    // The press is dropped without a call to the widget; the pointer's later release then finds
    // nothing.
    if (!Live(press->handler.Get())) {
        presses_.erase(presses_.begin() + (press - presses_.data()));
        return;
    }
    HandOverToScroll(*press, position, layout);
    // Read again because the hand-over may have replaced the handler.
    UiBehaviour* handler = press->handler.Get();
    if (handler && handler->HandlesDrag())
        handler->OnDrag(EventFor(*handler, *press, position, layout));
    press->lastPosition = position;
}

void UiService::PointerUp(int pointerId, Vector2 position, bool cancelled) {
    Press* found = FindPress(pointerId);
    if (!found) return;
    // Copied and erased before any callback, so the widget's code runs with the press already gone
    // and can start another without disturbing this one.
    const Press press = *found;
    presses_.erase(presses_.begin() + (found - presses_.data()));
    UiBehaviour* handler = press.handler.Get();
    // A widget hidden or destroyed while held has already dropped its state.
    if (!Live(handler)) return;
    const UiLayout layout = Layout();
    const UiPointerEvent event = EventFor(*handler, press, position, layout);
    handler->OnPointerUp(event, cancelled);
    if (cancelled) return;
    const UiNode* hit = layout.Hit(position);
    // A click needs the release to resolve to the same widget as the press. The comparison is
    // between handlers, not objects, so pressing a button's label and releasing on its edge still
    // counts.
    if (hit && FindPointerHandler(hit->object) == handler) handler->OnPointerClick(event);
}

void UiService::Scroll(Vector2 position, Vector2 steps) {
    if (!IsFinite(steps.x) || !IsFinite(steps.y)) return;
    const UiLayout layout = Layout();
    const UiNode* hit = layout.Hit(position);
    if (!hit) return;
    ScrollView* scroll = hit->object->GetComponent<ScrollView>();
    // The innermost enabled scroll view wins, beginning with the object under the pointer itself.
    if (!scroll || !scroll->IsActiveAndEnabled()) scroll = FindAbove<ScrollView>(*hit->object);
    if (!scroll) return;
    if (const UiNode* node = layout.Find(scroll->Object())) scroll->OnScroll(steps, *node);
}

void UiService::Hover(Vector2 position) {
    const UiLayout layout = Layout();
    const UiNode* hit = layout.Hit(position);
    UiBehaviour* now = hit ? FindPointerHandler(hit->object) : nullptr;
    UiBehaviour* before = hovered_.Get();
    // Moving between two children of the same widget resolves to one handler and sends no hover
    // change.
    if (now == before) return;
    if (before) before->OnHover(false);
    if (now) now->OnHover(true);
    hovered_ = now;
}

// ---- Focus and the dropdown ----------------------------------------------------------------

InputField* UiService::FocusedField() const {
    InputField* field = focused_.Get();
    // A remembered field counts only while it is focused and enabled, so a disabled one stops
    // taking keys even if Unfocus() was not called.
    return field && field->IsFocused() && field->IsActiveAndEnabled() ? field : nullptr;
}

void UiService::Focus(InputField* field) {
    InputField* current = focused_.Get();
    if (current == field) {
        if (field) field->SetFocused(true);
        return;
    }
    // The old field is closed while it is still the recorded one. Focus(nullptr) ends here with
    // nothing focused.
    if (current) current->DeactivateInputField(false);
    focused_ = field;
    if (field) field->SetFocused(true);
}

void UiService::Unfocus(const InputField* field) {
    // The check keeps a field that has already lost focus from clearing its successor.
    if (focused_.Get() == field) focused_.Reset();
}

void UiService::SetOpenDropdown(Dropdown* dropdown) {
    Dropdown* current = openDropdown_.Get();
    // Recorded before the old list is hidden, so anything Hide() sets off already sees the new
    // dropdown.
    openDropdown_ = dropdown;
    if (current && current != dropdown) current->Hide();
}

Dropdown* UiService::OpenDropdown() const {
    Dropdown* open = openDropdown_.Get();
    return open && open->IsExpanded() && open->IsActiveAndEnabled() ? open : nullptr;
}

// ---- Drawing ---------------------------------------------------------------------------------

void UiService::BuildDrawList(UiDrawList& out) const {
    const UiLayout layout = Layout();
    const UiRect full{0.0f, 0.0f, screen_.x, screen_.y};
    const double now = context_.Time().UnscaledTime();
    for (const UiNode& node : layout.Nodes()) {
        // Nodes wholly outside their clip are skipped, but a node whose own rectangle is empty is
        // still painted. A rect covering y 0 to 20 under a clip starting at y 50 overlaps by zero
        // height and is dropped.
        if (UiRect::Intersect(node.rect, node.clip).Empty() && !node.rect.Empty()) continue;
        const bool clipped = node.clip != full;
        bool pushed = false;
        for (const auto& component : node.object->Components()) {
            const auto* ui = dynamic_cast<const UiBehaviour*>(component.get());
            if (!ui || !ui->IsAlive() || ui->DestroyPending() || !ui->IsActiveAndEnabled())
                continue;
            // The clip is pushed at the first component that paints, so objects with nothing to
            // paint add no commands and each push has its pop.
            if (clipped && !pushed) {
                out.PushClip(node.clip);
                pushed = true;
            }
            ui->Paint(node, out, now);
        }
        if (pushed) out.PopClip();
    }
    // Painted last, after the node clips are popped, so the list lies above every canvas and is
    // not cut by a scroll view around it.
    if (const Dropdown* open = OpenDropdown()) {
        if (const UiNode* node = layout.Find(open->Object())) open->PaintList(*node, out);
    }
}

}  // namespace tess
