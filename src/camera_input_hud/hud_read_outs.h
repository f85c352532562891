#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class Text;

// Puts the hub's read-outs on the HUD's labels each frame, after the hub has updated them:
// the ammunition reserves and the ping.
class HudReadOuts final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void LateUpdate() override;

    Ref<Text> ARAmmoText;
    Ref<Text> ShotgunAmmoText;
    Ref<Text> RocketAmmoText;
    Ref<Text> PingText;
};

}  // namespace tess
