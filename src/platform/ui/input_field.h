#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_event.h"

namespace tess {

// One line of typed text. A tap focuses it (the caret goes to the end); typing inserts at the
// caret, keeping to `characterLimit` code points (0: no limit) and to the content type;
// Return submits and ends the edit; a tap elsewhere ends it without submitting. The text is
// always shown literally, never as markup.
class InputField final : public Selectable {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password };

    void VisitFields(FieldVisitor& v) override;
    void Awake() override { SetTextWithoutNotify(text_); }
    void OnDisable() override;
    void Paint(const UiNode& node, UiDrawList& out, double realTime) const override;
    void OnPointerClick(const UiPointerEvent& event) override;

    const std::string& GetText() const { return text_; }
    // Cleaned (no control characters or malformed UTF-8), filtered by the content type and
    // cut to the limit; sends onValueChanged when the text changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    // Editing at the caret (counted in code points); each sends onValueChanged on a change.
    void InsertText(std::string_view typed);
    void Backspace();
    void DeleteForward();
    void MoveCaret(int delta);
    void MoveCaretToStart() { caret_ = 0; }
    void MoveCaretToEnd();
    std::size_t CaretPosition() const { return caret_; }

    bool IsFocused() const { return focused_; }
    // Focus through the UI service so that only one field has it.
    void ActivateInputField();
    // Ends the edit: onEndEdit, then onSubmit when `submit`.
    void DeactivateInputField(bool submit);

    std::string placeholder;
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::MiddleLeft;
    Color textColor{0.95f, 0.95f, 0.95f, 1.0f};
    Color placeholderColor{0.6f, 0.6f, 0.6f, 0.8f};
    UiEvent onValueChanged;
    UiEvent onEndEdit;
    UiEvent onSubmit;

private:
    friend class UiService;
    void SetFocused(bool focused);
    std::string Filter(std::string_view cleaned, std::size_t at) const;
    std::string Limited(std::string text) const;
    void Notify(const std::string& before);

    std::string text_;
    std::size_t caret_ = 0;
    bool focused_ = false;
};

template <>
struct EnumNames<InputField::ContentType> {
    static constexpr std::array<std::string_view, 5> Names = {
        "Standard", "IntegerNumber", "DecimalNumber", "Alphanumeric", "Password"};
};

}  // namespace tess
