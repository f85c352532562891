#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class ItemBtn;

// The fixed inventory: four slot buttons, pressed by touch or by the keys 0 to 3.
class Inventory final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override { v.Field("TheBtns", TheBtns); }
    void Awake() override;
    void Update() override;

    void PressBtn(int Which);
    void ResetAll();
    ItemBtn* Button(int Which) const;

    std::vector<Ref<ItemBtn>> TheBtns;
};

}  // namespace tess
