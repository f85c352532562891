#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace tess {

// One stretch of text in one style, as the markup of a Text widget asks for it.
struct TextRun {
    std::string text;
    bool hasColor = false;  // false: the widget's own colour
    Color color;
    bool bold = false;
    bool italic = false;
    float size = 0.0f;  // 0: the widget's own font size (canvas units)
    bool operator==(const TextRun&) const = default;
};

inline TextRun PlainRun(std::string text) {
    TextRun run;
    run.text = std::move(text);
    return run;
}

// Splits rich-text markup into runs. Understood tags (names in any case):
//   <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name>, <color="…">  …  </color>
//   <b> … </b>, <i> … </i>, <size=N> … </size>, <noparse> … </noparse>
// Tags nest; a tag left open runs to the end; a closing tag with nothing open is dropped.
// Anything else that starts with "<" (an unknown or malformed tag, "<3") is plain text.
// Runs never contain markup and adjacent runs of one style are merged; empty input gives no
// runs.
std::vector<TextRun> ParseRichText(std::string_view markup);

// The text a reader sees: the runs' texts joined.
std::string StripRichText(std::string_view markup);

// Makes untrusted text (a player's name, a typed message) show literally inside markup:
// every "<" is wrapped so that no tag in it can take effect.
std::string EscapeRichText(std::string_view plain);

// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "green", "white", "grey", …);
// `out` is left alone and false returned for anything else.
bool ParseMarkupColor(std::string_view text, Color& out);

}  // namespace tess
