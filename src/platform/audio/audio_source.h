#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/behaviour.h"
#include "platform/core/fields.h"

namespace tess {

// A sound emitter on an object. `clip` names a clip of the audio service's library (resolved
// when played); SetClip gives one directly. The audio service mixes every live source each
// frame, in real time, so a paused game (time scale 0) still sounds.
class AudioSource final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;
    // Live sources are known to the audio service, so mixing never searches the scenes.
    void OnEnable() override;
    void OnDisable() override;

    // Starts the clip from its beginning (restarts it when already playing). Does nothing
    // without a clip.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    bool IsPlaying() const { return playing_ || !oneShots_.empty(); }
    // Plays `clip` once over whatever is playing, at `volumeScale` of this source's volume.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    // By name, from the service's library; false when there is no such clip.
    bool PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);

    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& Clip() const { return clip_; }
    // Seconds into the playing clip.
    double Time() const;

    // Finite values only; volume is kept in 0..1 and pitch in 0.05..3.
    void SetVolume(float value);
    void SetPitch(float value);
    float Volume() const { return volume_; }
    float Pitch() const { return pitch_; }

    std::string clip;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    // 0: heard the same everywhere; 1: fades with distance and pans with direction.
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

private:
    friend class AudioMixer;
    struct Voice {
        AudioClipPtr clip;
        double position = 0.0;  // in clip samples
        float volume = 1.0f;
    };
    bool ResolveClip();

    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool playing_ = false;
    double position_ = 0.0;
    std::vector<Voice> oneShots_;
};

// Where sounds are heard from: the first live listener (usually on the gameplay camera).
class AudioListener final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tess
