/*
 * Turns playing sources into one block of interleaved stereo floats. Mix clears the block, then
 * MixSource adds a source's main clip and its one-shots through MixVoice, using the left and right
 * gains that StereoGains derives from volume, distance and direction. Playback positions live in
 * the source, not in the mixer, so mixing is also what moves a sound on and ends it.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"

namespace tess {

namespace {

// Adds one voice (clip at a position, stepping `step` clip samples per output frame) with
// the given gains; returns the new position, or a negative number once a non-looping voice
// has run out.
double MixVoice(const AudioClip& clip, double position, double step, bool loop, Vector2 gains,
                int frames, std::vector<float>& out) {
    const std::vector<float>& s = clip.samples;
    const double length = static_cast<double>(s.size());
    for (int f = 0; f < frames; ++f) {
        if (position >= length) {
            if (!loop) return -1.0;
            // Keeps the part past the end, so a loop does not drift: with 100 samples, position
            // 101.5 goes on at 1.5.
            position = std::fmod(position, length);
        }
        // Linear interpolation between neighbouring samples; a loop blends into its start.
        const auto i = static_cast<std::size_t>(position);
        const double frac = position - static_cast<double>(i);
        // Without looping the last sample is its own neighbour, so the read stays inside the clip.
        const std::size_t next = i + 1 < s.size() ? i + 1 : (loop ? 0 : i);
        const float v = static_cast<float>(s[i] + (s[next] - s[i]) * frac);
        out[2 * f] += v * gains.x;
        out[2 * f + 1] += v * gains.y;
        position += step;
    }
    // The last step of the block can cross the end; saying so now stops the source from counting
    // as playing until the next mix.
    if (!loop && position >= length) return -1.0;
    return position;
}

}  // namespace

Vector2 AudioMixer::StereoGains(const AudioSource& source, const Vector3& position,
                                const MixListener& listener) {
    const float base = Clamp01(listener.masterVolume) * source.Volume();
    const float blend = Clamp01(IsFinite(source.spatialBlend) ? source.spatialBlend : 0.0f);
    if (blend <= 0.0f) return {base, base};
    const Vector3 offset = position - listener.position;
    const float distance = offset.Magnitude();
    // Forces 0 < minD <= maxD, so the division below has a positive divisor. With a minimum of 1,
    // a source 4 away fades to 0.25.
    const float minD = std::max(source.minDistance, 1e-3f);
    const float maxD = std::max(source.maxDistance, minD);
    // Inverse-distance fade past the minimum distance, silent beyond the maximum.
    float fade = distance <= minD ? 1.0f : minD / distance;
    if (distance > maxD) fade = 0.0f;
    // Equal-power pan from the side the source is on.
    const float side = distance > 1e-4f
                           ? Clamp(Vector3::Dot(offset / distance, listener.right), -1.0f, 1.0f)
                           : 0.0f;
    // Maps side -1..1 to 0..90 degrees. Straight ahead is 45 degrees, where cosine and sine are
    // both about 0.707, and sqrt(2) lifts each ear back to 1, the unpanned level.
    const float angle = (side + 1.0f) * 0.25f * kPi;
    const float left3d = fade * std::cos(angle) * std::sqrt(2.0f);
    const float right3d = fade * std::sin(angle) * std::sqrt(2.0f);
    const float left = (1.0f - blend) + blend * left3d;
    const float right = (1.0f - blend) + blend * right3d;
    return {base * left, base * right};
}

void AudioMixer::Mix(const std::vector<AudioSource*>& sources, const MixListener& listener,
                     int frames, std::vector<float>& out) const {
    frames = std::max(frames, 0);
    out.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (AudioSource* source : sources) MixSource(*source, listener, frames, out);
}

void AudioMixer::MixSource(AudioSource& source, const MixListener& listener, int frames,
                           std::vector<float>& out) const {
    // A muted source gets zero gains but is still mixed, so it keeps its place and ends on time.
    const Vector2 gains =
        source.mute ? Vector2{} : StereoGains(source, source.GetTransform().Position(), listener);
    if (source.playing_ && source.clip_ && !source.clip_->samples.empty()) {
        // Clip samples per output frame: a 22050 Hz clip at pitch 1 steps by 0.5 into 44100 Hz
        // output.
        const double step =
            static_cast<double>(source.Pitch()) * source.clip_->sampleRate / outputRate_;
        const double next =
            MixVoice(*source.clip_, source.position_, step, source.loop, gains, frames, out);
        source.playing_ = next >= 0.0;
        source.position_ = source.playing_ ? next : 0.0;
    }
    for (AudioSource::Voice& voice : source.oneShots_) {
        const double step =
            static_cast<double>(source.Pitch()) * voice.clip->sampleRate / outputRate_;
        voice.position =
            MixVoice(*voice.clip, voice.position, step, false, gains * voice.volume, frames, out);
    }
    // Finished one-shots are removed after the loop, because erasing inside it would invalidate
    // the iteration.
    std::erase_if(source.oneShots_, [](const AudioSource::Voice& v) { return v.position < 0.0; });
}

MixListener ListenerFrom(const AudioListener* ear, float masterVolume) {
    MixListener listener;
    listener.masterVolume = masterVolume;
    if (ear) {
        listener.position = ear->GetTransform().Position();
        listener.right = ear->GetTransform().Right();
    }
    return listener;
}

}  // namespace tess
