/*
 * Collects the widgets of a menu panel and moves a controller selection over them. A panel gathers
 * its buttons and fields half a second after it is enabled, then hands itself to the
 * ControllerIput found in the scene, which copies the targets and picks a first selection. From
 * then on the per-frame update turns stick or pad input into a new selection, scrolls to it,
 * presses it on confirm and keeps the highlight frames on it. Two timestamps pace this: one spaces
 * repeated moves, the other freezes input after a press.
 */
#include "camera_input_hud/controller_menu.h"

#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/input_service.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_placement.h"
#include "platform/ui/ui_service.h"

namespace tess {

namespace {

constexpr double kRefreshDelay = 0.5;
constexpr float kScrollMargin = 100.0f;

bool Live(const GameObject* object) {
    return object && object->ActiveInHierarchy();
}

// The search starts at the parent, so a scroll view on the object itself does not count; the
// nearest one above wins.
ScrollView* ScrollViewAbove(const GameObject& object) {
    for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) {
        if (ScrollView* view = t->Object().GetComponent<ScrollView>()) return view;
    }
    return nullptr;
}

}  // namespace

// ---- ControllerBtns --------------------------------------------------------------------------

void ControllerBtns::VisitFields(FieldVisitor& v) {
    v.Field("UseDpad", UseDpad);
    v.Field("ExtraBtns", ExtraBtns);
}

void ControllerBtns::OnEnable() {
    StartRoutine(RefreshLater());
}

void ControllerBtns::OnDisable() {
    // A wait cut short would leave the flag set, and RefreshLater would then return at once on the
    // next enable.
    isrefresh = false;
    // The selection goes back to the panel still open.
    const std::vector<ControllerBtns*> panels = Context().FindObjectsOfType<ControllerBtns>();
    // Walks the found panels from the back and restarts only the first that isn't this one.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        if (*it != this) {
            (*it)->StartRoutine((*it)->RefreshLater());
            break;
        }
    }
}

Routine ControllerBtns::RefreshLater() {
    // Calls made during the wait fold into the one already running. Update also holds back while
    // the flag is set, so a panel still being filled isn't collected early.
    if (isrefresh) co_return;
    isrefresh = true;
    co_await WaitSeconds{kRefreshDelay};
    isrefresh = false;
    Refresh();
}

std::size_t ControllerBtns::CountButtons() const {
    std::vector<Button*> buttons;
    Object().GetComponentsInChildren(buttons, false);
    return buttons.size();
}

void ControllerBtns::Refresh() {
    std::vector<Button*> buttons;
    Object().GetComponentsInChildren(buttons, false);
    Btns.assign(buttons.begin(), buttons.end());
    std::vector<InputField*> fields;
    Object().GetComponentsInChildren(fields, false);
    InputFieleds.assign(fields.begin(), fields.end());
    // Taken from the same collection as Btns, so Update sees no difference until the number of
    // active buttons really changes.
    seenButtons_ = buttons.size();
    if (ControllerIput* menu = Context().FindObjectOfType<ControllerIput>()) menu->UpdateController(*this);
}

void ControllerBtns::Update() {
    if (!isrefresh && CountButtons() != seenButtons_) Refresh();
}

std::vector<GameObject*> ControllerBtns::GetTargets() const {
    std::vector<GameObject*> out;
    for (const Ref<Button>& b : Btns) if (b) out.push_back(&b->Object());
    for (const Ref<Button>& b : ExtraBtns) if (b) out.push_back(&b->Object());
    for (const Ref<InputField>& f : InputFieleds) if (f) out.push_back(&f->Object());
    return out;
}

// ---- ControllerIput ---------------------------------------------------------------------------

void ControllerIput::VisitFields(FieldVisitor& v) {
    v.Field("_ButtonPress", _ButtonPress);
    v.Field("Joystick", Joystick);
    v.Field("Dpad", Dpad);
    v.Field("SelectHighlight", SelectHighlight);
}

void ControllerIput::OnEnable() {
    for (InputAction* action : {&_ButtonPress, &Joystick, &Dpad}) action->Enable();
}

