/*
 * Copies the hub's finished ammunition and ping strings to their labels without formatting them;
 * while there is no hub the labels keep their last text, and LateUpdate looks the hub up each time
 * instead of storing it.
 */
#include "camera_input_hud/hud_read_outs.h"

#include <string>

#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/ui/text.h"

namespace tess {

void HudReadOuts::VisitFields(FieldVisitor& v) {
    v.Field("ARAmmoText", ARAmmoText);
    v.Field("ShotgunAmmoText", ShotgunAmmoText);
    v.Field("RocketAmmoText", RocketAmmoText);
    v.Field("PingText", PingText);
}

void HudReadOuts::LateUpdate() {
    const GameManager* hub = GameManager::Instance(Context());
    if (!hub) return;
    ShowText(ARAmmoText, hub->ARAmmoText);
    ShowText(ShotgunAmmoText, hub->ShotgunAmmoText);
    ShowText(RocketAmmoText, hub->RocketAmmoText);
    ShowText(PingText, hub->PingText);
}

}  // namespace tess
