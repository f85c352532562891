/*
 * Keeps a chosen index within a list of option texts and draws both the closed widget and its open
 * list. A click toggles the list, and the UI service is told which dropdown is open. Index changes
 * go through one clamping setter; SetValue() adds the event on top of it. The list is painted by a
 * separate call, with one rectangle per option in option order.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/ui_style.h"

namespace tess {

namespace {

constexpr float kTextInset = 8.0f;  // canvas units

UiRect Inset(const UiRect& r, float dx) {
    // A rectangle narrower than both insets gets width 0 instead of a negative one.
    return {r.x + dx, r.y, std::max(0.0f, r.width - 2 * dx), r.height};
}

}  // namespace

void Dropdown::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("options", options);
    v.Field("value", value_);
    v.Field("fontSize", fontSize);
    v.Field("textColor", textColor);
    v.Field("onValueChanged", onValueChanged.calls);
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // A disabled dropdown must not remain the service's open one.
    Hide();
}

void Dropdown::SetValueWithoutNotify(int index) {
    // The empty case is split off because std::clamp needs a lower bound that does not exceed the
    // upper one, and here the upper would be -1.
    value_ = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
    const int before = value_;
    SetValueWithoutNotify(index);
    // Compared after clamping: with three options and value 2, SetValue(9) ends at 2 again and
    // sends nothing.
    if (value_ != before) onValueChanged.Invoke(UiValue{value_}, ContextLog());
}

void Dropdown::SetOptions(std::vector<std::string> texts) {
    options = std::move(texts);
    // A shorter list can pull the index down to its last option; this sends no event.
    SetValueWithoutNotify(value_);
}

std::string Dropdown::CaptionText() const {
    // The options are a public member and can shrink without the index being clamped, so the range
    // is checked again here.
    if (value_ < 0 || value_ >= static_cast<int>(options.size())) return {};
    return options[static_cast<std::size_t>(value_)];
}

void Dropdown::Show() {
    if (!IsInteractable() || options.empty()) return;
    if (UiService* ui = Context().Service<UiService>()) ui->SetOpenDropdown(this);
    expanded_ = true;
}

void Dropdown::Hide() {
    if (!expanded_) return;
    // Cleared before the service is told, so a nested call to Hide() returns at once.
    expanded_ = false;
    if (UiService* ui = Context().Service<UiService>()) ui->SetOpenDropdown(nullptr);
}

void Dropdown::OnPointerClick(const UiPointerEvent& /*event*/) {
    if (expanded_)
        Hide();
    else
        Show();
}

std::vector<UiRect> Dropdown::OptionRects(const UiRect& own) const {
    std::vector<UiRect> out;
    const float h = own.height;
    const float listHeight = h * static_cast<float>(options.size());
    // Below when it fits above the screen's bottom edge, else above the widget.
    const bool below = own.y - listHeight >= 0.0f;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const float step = h * static_cast<float>(i + 1);
        // Y grows upwards and option 0 is nearest the widget either way. With height 30 and three
        // options, a widget at y 100 puts them at 70, 40 and 10; one at y 50 has no room below and
        // puts them at 80, 110 and 140.
        const float y = below ? own.y - step : own.YMax() + step - h;
        out.push_back({own.x, y, own.width, h});
    }
    return out;
}

void Dropdown::Paint(const UiNode& node, UiDrawList& out, double /*realTime*/) const {
    const Color tint = CurrentTint();
    if (!GetComponent<UiImage>())
        out.AddRect(node.rect, Multiply(kUiFieldColor, tint), kUiRounding * node.scale);
    const float inset = kTextInset * node.scale;
    out.AddText(Inset(node.rect, inset), ParseRichText(CaptionText()), Multiply(textColor, tint),
                fontSize * node.scale, node.scale, TextAnchor::MiddleLeft, false);
    // The arrow: a small downward wedge at the right edge.
    const float a = node.rect.height * 0.3f;
    out.AddText({node.rect.XMax() - inset - a, node.rect.y, a, node.rect.height},
                {PlainRun("\xE2\x96\xBE")}, Multiply(textColor, tint), fontSize * node.scale,
                node.scale, TextAnchor::MiddleCenter, false);
}

void Dropdown::PaintList(const UiNode& node, UiDrawList& out) const {
    const std::vector<UiRect> rects = OptionRects(node.rect);
    const float inset = kTextInset * node.scale;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // The rectangles were built from the options, so one index serves both.
        const bool chosen = static_cast<int>(i) == value_;
        out.AddRect(rects[i], chosen ? kUiAccentColor : kUiBoxColor);
        out.AddText(Inset(rects[i], inset), ParseRichText(options[i]), textColor,
                    fontSize * node.scale, node.scale, TextAnchor::MiddleLeft, false);
    }
}

}  // namespace tess
