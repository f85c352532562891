/*
 * Turns a label's string into styled runs and hands them to the draw list. SetText only stores the
 * string; the next Runs call, reached through Paint or DisplayedText, parses it and keeps the
 * result until the text or the rich-text flag changes.
 */
#include "platform/ui/text.h"

namespace tess {

void Text::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v.Field("text", text_);
    v.Field("fontSize", fontSize);
    v.Field("alignment", alignment);
    v.Field("richText", richText);
    v.Field("wrap", wrap);
    v.Field("bold", bold);
}

void Text::SetText(std::string text) {
    text_ = std::move(text);
}

const std::vector<TextRun>& Text::Runs() const {
    // The field visitor writes text_ directly, so the cache keys on the text itself.
    if (!parsed_ || parsedText_ != text_ || parsedRich_ != richText) {
        if (richText) {
            runs_ = ParseRichText(text_);
        } else {
            runs_.clear();
            if (!text_.empty()) runs_.push_back(PlainRun(text_));
        }
        parsedText_ = text_;
        parsedRich_ = richText;
        parsed_ = true;
    }
    return runs_;
}

std::string Text::DisplayedText() const {
    std::string out;
    for (const TextRun& run : Runs()) out += run.text;
    return out;
}

void Text::Paint(const UiNode& node, UiDrawList& out, double /*realTime*/) const {
    // A copy, since bold is forced onto its runs and AddText takes them over; the cached runs must
    // keep their own styles.
    std::vector<TextRun> runs = Runs();
    if (bold) {
        for (TextRun& run : runs) run.bold = true;
    }
    // Size 14 at scale 2 is passed as 28 pixels; the scale goes along too, for runs with their own
    // size.
    out.AddText(node.rect, std::move(runs), TintedColor(), fontSize * node.scale, node.scale,
                alignment, wrap);
}

void ShowText(const Ref<Text>& label, const std::string& value) {
    if (Text* text = label.Get(); text && text->GetText() != value) text->SetText(value);
}

}  // namespace tess
