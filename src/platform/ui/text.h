#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_draw_list.h"

namespace tess {

// A label. With `richText` (the default) its markup is parsed into styled runs and drawn that
// way; the tags themselves never show (see rich_text.h). Text that comes from players must go
// through EscapeRichText first. Labels do not stop the pointer unless `raycastTarget` is set.
class Text final : public Graphic {
public:
    Text() { raycastTarget = false; }
    void VisitFields(FieldVisitor& v) override;
    void Paint(const UiNode& node, UiDrawList& out, double realTime) const override;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    // The styled runs of the current text (one plain run when rich text is off).
    const std::vector<TextRun>& Runs() const;
    // What a reader sees: the text without its markup.
    std::string DisplayedText() const;

    float fontSize = 14.0f;  // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;
    bool bold = false;

private:
    std::string text_;
    mutable std::vector<TextRun> runs_;
    mutable std::string parsedText_;
    mutable bool parsedRich_ = true;
    mutable bool parsed_ = false;
};

// Puts `value` on a read-out label that may be missing; an unchanged text is left alone, so
// its markup is not parsed again every frame.
void ShowText(const Ref<Text>& label, const std::string& value);

}  // namespace tess
