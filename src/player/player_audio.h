#pragma once

#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"

namespace tess {

class AudioSource;

// The character's voice and effect sounds.
class PlayerAudio final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;

    // "Jump": the male or female jump voice; "Land": the landing sound. A voice has a male
    // and a female take ("JumpMale", "JumpFemale"); other sounds have one clip.
    void PlaySound(std::string_view Which, bool IsMale);
    // The named clip, `Delay` seconds from now.
    void PlayEffect(std::string_view clip, float Delay);

    std::string HurtType;

private:
    // The character's own source, heard from where it stands; made on first use.
    AudioSource& Voice();
    Routine EffectLater(std::string clip, float delay);
};

}  // namespace tess
