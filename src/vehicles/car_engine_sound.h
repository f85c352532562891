#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"

namespace tess {

class AudioSource;
class CarControlCS;
class VehicleManager;
struct SoundSource;

// Makes a car's engine heard: the drive model only keeps its engine sounds as state (enabled,
// playing, pitch, plays), on the owner from the wheel rpm and elsewhere from the streamed
// speed. This plays that state through audio sources on the car, every member alike: the
// running loop while the engine sound is enabled and the engine object is active (it is not
// with an empty tank), at the drive model's pitch, and the start-up and shut-off clips when
// the drive model plays them (a play asked for while the clip still sounds is not restarted,
// so a starter cranking every frame on an empty tank is heard whole). VehicleManager adds it
// to cars.
class CarEngineSound final : public Behaviour {
public:
    void Start() override;
    void LateUpdate() override;

    const AudioSource* Loop() const { return loop_.Get(); }

private:
    struct Clip {
        Ref<AudioSource> source;
        int heard = 0;  // the drive model's plays already followed
    };
    AudioSource& AddSource(const std::string& clip, bool loop);
    void FollowLoop(const SoundSource& engine, bool running);
    static void FollowClip(const SoundSource& sound, Clip& clip);

    Ref<VehicleManager> vehicle_;
    Ref<CarControlCS> car_;
    Ref<AudioSource> loop_;
    Clip startUp_;
    Clip shutOff_;
};

}  // namespace tess
