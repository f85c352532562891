#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameObject;

// Draws the digits of every damage number in flight (the pool's `HitShow`s) as labels that
// stand on the number's world point and take its fading colour; labels come from
// `LabelPref` as needed and are kept hidden when unused.
class DamageNumbers final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void LateUpdate() override;

    std::string LabelPref = "UI/DamageNumber";
    std::vector<Ref<GameObject>> Labels;

private:
    GameObject* Label(std::size_t index);
};

}  // namespace tess
