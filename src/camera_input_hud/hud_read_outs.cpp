/*
 * Copies four ready-made strings from the hub to their labels; the wording and formatting are
 * settled by whoever fills the hub's fields.
 */
#include "camera_input_hud/hud_read_outs.h"

#include <string>

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/ui/text.h"

namespace tess {

namespace {

void Show(const Ref<Text>& label, const std::string& value) {
    // Text that already matches is not set again, so an unchanged read-out costs only a
    // comparison.
    if (Text* text = label.Get(); text && text->GetText() != value) text->SetText(value);
}

}  // namespace

void HudReadOuts::VisitFields(FieldVisitor& v) {
    v.Field("ARAmmoText", ARAmmoText);
    v.Field("ShotgunAmmoText", ShotgunAmmoText);
    v.Field("RocketAmmoText", RocketAmmoText);
    v.Field("PingText", PingText);
}

void HudReadOuts::LateUpdate() {
    const GameManager* hub = GameManager::Instance(Context());
    if (!hub) return;
    Show(ARAmmoText, hub->ARAmmoText);
    Show(ShotgunAmmoText, hub->ShotgunAmmoText);
    Show(RocketAmmoText, hub->RocketAmmoText);
    Show(PingText, hub->PingText);
}

}  // namespace tess
