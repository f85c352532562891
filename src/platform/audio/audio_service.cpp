/*
 * Drives the mixer once per frame and hands the result to SDL. Sources and listeners register
 * while enabled; EndOfFrame turns elapsed real time into a frame count, MixNow mixes the playing
 * sources as heard by the first usable listener, and Deliver queues the samples unless too much is
 * already waiting. Without a device just that last step is skipped, so sounds still advance and
 * finish.
 */
#include "platform/audio/audio_service.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine_context.h"

namespace tess {

namespace {

// Sound queued ahead of the device: enough to ride over a slow frame, little enough that a
// gunshot is heard with the muzzle flash.
constexpr double kMaxQueuedSeconds = 0.1;
// A long stall (a loading hitch) must not turn into seconds of catch-up mixing.
constexpr double kMaxFramesPerMix = AudioService::kSampleRate * 0.25;

}  // namespace

AudioService::AudioService(EngineContext& context, AudioOutput output) : context_(context) {
    // A failed open leaves device_ at 0, which the other methods take as "no device".
    if (output == AudioOutput::Device) OpenDevice();
}

AudioService::~AudioService() {
    // A nonzero device_ also means the audio subsystem is still held; OpenDevice releases it
    // itself when no device opens.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioService* AudioOf(const EngineContext& context) {
    return context.Service<AudioService>();
}

void AudioService::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        context_.GetLog().Info(std::string("Audio: no audio system (") + SDL_GetError() +
                               "); silent");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // queued from the game's thread
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts for the hardware and the mixer can
    // count on 44100 Hz stereo floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        context_.GetLog().Info(std::string("Audio: no device (") + SDL_GetError() + "); silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    deviceName_ = driver ? driver : "";
    // SDL opens a device paused; without this call the queue would not play.
    SDL_PauseAudioDevice(device_, 0);
    context_.GetLog().Info("Audio: " + deviceName_);
}

void AudioService::SetMasterVolume(float volume) {
    if (IsFinite(volume)) masterVolume_ = Clamp01(volume);
}

std::vector<float> AudioService::MixNow(int frames) {
    std::vector<float> out;
    mixer_.Mix(PlayingSources(), ListenerFrom(FirstListener(), masterVolume_), frames, out);
    if (capturing_) captured_.insert(captured_.end(), out.begin(), out.end());
    return out;
}

void AudioService::AddSource(AudioSource& source) {
    // A source listed twice would be mixed and advanced twice per frame, so it would play at
    // double speed.
    for (const Ref<AudioSource>& known : sources_) {
        if (known.Get() == &source) return;
    }
    sources_.emplace_back(&source);
}

void AudioService::RemoveSource(const AudioSource& source) {
    std::erase_if(sources_,
                  [&source](const Ref<AudioSource>& s) { return !s || s.Get() == &source; });
}

void AudioService::AddListener(AudioListener& listener) {
    for (const Ref<AudioListener>& known : listeners_) {
        if (known.Get() == &listener) return;
    }
    listeners_.emplace_back(&listener);
}

void AudioService::RemoveListener(const AudioListener& listener) {
    std::erase_if(listeners_,
                  [&listener](const Ref<AudioListener>& l) { return !l || l.Get() == &listener; });
}

// Registration order decides which listener wins. On nullptr, ListenerFrom falls back to its
// default position.
const AudioListener* AudioService::FirstListener() {
    std::erase_if(listeners_, [](const Ref<AudioListener>& l) { return !l; });
    for (const Ref<AudioListener>& ref : listeners_) {
        if (ref->IsActiveAndEnabled() && !ref->DestroyPending()) return ref.Get();
    }
    return nullptr;
}

std::vector<AudioSource*> AudioService::PlayingSources() {
    // Dead references go first, since the loop below uses each one without a check.
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
    std::vector<AudioSource*> out;
    for (const Ref<AudioSource>& ref : sources_) {
        AudioSource* source = ref.Get();
        if (source->IsActiveAndEnabled() && !source->DestroyPending() && source->IsPlaying())
            out.push_back(source);
    }
    return out;
}

std::vector<float> AudioService::TakeCaptured() {
    std::vector<float> out;
    out.swap(captured_);
    return out;
}

void AudioService::EndOfFrame() {
    // The fraction left after whole frames is carried over: at 144 updates a second 306.25 frames
    // are due, so 306 are mixed and 0.25 waits. Dropping it would make the sound lag behind real
    // time.
    pendingFrames_ += static_cast<double>(context_.Time().UnscaledDeltaTime()) * kSampleRate;
    // After a stall of 2 seconds, the 88200 frames due are cut to 11025.
    pendingFrames_ = std::min(pendingFrames_, kMaxFramesPerMix);
    const int frames = static_cast<int>(pendingFrames_);
    if (frames <= 0) return;
    pendingFrames_ -= frames;
    Deliver(MixNow(frames));
}

void AudioService::Deliver(const std::vector<float>& samples) {
    if (device_ == 0 || samples.empty()) return;
    // A stereo frame is 8 bytes, so 35280 queued bytes are 4410 frames, or 0.1 seconds.
    const double queued =
        static_cast<double>(SDL_GetQueuedAudioSize(device_)) / (sizeof(float) * 2 * kSampleRate);
    // Past the budget the device is behind (or paused by the system): drop this frame's
    // sound rather than let the delay grow.
    if (queued > kMaxQueuedSeconds) return;
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(float)));
}

}  // namespace tess
