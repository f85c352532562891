/*
 * Fills one text label and, on waking, schedules its own object's destruction, so whoever creates
 * it need not remove it.
 */
#include "camera_input_hud/hud_info.h"

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"

namespace tess {

void Info::VisitFields(FieldVisitor& v) {
    v.Field("InfoText", InfoText);
}

void Info::Awake() {
    Context().Destroy(Object(), kLife);
}

void Info::UpdateText(const std::string& text) {
    if (Text* label = InfoText.Get()) label->SetText(text);
}

}  // namespace tess
