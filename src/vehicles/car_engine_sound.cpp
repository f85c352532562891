/*
 * Turns the drive model's sound state into audible sources. Start reads the clip names once and
 * adds three sources to the car, then LateUpdate compares that state with the sources each frame.
 * The loop follows two on/off conditions, while the one-shot clips follow a play counter checked
 * against the last value seen. Without a CarControlCS no source is made and LateUpdate does
 * nothing.
 */
#include "vehicles/car_engine_sound.h"

#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "vehicles/car_control_cs.h"
#include "vehicles/vehicle_manager.h"

namespace tess {

namespace {

// Until every car has a recorded engine, the placeholder hum stands in for a missing clip.
constexpr const char* kFallbackEngine = "EngineHum";
constexpr float kEngineVolume = 0.7f;
constexpr float kHeardWithin = 4.0f;
constexpr float kHeardUpTo = 120.0f;

}  // namespace

void CarEngineSound::Start() {
    vehicle_ = GetComponent<VehicleManager>();
    car_ = GetComponent<CarControlCS>();
    const CarControlCS* car = car_.Get();
    if (!car) return;
    const CarEngineAudio& sounds = car->carEngineAudio;
    std::string engine = sounds.EngineSound.Clip;
    const AudioService* audio = Context().Service<AudioService>();
    // The fallback needs the audio service to look the name up; without the service the recorded
    // name is kept.
    if (audio && !audio->Clips().Find(engine)) engine = kFallbackEngine;
    loop_ = &AddSource(engine, true);
    startUp_.source = &AddSource(sounds.StartUp.Clip, false);
    shutOff_.source = &AddSource(sounds.ShutoffSound.Clip, false);
    // Plays made before this started are not replayed.
    startUp_.heard = sounds.StartUp.plays;
    shutOff_.heard = sounds.ShutoffSound.plays;
}

AudioSource& CarEngineSound::AddSource(const std::string& clip, bool loop) {
    AudioSource& source = Object().AddComponent<AudioSource>();
    source.clip = clip;
    source.loop = loop;
    source.spatialBlend = 1.0f;
    source.minDistance = kHeardWithin;
    source.maxDistance = kHeardUpTo;
    source.SetVolume(kEngineVolume);
    return source;
}

void CarEngineSound::LateUpdate() {
    const CarControlCS* car = car_.Get();
    if (!car) return;
    const VehicleManager* vehicle = vehicle_.Get();
    const GameObject* engineObject = vehicle ? vehicle->EngineAudio.Get() : nullptr;
    // A missing vehicle or engine object counts as running, so only an engine object that exists
    // and is inactive silences the loop.
    const bool running = !engineObject || engineObject->ActiveInHierarchy();
    const CarEngineAudio& sounds = car->carEngineAudio;
    FollowLoop(sounds.EngineSound, running);
    FollowClip(sounds.StartUp, startUp_);
    FollowClip(sounds.ShutoffSound, shutOff_);
}

void CarEngineSound::FollowLoop(const SoundSource& engine, bool running) {
    AudioSource* loop = loop_.Get();
    if (!loop) return;
    if (!engine.enabled || !running) {
        if (loop->IsPlaying()) loop->Stop();
        return;
    }
    // The pitch is set before Play, so the loop never starts at a stale pitch.
    loop->SetPitch(engine.pitch);
    if (!loop->IsPlaying()) loop->Play();
}

void CarEngineSound::FollowClip(const SoundSource& sound, Clip& clip) {
    AudioSource* source = clip.source.Get();
    if (!source) return;
    // Several plays between two frames give one start: heard 3 and plays 5 calls Play once and
    // leaves heard at 5. The counter catches up even when the sound has already stopped, so such a
    // play is dropped instead of sounding late.
    const bool asked = sound.plays != clip.heard;
    clip.heard = sound.plays;
    // The drive model stops the start-up when the engine is shut off.
    if (!sound.isPlaying) {
        if (source->IsPlaying()) source->Stop();
        return;
    }
    // A clip the library lacks stays silent: Play does nothing without one.
    if (asked && !source->IsPlaying()) source->Play();
}

}  // namespace tess
