/*
 * Holds an on/off state and shows it either through a separate mark object or by drawing a box
 * itself. Clicks and Press both end in SetIsOn, which updates state and mark before telling
 * listeners.
 */
#include "platform/ui/toggle.h"

#include "platform/core/game_object.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_style.h"

namespace tess {

void Toggle::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("isOn", isOn_);
    v.Field("graphic", graphic);
    v.Field("onValueChanged", onValueChanged.calls);
}

void Toggle::Awake() {
    // The visitor can set isOn_ without touching the mark, so the two are brought into line here.
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    // Setting the same state again sends no event, so listeners that set it back do not loop.
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(UiValue{isOn_}, ContextLog());
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::OnPointerClick(const UiPointerEvent& /*event*/) {
    Press();
}

void Toggle::ShowGraphic() const {
    if (GameObject* mark = graphic.Get()) mark->SetActive(isOn_);
}

void Toggle::Paint(const UiNode& node, UiDrawList& out, double /*realTime*/) const {
    if (graphic) return;
    const float side = std::min(node.rect.width, node.rect.height);
    // A square at the left, centred vertically: a 100 by 20 node gives a 20 by 20 box.
    const UiRect box{node.rect.x, node.rect.y + (node.rect.height - side) * 0.5f, side, side};
    // An image on the same object takes the place of the box; the mark is still drawn.
    if (!GetComponent<UiImage>())
        out.AddRect(box, Multiply(kUiFieldColor, CurrentTint()), kUiRounding * node.scale);
    if (isOn_) {
        // For a side of 20 the inset is 4.4, leaving a centred mark of 11.2.
        const float inset = side * 0.22f;
        out.AddRect({box.x + inset, box.y + inset, side - 2 * inset, side - 2 * inset},
                    Multiply(kUiAccentColor, CurrentTint()), kUiRounding * node.scale * 0.5f);
    }
}

}  // namespace tess
