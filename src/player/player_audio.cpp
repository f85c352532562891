/*
 * Plays a character's sounds as one-shots on a single audio source, at once or through a routine
 * that waits first.
 */
#include "player/player_audio.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"

namespace tess {

void PlayerAudio::VisitFields(FieldVisitor& v) {
    v.Field("HurtType", HurtType);
}

AudioSource& PlayerAudio::Voice() {
    // A source already on the object keeps its own settings; the distances below apply only to one
    // made here.
    if (AudioSource* source = GetComponent<AudioSource>()) return *source;
    AudioSource& source = Object().AddComponent<AudioSource>();
    source.spatialBlend = 1.0f;
    source.minDistance = 2.0f;
    source.maxDistance = 60.0f;
    return source;
}

void PlayerAudio::PlaySound(std::string_view Which, bool IsMale) {
    AudioSource& source = Voice();
    const std::string take = std::string(Which) + (IsMale ? "Male" : "Female");
    // "Land" tries "LandMale" first, then plain "Land" when that fails to play.
    if (!source.PlayOneShot(take)) source.PlayOneShot(std::string(Which));
}

void PlayerAudio::PlayEffect(std::string_view clip, float Delay) {
    // A zero, negative, NaN or infinite delay plays immediately.
    if (Delay > 0.0f && IsFinite(Delay)) {
        // The routine outlives this call, so it owns a copy of the name.
        StartRoutine(EffectLater(std::string(clip), Delay));
        return;
    }
    Voice().PlayOneShot(std::string(clip));
}

Routine PlayerAudio::EffectLater(std::string clip, float delay) {
    co_await WaitSeconds{delay};
    Voice().PlayOneShot(clip);
}

}  // namespace tess
