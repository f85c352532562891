#include "player/player_audio.h"

namespace tess {

void PlayerAudio::VisitFields(FieldVisitor& v) {
    v.Field("HurtType", HurtType);
}

// The sources and clips play here once audio exists.
void PlayerAudio::PlaySound(std::string_view /*Which*/, bool /*IsMale*/) {}

void PlayerAudio::PlayEffect(std::string_view /*clip*/, float /*Delay*/) {}

}  // namespace tess