void ControllerIput::OnDisable() {
    for (InputAction* action : {&_ButtonPress, &Joystick, &Dpad}) action->Disable();
}

double ControllerIput::Now() const {
    return Context().Time().Time();
}

void ControllerIput::UpdateController(ControllerBtns& Which) {
    _Controllerbtn = &Which;
    Reset_();
}

// Picks the selection in order of preference: the last target marked as default, the last button
// that is not interactable, then the first target.
void ControllerIput::Reset_() {
    const ControllerBtns* panel = _Controllerbtn.Get();
    if (!panel) return;
    const std::vector<GameObject*> targets = panel->GetTargets();
    // A panel with no targets keeps the current selection.
    if (targets.empty()) return;
    Targets.assign(targets.begin(), targets.end());
    GameObject* chosen = nullptr;
    // The default is passed over while a press still freezes the menu. After a press at 10.0 s the
    // freeze lasts until 11.0 s, so a refresh at 10.5 s selects the option that is not
    // interactable, if there is one, instead of jumping back to the default.
    if (changetimesamp <= Now()) {
        for (GameObject* t : targets) {
            if (t->GetComponent<ControllerDefaultBtn>()) chosen = t;
        }
    }
    if (!chosen) {
        // The chosen option of a button row is the one that is not interactable.
        for (GameObject* t : targets) {
            const Button* button = t->GetComponent<Button>();
            if (button && !button->interactable) chosen = t;
        }
    }
    ChangeActive(chosen ? chosen : targets.front(), {});
}

// A null target leaves the selection as it is, which is how a move with nothing in that direction
// ends. Reset_ passes a zero direction, so the scroll view is not pushed either way.
void ControllerIput::ChangeActive(GameObject* Which, Vector2 __Dir) {
    if (!Which) return;
    ActiveTarget = Which;
    FollowSelection();
    if (ScrollView* view = ScrollViewAbove(*Which)) ScrollRectUpdate(*view, __Dir);
}

bool ControllerIput::CentreOf(const GameObject& object, Vector2& out) const {
    const UiService* ui = UiOf(Context());
    const std::optional<UiRect> rect = ui ? ui->ScreenRectOf(object) : std::nullopt;
    if (!rect) return false;
    out = rect->Center();
    return true;
}

void ControllerIput::FollowSelection() {
    const GameObject* target = ActiveTarget.Get();
    const UiService* ui = UiOf(Context());
    const std::optional<UiRect> rect =
        target && ui ? ui->ScreenRectOf(*target) : std::optional<UiRect>{};
    if (!rect) return;
    const float scale = ui->ScreenSize().y > 0.0f ? ui->ScreenSize().y / 720.0f : 1.0f;
    for (const Ref<GameObject>& frame : SelectHighlight) {
        RectTransform* r = frame ? frame->GetComponent<RectTransform>() : nullptr;
        if (!r) continue;
        // Screen pixels are divided by the scale to get the frame's own units: on a screen 1440
        // high the scale is 2, and a target 300 pixels wide gives a width of 150.
        r->sizeDelta = rect->Size() * (1.0f / scale);
        PlaceAtScreenPoint(*ui, *r, rect->Center());
    }
}

// Rounds each axis to -1, 0 or 1 and looks for the nearest live target beyond the current
// position. A tilt of (0.8, 0.3) becomes (1, 0), so only targets further right qualify; a tilt
// that rounds to zero on both axes finds none. The highlight frame's centre is the starting point,
// with the selected object as fallback.
GameObject* ControllerIput::ClosestTarget(Vector2 _Dir) const {
    const Vector2 d{std::nearbyint(_Dir.x), std::nearbyint(_Dir.y)};
    const GameObject* frame = SelectHighlight.empty() ? nullptr : SelectHighlight.front().Get();
    const GameObject* selected = ActiveTarget.Get();
    Vector2 from;
    if (!(frame && CentreOf(*frame, from)) && !(selected && CentreOf(*selected, from))) return nullptr;
    const Vector2 probe = from + d;
    GameObject* best = nullptr;
    float bestDistance = 0.0f;
    for (const Ref<GameObject>& entry : Targets) {
        GameObject* t = entry.Get();
        Vector2 at;
        if (!Live(t) || t == selected || !CentreOf(*t, at)) continue;
        // On a diagonal, being beyond on either axis is enough.
        const bool beyond = (d.y == 1.0f && at.y > probe.y) || (d.y == -1.0f && at.y < probe.y) ||
                            (d.x == 1.0f && at.x > probe.x) || (d.x == -1.0f && at.x < probe.x);
        if (!beyond) continue;
        // Straight-line distance decides, not alignment. Moving right from (100, 100), a target at
        // (110, 150) is about 51 away and beats one level with the start at (200, 100), which is
        // 99 away.
        const float distance = (at - probe).Magnitude();
        if (!best || distance < bestDistance) {
            best = t;
            bestDistance = distance;
        }
    }
    return best;
}

