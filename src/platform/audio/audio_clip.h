#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// A mono sound in memory: float samples in -1..1.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;

    double Length() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Placeholder sounds made in code until recorded ones exist. Deterministic: the same seed
// gives the same samples.
AudioClipPtr MakeFootstepClip(std::uint32_t seed = 1, int sampleRate = 44100);
// One second of a low engine tone that loops without a click; the source's pitch follows
// the engine speed.
AudioClipPtr MakeEngineHumClip(int sampleRate = 44100);
AudioClipPtr MakeGunshotClip(std::uint32_t seed = 1, int sampleRate = 44100);
AudioClipPtr MakeClickClip(int sampleRate = 44100);
// A short voiced "hup" (a jump or an effort): a buzz at `pitchHz` through two vowel formants,
// gliding down.
AudioClipPtr MakeVoiceClip(std::string name, double pitchHz, int sampleRate = 44100);

// A heavier footstep, for landings.
AudioClipPtr MakeLandClip(int sampleRate = 44100);

// Clips by name. Knows the placeholders "Footstep", "EngineHum", "Gunshot", "Click", the
// voices "JumpMale" and "JumpFemale", and "Land"; each is made the first time it is found,
// so a run pays only for the sounds it plays. A clip added under one of these names
// replaces it. Used from the game thread only.
class AudioClipLibrary {
public:
    AudioClipLibrary();
    void Add(AudioClipPtr clip);
    AudioClipPtr Find(std::string_view name) const;

private:
    using Maker = std::function<AudioClipPtr()>;
    // Made clips, and the makers of those not asked for yet: finding one fills the cache.
    mutable std::map<std::string, AudioClipPtr, std::less<>> clips_;
    mutable std::map<std::string, Maker, std::less<>> makers_;
};

}  // namespace tess
