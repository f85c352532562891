/*
 * Simulates short-lived particles on the CPU and answers how each should look at its age. Update
 * feeds the frame time to Simulate, which moves and retires live particles, then emits new ones if
 * the system is playing. Play, Stop and Emit steer the same particle list from outside, and Emit
 * works even while stopped.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/core/transform.h"

namespace tess {

namespace {

constexpr int kMaxEmitPerStep = 1000;

Color LerpColor(const Color& a, const Color& b, float t) {
    return {LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
            LerpUnclamped(a.a, b.a, t)};
}

// A particle without a positive lifetime counts as finished, which avoids dividing by zero.
float Life01(const Particle& p) {
    return p.lifetime > 0.0f ? Clamp01(p.age / p.lifetime) : 1.0f;
}

}  // namespace

void ParticleSystem::VisitFields(FieldVisitor& v) {
    v.Field("playOnAwake", playOnAwake);
    v.Field("loop", loop);
    v.Field("duration", duration);
    v.Field("emissionRate", emissionRate);
    v.Field("burstCount", burstCount);
    v.Field("maxParticles", maxParticles);
    v.Field("lifetime", lifetime);
    v.Field("lifetimeVariation", lifetimeVariation);
    v.Field("startSpeed", startSpeed);
    v.Field("spreadAngle", spreadAngle);
    v.Field("gravity", gravity);
    v.Field("drag", drag);
    v.Field("startSize", startSize);
    v.Field("endSize", endSize);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    Simulate(Context().Time().DeltaTime());
}

// Restarts the clock and the emission remainder but leaves live particles in place, so replaying
// adds the burst to them.
void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0.0f;
    emitDebt_ = 0.0f;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

float ParticleSystem::NextUnit() {
    // SplitMix64: small, fast and the same on every machine.
    std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result reaches 0 but stays below 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
}

Vector3 ParticleSystem::EmitDirection() {
    const float spread = Clamp(spreadAngle, 0.0f, 180.0f) * kDeg2Rad;
    // Drawing the cosine evenly, rather than the angle, spreads directions evenly over the cone's
    // cap instead of crowding them around the axis.
    const float cosTheta = 1.0f - NextUnit() * (1.0f - std::cos(spread));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = NextUnit() * 2.0f * kPi;
    const Vector3 local{std::cos(phi) * sinTheta, cosTheta, std::sin(phi) * sinTheta};
    return GetTransform().Rotation() * local;
}

void ParticleSystem::Emit(int count) {
    const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    // Requests beyond the free room or the per-step limit are dropped, not queued.
    const int n = std::clamp(count, 0, std::min(room, kMaxEmitPerStep));
    const Vector3 origin = GetTransform().Position();
    for (int i = 0; i < n; ++i) {
        Particle p;
        p.position = origin;
        p.velocity = EmitDirection() * startSpeed;
        const float vary = Clamp01(lifetimeVariation);
        // With lifetime 1 and variation 0.2 this falls between 0.8 and 1.2 seconds; the floor
        // keeps it positive.
        p.lifetime = std::max(0.01f, lifetime * (1.0f + (NextUnit() * 2.0f - 1.0f) * vary));
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negation so that NaN is rejected along with zero and negative steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    // Ageing comes before emission, so new particles start their first frame at age 0 and at the
    // origin.
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        // The floor stops strong drag or a long step from reversing the velocity.
        p.velocity *= std::max(0.0f, 1.0f - drag * dt);
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    time_ += dt;
    if (!loop && time_ >= duration) {
        playing_ = false;
        return;
    }
    // Carries fractions between steps: at rate 10 and 0.016 s each step adds 0.16, so the seventh
    // reaches 1.12, emits one and keeps 0.12.
    emitDebt_ += std::max(0.0f, emissionRate) * dt;
    const int whole = static_cast<int>(std::min(emitDebt_, static_cast<float>(kMaxEmitPerStep)));
    emitDebt_ -= static_cast<float>(whole);
    Emit(whole);
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    return LerpColor(startColor, endColor, Life01(p));
}

float ParticleSystem::SizeAt(const Particle& p) const {
    return LerpUnclamped(startSize, endSize, Life01(p));
}

}  // namespace tess
