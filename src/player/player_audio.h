#pragma once

#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"

namespace tess {

// The character's voice and effect sounds.
class PlayerAudio final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;

    // "Jump": the male or female jump voice; "Land": the landing sound.
    void PlaySound(std::string_view Which, bool IsMale);
    void PlayEffect(std::string_view clip, float Delay);

    std::string HurtType;
};

}  // namespace tess
