#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class Text;

// One line of the info feed; it removes itself a few seconds after it appears.
class Info final : public Behaviour {
public:
    static constexpr float kLife = 3.0f;

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;

    // The line's rich text (names in it must already be escaped).
    void UpdateText(const std::string& text);

    Ref<Text> InfoText;
};

}  // namespace tess