// Scrolls an axis only when the target's centre is more than kScrollMargin from the view's centre
// on that axis. The direction is added to a 0..1 position, so a full push goes straight to the
// end, while -0.3 moves 0.4 to 0.1.
void ControllerIput::ScrollRectUpdate(ScrollView& Which, Vector2 __Dir) {
    const GameObject* target = ActiveTarget.Get();
    Vector2 at, viewport;
    if (!target || !CentreOf(*target, at) || !CentreOf(Which.Object(), viewport)) return;
    const Vector2 p = Which.NormalizedPosition();
    if (Which.horizontal && std::fabs(at.x - viewport.x) > kScrollMargin)
        Which.SetHorizontalNormalizedPosition(Clamp01(p.x + __Dir.x));
    if (Which.vertical && std::fabs(at.y - viewport.y) > kScrollMargin)
        Which.SetVerticalNormalizedPosition(Clamp01(p.y + __Dir.y));
}

void ControllerIput::ButtonPress() {
    GameObject* selected = ActiveTarget.Get();
    if (changetimesamp > Now() || !Live(selected)) return;
    Context().GetLog().Info("Pressed");
    // Set before the press runs, so that a panel refreshed from within the press already finds the
    // menu frozen.
    changetimesamp = Now() + kFreezeSeconds;
    if (Button* button = selected->GetComponent<Button>()) {
        button->Press();
    } else if (InputField* field = selected->GetComponent<InputField>()) {
        field->ActivateInputField();
    }
}

void ControllerIput::ShowHighlights(bool shown) {
    for (const Ref<GameObject>& frame : SelectHighlight) {
        if (GameObject* f = frame.Get(); f && f->ActiveSelf() != shown) f->SetActive(shown);
    }
}

void ControllerIput::Update() {
    const InputService* input = Context().Service<InputService>();
    const ControllerBtns* panel = _Controllerbtn.Get();
    // With no panel set, the highlight may still show, but the check further down stops moves and
    // presses.
    if (!input || !input->AnyControllerConnected() || (panel && !Live(&panel->Object()))) {
        ShowHighlights(false);
        HighlightOn = false;
        return;
    }
    // Updated ahead of the freeze check so that the actions keep following the device while input
    // is ignored.
    for (InputAction* action : {&_ButtonPress, &Joystick, &Dpad}) action->Update(*input);
    HighlightOn = ActiveTarget.Get() != nullptr;
    ShowHighlights(HighlightOn);
    if (changetimesamp > Now() || !panel) return;
    Dir = panel->UseDpad ? Dpad.ReadVector2() : Joystick.ReadVector2();
    if (timestamp <= Now() && (Dir.x != 0.0f || Dir.y != 0.0f)) {
        // The delay starts even when no target is found, so holding a direction at the edge
        // searches again only every 0.3 s.
        timestamp = Now() + kRepeatSeconds;
        ChangeActive(ClosestTarget(Dir), Dir);
    }
    // Runs after the move, so a confirm in the same frame presses the newly selected target.
    if (_ButtonPress.WasPressedThisFrame()) ButtonPress();
    // Repeated without a move because scrolling or layout can shift the target under the frame.
    FollowSelection();
}

}  // namespace tess
