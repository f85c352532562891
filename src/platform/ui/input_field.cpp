/*
 * Edits one line of UTF-8 text with a caret counted in code points, which is converted to a byte
 * offset wherever the string is cut or drawn. Typed text is cleaned, filtered by content type,
 * trimmed to the character limit and inserted at the caret; replacing the whole text takes the
 * same steps from an empty field. Each edit compares the text before and after and sends
 * onValueChanged only on a difference. Focus goes through the UI service when there is one, and
 * losing it through DeactivateInputField() sends the end-edit event.
 */
#include "platform/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/ui_style.h"
#include "platform/ui/utf8_text.h"

namespace tess {

namespace {

constexpr float kTextInset = 8.0f;  // canvas units

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiAlnum(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

void InputField::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("text", text_);
    v.Field("placeholder", placeholder);
    v.Field("characterLimit", characterLimit);
    v.Field("contentType", contentType);
    v.Field("fontSize", fontSize);
    v.Field("alignment", alignment);
    v.Field("textColor", textColor);
    v.Field("placeholderColor", placeholderColor);
    v.Field("onValueChanged", onValueChanged.calls);
    v.Field("onEndEdit", onEndEdit.calls);
    v.Field("onSubmit", onSubmit.calls);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Ends a running edit without submitting: onEndEdit is sent, onSubmit is not.
    DeactivateInputField(false);
}

// Keeps what the content type allows, as if typed one by one at code point `at`.
std::string InputField::Filter(std::string_view cleaned, std::size_t at) const {
    if (contentType == ContentType::Standard || contentType == ContentType::Password)
        return std::string(cleaned);
    std::string out;
    // Updated in the loop because the inserted piece may bring its own point: "1.2.3" typed into
    // an empty decimal field becomes "1.23".
    bool hasPoint = text_.find('.') != std::string::npos;
    const bool hasMinus = !text_.empty() && text_.front() == '-';
    for (const char c : cleaned) {
        // Counts only what was kept, so "a-5" in an integer field becomes "-5": the dropped letter
        // does not use up the start. After one kept character a minus is refused, so hasMinus
        // needs no update.
        const bool atStart = at + out.size() == 0;
        bool keep = false;
        switch (contentType) {
            case ContentType::IntegerNumber:
                keep = IsDigit(c) || (c == '-' && atStart && !hasMinus);
                break;
            case ContentType::DecimalNumber:
                keep = IsDigit(c) || (c == '-' && atStart && !hasMinus) || (c == '.' && !hasPoint);
                if (c == '.' && keep) hasPoint = true;
                break;
            case ContentType::Alphanumeric:
                keep = IsAsciiAlnum(c);
                break;
            default:
                keep = true;
        }
        if (keep) out += c;
    }
    return out;
}

std::string InputField::Limited(std::string text) const {
    // Cutting by code points never splits a multi-byte character. A limit of 0 or less means no
    // limit.
    if (characterLimit > 0)
        text.resize(FirstCodePoints(text, static_cast<std::size_t>(characterLimit)).size());
    return text;
}

void InputField::Notify(const std::string& before) {
    if (text_ != before) onValueChanged.Invoke(UiValue{text_}, ContextLog());
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    // `text` may view text_ itself: clean it into a copy first. Filtering then runs as if the
    // text were typed into an empty field.
    const std::string cleaned = SanitizeUtf8(text);
    // Filter() looks at text_ for an existing point or minus; with an old "1.5" still there, a new
    // "2.5" would come out as "25".
    text_.clear();
    text_ = Limited(Filter(cleaned, 0));
    // The caret keeps its place unless the new text is shorter, and then moves to its end.
    caret_ = std::min(caret_, CountCodePoints(text_));
}

void InputField::SetText(std::string_view text) {
    const std::string before = text_;
    SetTextWithoutNotify(text);
    Notify(before);
}

void InputField::InsertText(std::string_view typed) {
    const std::string before = text_;
    // The caret is the insert position, so a minus passes only when typed at the very front.
    std::string insert = Filter(SanitizeUtf8(typed), caret_);
    if (characterLimit > 0) {
        const std::size_t have = CountCodePoints(text_);
        const std::size_t limit = static_cast<std::size_t>(characterLimit);
        // The sizes are unsigned, so a text already over the limit must not reach the subtraction.
        // With limit 5 and four characters present, typing "xyz" inserts "x" and leaves the
        // existing text whole.
        const std::size_t room = have >= limit ? 0 : limit - have;
        insert.resize(FirstCodePoints(insert, room).size());
    }
    if (insert.empty()) return;
    text_.insert(ByteOffsetOfCodePoint(text_, caret_), insert);
    caret_ += CountCodePoints(insert);
    Notify(before);
}

void InputField::Backspace() {
    if (caret_ == 0) return;
    const std::string before = text_;
    // Both ends are byte offsets of code points: in "aé" with the caret at 2, bytes 1 to 3 go,
    // which is the whole second character.
    const std::size_t from = ByteOffsetOfCodePoint(text_, caret_ - 1);
    const std::size_t to = ByteOffsetOfCodePoint(text_, caret_);
    text_.erase(from, to - from);
    // Moved before the event, so a handler that edits the field finds a caret that fits the text.
    --caret_;
    Notify(before);
}

void InputField::DeleteForward() {
    // The caret itself stays put, as the text after it slides back to it.
    if (caret_ >= CountCodePoints(text_)) return;
    const std::string before = text_;
    const std::size_t from = ByteOffsetOfCodePoint(text_, caret_);
    const std::size_t to = ByteOffsetOfCodePoint(text_, caret_ + 1);
    text_.erase(from, to - from);
    Notify(before);
}

void InputField::MoveCaret(int delta) {
    // Signed arithmetic lets the sum drop below zero before it is clamped: caret 1 with delta -3
    // gives -2 and ends at 0.
    const long long next = static_cast<long long>(caret_) + delta;
    caret_ = static_cast<std::size_t>(
        std::clamp<long long>(next, 0, static_cast<long long>(CountCodePoints(text_))));
}

void InputField::MoveCaretToEnd() {
    caret_ = CountCodePoints(text_);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    if (UiService* ui = Context().Service<UiService>())
        ui->Focus(this);
    else
        SetFocused(true);
}

void InputField::DeactivateInputField(bool submit) {
    // An edit that has already ended sends no second onEndEdit.
    if (!focused_) return;
    if (UiService* ui = Context().Service<UiService>()) ui->Unfocus(this);
    // Cleared before the events, so handlers see the field unfocused. On submit, onEndEdit comes
    // first and onSubmit second.
    focused_ = false;
    onEndEdit.Invoke(UiValue{text_}, ContextLog());
    if (submit) onSubmit.Invoke(UiValue{text_}, ContextLog());
}

void InputField::SetFocused(bool focused) {
    // Only gaining focus moves the caret; a field that already has it keeps its place.
    if (focused && !focused_) MoveCaretToEnd();
    focused_ = focused;
}

void InputField::OnPointerClick(const UiPointerEvent& /*event*/) {
    ActivateInputField();
}

void InputField::Paint(const UiNode& node, UiDrawList& out, double realTime) const {
    const Color tint = CurrentTint();
    if (!GetComponent<UiImage>())
        out.AddRect(node.rect, Multiply(kUiFieldColor, tint), kUiRounding * node.scale);
    if (focused_)
        out.AddFrame(node.rect, kUiAccentColor, 1.5f * node.scale, kUiRounding * node.scale);
    const float inset = kTextInset * node.scale;
    const UiRect inner{node.rect.x + inset, node.rect.y,
                       std::max(0.0f, node.rect.width - 2 * inset), node.rect.height};
    const float px = fontSize * node.scale;
    // A focused empty field skips the placeholder so that its caret can show; -1 as the last
    // argument draws none.
    if (text_.empty() && !focused_) {
        out.AddEditText(inner, placeholder, Multiply(placeholderColor, tint), px, alignment, -1);
        return;
    }
    std::string shown = text_;
    std::size_t caretByte = ByteOffsetOfCodePoint(text_, caret_);
    if (contentType == ContentType::Password) {
        shown.assign(CountCodePoints(text_), '*');
        // Each star is one byte, so the code point index is already the byte offset. For "é1" with
        // the caret at 1, the offset is 2 in the text but 1 in "**".
        caretByte = caret_;
    }
    // The caret blinks twice a second while focused.
    const bool caretOn = focused_ && std::fmod(realTime, 1.0) < 0.5;
    // Text wider than the field is cut at its edge; the clip must be popped again so that it does
    // not affect what is drawn next.
    out.PushClip(node.rect);
    out.AddEditText(inner, std::move(shown), Multiply(textColor, tint), px, alignment,
                    caretOn ? static_cast<int>(caretByte) : -1);
    out.PopClip();
}

}  // namespace tess
