#pragma once

#include <string>
#include <vector>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_event.h"

namespace tess {

// A choice from a list: shows the chosen option's text; a tap opens the list over everything
// else and a tap on an option chooses it (a tap anywhere else closes the list). Option texts
// are rich text.
class Dropdown final : public Selectable {
public:
    void VisitFields(FieldVisitor& v) override;
    void Awake() override { SetValueWithoutNotify(value_); }
    void OnDisable() override;
    void Paint(const UiNode& node, UiDrawList& out, double realTime) const override;
    void OnPointerClick(const UiPointerEvent& event) override;

    int Value() const { return value_; }
    // Clamped to the options; sends onValueChanged with the index when it changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void SetOptions(std::vector<std::string> texts);
    const std::vector<std::string>& Options() const { return options; }
    // The chosen option's text, "" without options.
    std::string CaptionText() const;

    bool IsExpanded() const { return expanded_; }
    void Show();
    void Hide();

    // The open list's option rectangles below the widget (above it when the screen's bottom
    // is too close), one widget height each.
    std::vector<UiRect> OptionRects(const UiRect& own) const;
    void PaintList(const UiNode& node, UiDrawList& out) const;

    std::vector<std::string> options;
    float fontSize = 14.0f;
    Color textColor{0.95f, 0.95f, 0.95f, 1.0f};
    UiEvent onValueChanged;

private:
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace tess
