#pragma once

#include <vector>

#include "platform/core/math.h"

namespace tess {

class AudioListener;
class AudioSource;

// Where and how loud the sources are heard.
struct MixListener {
    Vector3 position;
    Vector3 right{1, 0, 0};
    float masterVolume = 1.0f;
};

// Mixes sources into interleaved stereo floats and moves their playback on. Pure data
// work: no device, no clock; the audio service decides how many frames and where they go.
class AudioMixer {
public:
    explicit AudioMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 44100) {}

    int OutputRate() const { return outputRate_; }
    // Adds `frames` stereo frames of every source in `sources` into `out` (resized to
    // 2 * frames, zeroed first), and advances each source by that much.
    void Mix(const std::vector<AudioSource*>& sources, const MixListener& listener, int frames,
             std::vector<float>& out) const;

    // Distance gain and left/right gains of a source at `position` for the listener.
    static Vector2 StereoGains(const AudioSource& source, const Vector3& position,
                               const MixListener& listener);

private:
    void MixSource(AudioSource& source, const MixListener& listener, int frames,
                   std::vector<float>& out) const;

    int outputRate_;
};

// Where `ear` hears from (the origin facing +z without one).
MixListener ListenerFrom(const AudioListener* ear, float masterVolume);

}  // namespace tess
