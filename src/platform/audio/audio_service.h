#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/engine_object.h"
#include "platform/core/engine_service.h"

namespace tess {

class AudioListener;
class AudioSource;
class EngineContext;

// How the mixed sound leaves the game.
enum class AudioOutput {
    Device,  // the SDL audio device (SDL_AUDIODRIVER picks the driver); silent when none opens
    Null,    // no device: sources still play and finish, the sound goes nowhere
};

// Mixes every live AudioSource once per frame, at the end of the frame, for the real time
// that passed, and queues the sound on the device from the game's own thread (no audio
// callback). Tests capture what was mixed and read it back.
class AudioService final : public EngineService {
public:
    static constexpr int kSampleRate = 44100;

    AudioService(EngineContext& context, AudioOutput output);
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    void EndOfFrame() override;

    // True when a device is open and takes the sound.
    bool HasDevice() const { return device_ != 0; }
    const std::string& DeviceName() const { return deviceName_; }

    // Applies to every source; kept in 0..1, non-finite values refused.
    void SetMasterVolume(float volume);
    float MasterVolume() const { return masterVolume_; }

    // Called by sources as they go live and stop being live.
    void AddSource(AudioSource& source);
    void RemoveSource(const AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(const AudioListener& listener);

    AudioClipLibrary& Clips() { return clips_; }
    const AudioClipLibrary& Clips() const { return clips_; }

    // Mixes `frames` stereo frames now (advancing the sources) and returns them interleaved;
    // captured too while capturing.
    std::vector<float> MixNow(int frames);
    // Keeps everything mixed from now on (frames at kSampleRate, stereo interleaved) until
    // taken; for tests.
    void StartCapture() { capturing_ = true; }
    std::vector<float> TakeCaptured();

private:
    void OpenDevice();
    std::vector<AudioSource*> PlayingSources();
    const AudioListener* FirstListener();
    void Deliver(const std::vector<float>& samples);

    EngineContext& context_;
    AudioMixer mixer_{kSampleRate};
    AudioClipLibrary clips_;
    std::uint32_t device_ = 0;
    std::string deviceName_;
    float masterVolume_ = 1.0f;
    double pendingFrames_ = 0.0;
    bool capturing_ = false;
    std::vector<float> captured_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
};

// The context's audio service, or nullptr.
AudioService* AudioOf(const EngineContext& context);

}  // namespace tess
