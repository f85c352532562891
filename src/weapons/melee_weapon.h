#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"

namespace tess {

// The blow of a melee item beside its Item (fists, bat, knife, baton): what one hit takes
// and how often the weapon may strike. The melee attacks read it for their blows.
class MeleeWeapon final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override {
        v.Field("Damage", Damage);
        v.Field("Firerate", Firerate);
        v.Field("DeathStyle", DeathStyle);
    }

    float Damage = 10.0f;
    float Firerate = 0.8f;
    std::string DeathStyle = "Ko'd";
};

}  // namespace tess
