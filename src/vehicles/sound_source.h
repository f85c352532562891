#pragma once

#include <string>

#include "platform/core/fields.h"

namespace tess {

// A vehicle sound as the drive models leave it for the audio layer: which clip, whether the
// source is enabled and playing, and its pitch. Nothing here makes a sound by itself.
struct SoundSource {
    std::string Clip;
    bool enabled = false;
    bool isPlaying = false;
    float pitch = 1.0f;
    int plays = 0;  // times Play was called, for one-shot clips

    void Play() {
        isPlaying = true;
        ++plays;
    }
    void Stop() { isPlaying = false; }
    void VisitFields(FieldVisitor& v) {
        v.Field("Clip", Clip);
        v.Field("enabled", enabled);
    }
};

}  // namespace tess
