#pragma once

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/ui/ui_behaviour.h"

namespace tess {

// Something drawn: a colour and whether it stops the pointer.
class Graphic : public UiBehaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    bool BlocksPointer() const override { return raycastTarget; }

    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

protected:
    // The colour after the tint of a Selectable on the same object (pressed, disabled, …).
    Color TintedColor() const;
};

}  // namespace tess
