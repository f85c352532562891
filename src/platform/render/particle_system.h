#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

struct Particle {
    Vector3 position;  // world space
    Vector3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
};

// Billboard particles: simulated in Update (so headless runs see the same particles) and
// drawn by the renderer as camera-facing quads. Dust, splashes, smoke and sparks.
class ParticleSystem final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void Play();
    void Stop();  // stops emitting; live particles finish their life
    void Clear();
    // Emits now, however the system is set to emit over time.
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }

    const std::vector<Particle>& Particles() const { return particles_; }
    // Colour and size at a particle's age (start to end over its life).
    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

    // One step of `dt` seconds; Update calls it with the frame time.
    void Simulate(float dt);

    bool playOnAwake = true;
    bool loop = true;
    float duration = 1.0f;       // seconds of emission for a system that does not loop
    float emissionRate = 10.0f;  // particles per second
    int burstCount = 0;          // particles emitted at once when it starts playing
    int maxParticles = 200;
    float lifetime = 1.0f;
    float lifetimeVariation = 0.2f;  // fraction
    float startSpeed = 2.0f;
    float spreadAngle = 25.0f;  // degrees around the object's up axis
    float gravity = 0.0f;       // metres per second squared, pulling down
    float drag = 0.0f;          // fraction of speed lost per second
    float startSize = 0.3f;
    float endSize = 0.6f;
    Color startColor{1, 1, 1, 0.8f};
    Color endColor{1, 1, 1, 0.0f};

private:
    float NextUnit();
    Vector3 EmitDirection();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    std::uint64_t rng_ = 0x9E3779B97F4A7C15ull;  // own stream: effects never shift game randomness
};

}  // namespace tess
