/*
 * Finds sounds by name in a list and plays them on this object's AudioSource. A name that matches
 * no entry changes nothing.
 */
#include "front_end/notification_sound.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"

namespace tess {

void NotificationSound::Sounds::VisitFields(FieldVisitor& v) {
    v.Field("TheName", TheName);
    v.Field("TheSound", TheSound);
}

void NotificationSound::VisitFields(FieldVisitor& v) {
    v.Field("TheSounds", TheSounds);
}

void NotificationSound::PlaySound(std::string_view Which) {
    AudioSource* source = GetComponent<AudioSource>();
    for (const Sounds& entry : TheSounds) {
        if (entry.TheName != Which) continue;
        LastPlayed = entry.TheSound;
        // LastPlayed is already set here, so it names the matching clip even when the object has
        // no AudioSource.
        if (!source) continue;
        source->clip = entry.TheSound;
        source->Play();
    }
}

}  // namespace tess
