/*
 * Synthesises short mono sounds from sine waves and filtered noise, and serves them by name. Each
 * maker sizes a clip, fills it sample by sample from the time in seconds, then scales it to its
 * own peak level; the landing sound instead reworks a finished footstep. The library starts with
 * makers only: the first lookup of a name runs its maker and moves the name to the finished clips.
 * A name is therefore in one of the two maps, not both.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

constexpr double kTau = 6.283185307179586;

// Small deterministic noise source (xorshift32), kept per clip.
class Noise {
public:
    // Xorshift turns a zero state into zero again, so seed 0 is swapped for a fixed non-zero
    // value.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The low 24 bits divided by 0x7FFFFF give about 0..2; subtracting 1 centres the noise on
        // zero.
        return static_cast<float>(state_ & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
    }

private:
    std::uint32_t state_;
};

std::shared_ptr<AudioClip> NewClip(std::string name, int rate, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = rate;
    clip->samples.resize(static_cast<std::size_t>(seconds * rate));
    return clip;
}

void Normalize(AudioClip& clip, float peak) {
    float m = 0.0f;
    for (float s : clip.samples) m = std::max(m, std::abs(s));
    // A silent or empty clip has no peak to divide by and stays as it is. Otherwise a peak of 0.4
    // with a target of 0.8 doubles every sample.
    if (m <= 0.0f) return;
    for (float& s : clip.samples) s *= peak / m;
}

}  // namespace

AudioClipPtr MakeFootstepClip(std::uint32_t seed, int sampleRate) {
    auto clip = NewClip("Footstep", sampleRate, 0.12);
    Noise noise(seed);
    float low = 0.0f;
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // A muffled scuff (low-passed noise) over a short thump.
        low += 0.18f * (noise.Next() - low);
        const double env = std::exp(-t * 45.0);
        const double thump = std::sin(kTau * 85.0 * t) * std::exp(-t * 60.0);
        clip->samples[i] = static_cast<float>(env * low * 1.6 + thump * 0.6);
    }
    Normalize(*clip, 0.8f);
    return clip;
}

AudioClipPtr MakeEngineHumClip(int sampleRate) {
    auto clip = NewClip("EngineHum", sampleRate, 1.0);
    // Whole cycles per second for every partial, so the loop point is seamless.
    const double partials[][2] = {{55, 1.0}, {110, 0.5}, {165, 0.3}, {220, 0.18}, {330, 0.08}};
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double s = 0.0;
        for (const auto& p : partials) s += p[1] * std::sin(kTau * p[0] * t);
        // A slow throb at 5 Hz, also whole cycles.
        s *= 0.85 + 0.15 * std::sin(kTau * 5.0 * t);
        clip->samples[i] = static_cast<float>(s);
    }
    Normalize(*clip, 0.6f);
    return clip;
}

AudioClipPtr MakeGunshotClip(std::uint32_t seed, int sampleRate) {
    auto clip = NewClip("Gunshot", sampleRate, 0.35);
    Noise noise(seed);
    float band = 0.0f;
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        band += 0.5f * (noise.Next() - band);
        const double crack = band * std::exp(-t * 30.0);
        // Because the falling term is multiplied by t again, the heard frequency is the
        // derivative, 60 - 80t: from 60 Hz down to 32 Hz at 0.35 s.
        const double boom = std::sin(kTau * (60.0 - 40.0 * t) * t) * std::exp(-t * 12.0);
        clip->samples[i] = static_cast<float>(crack + 0.8 * boom);
    }
    Normalize(*clip, 0.95f);
    return clip;
}

AudioClipPtr MakeClickClip(int sampleRate) {
    auto clip = NewClip("Click", sampleRate, 0.03);
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        clip->samples[i] = static_cast<float>(std::sin(kTau * 2000.0 * t) * std::exp(-t * 200.0));
    }
    Normalize(*clip, 0.5f);
    return clip;
}

AudioClipPtr MakeVoiceClip(std::string name, double pitchHz, int sampleRate) {
    auto clip = NewClip(std::move(name), sampleRate, 0.18);
    // Formants of an open vowel; the buzz's harmonics near them ring loudest.
    const double formants[][2] = {{700.0, 1.0}, {1200.0, 0.6}};
    double phase = 0.0;
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The phase is summed step by step because the pitch falls by a quarter over the clip.
        // Each harmonic uses a multiple of this one phase, so they all glide together.
        phase += kTau * pitchHz * (1.0 - 0.25 * t / 0.18) / sampleRate;
        double s = 0.0;
        for (int h = 1; h * pitchHz < 3000.0; ++h) {
            double gain = 0.0;
            for (const auto& f : formants) {
                // Gain falls off as a bell curve around each formant. At 125 Hz the sixth harmonic
                // is 750 Hz: d is 0.2 for the 700 Hz formant, giving about 0.96, and the 1200 Hz
                // one adds only about 0.02.
                const double d = (h * pitchHz - f[0]) / 250.0;
                gain += f[1] * std::exp(-d * d);
            }
            s += gain / h * std::sin(phase * h);
        }
        // The 15 ms linear rise starts the voice from silence, without a click.
        const double env = std::min(1.0, t / 0.015) * std::exp(-t * 14.0);
        clip->samples[i] = static_cast<float>(s * env);
    }
    Normalize(*clip, 0.7f);
    return clip;
}

AudioClipPtr MakeLandClip(int sampleRate) {
    // Makers return const clips, so the footstep is copied before it is changed. Its 0.8 peak
    // becomes 0.96.
    auto land = std::make_shared<AudioClip>(*MakeFootstepClip(7, sampleRate));
    land->name = "Land";
    for (float& sample : land->samples) sample = std::clamp(sample * 1.2f, -1.0f, 1.0f);
    return land;
}

AudioClipLibrary::AudioClipLibrary() {
    makers_["Footstep"] = [] { return MakeFootstepClip(); };
    makers_["EngineHum"] = [] { return MakeEngineHumClip(); };
    makers_["Gunshot"] = [] { return MakeGunshotClip(); };
    makers_["Click"] = [] { return MakeClickClip(); };
    makers_["JumpMale"] = [] { return MakeVoiceClip("JumpMale", 125.0); };
    makers_["JumpFemale"] = [] { return MakeVoiceClip("JumpFemale", 220.0); };
    makers_["Land"] = [] { return MakeLandClip(); };
}

void AudioClipLibrary::Add(AudioClipPtr clip) {
    if (!clip) return;
    // Dropping the maker keeps the placeholder from being built later over the added clip.
    makers_.erase(clip->name);
    clips_[clip->name] = std::move(clip);
}

AudioClipPtr AudioClipLibrary::Find(std::string_view name) const {
    if (const auto it = clips_.find(name); it != clips_.end()) return it->second;
    const auto maker = makers_.find(name);
    if (maker == makers_.end()) return nullptr;
    AudioClipPtr clip = maker->second();
    // The maker's key is still needed here, so the entry is erased only afterwards.
    clips_.emplace(maker->first, clip);
    makers_.erase(maker);
    return clip;
}

}  // namespace tess
