/*
 * Steps particle systems, ribbons and trails by hand with fixed times, so the expected counts
 * follow from simple arithmetic instead of a running clock. Particle tests set rates and limits,
 * play and simulate, then inspect the surviving particles. Ribbons are built from plain point
 * lists, and a trail samples its object's position at the times it is given.
 */
#include <gtest/gtest.h>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"

namespace tess {
namespace {

class EffectsTest : public ::testing::Test {
protected:
    ParticleSystem& System() {
        GameObject& object = context.CreateObject("Dust");
        ParticleSystem& p = object.AddComponent<ParticleSystem>();
        return p;
    }
    EngineContext context;
};

TEST_F(EffectsTest, ParticlesEmitAtTheirRateAndDieAtTheEndOfTheirLife) {
    ParticleSystem& p = System();
    p.emissionRate = 10;
    p.lifetime = 1;
    p.lifetimeVariation = 0;
    p.Play();
    // Each step is worth only 0.1 particle, so the fraction has to carry over between steps; 50
    // steps then give 0.5 s * 10 = 5 particles.
    for (int i = 0; i < 50; ++i) p.Simulate(0.01f);  // half a second
    EXPECT_EQ(p.Particles().size(), 5u);
    for (int i = 0; i < 100; ++i) p.Simulate(0.01f);
    EXPECT_NEAR(static_cast<float>(p.Particles().size()), 10.0f, 1.0f);  // steady state
    p.Stop();
    // Emission has stopped, and 1.01 s is just longer than the fixed life of 1 s, so the youngest
    // particle expires too.
    for (int i = 0; i < 101; ++i) p.Simulate(0.01f);
    EXPECT_TRUE(p.Particles().empty());
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(EffectsTest, ParticleCountIsCappedAndBadStepsAreIgnored) {
    ParticleSystem& p = System();
    p.maxParticles = 20;
    p.Emit(1000);
    EXPECT_EQ(p.Particles().size(), 20u);
    // One 0.1 s step at this rate asks for a hundred million particles; the cap must hold for
    // timed emission as well as for the direct call above.
    p.emissionRate = 1e9f;
    p.Play();
    p.Simulate(NAN);
    p.Simulate(-1);
    p.Simulate(0.1f);
    EXPECT_EQ(p.Particles().size(), 20u);
    for (const Particle& particle : p.Particles()) EXPECT_TRUE(particle.position.IsFinite());
}

TEST_F(EffectsTest, OneShotSystemStopsAfterItsDurationAndFades) {
    ParticleSystem& p = System();
    p.loop = false;
    p.duration = 0.2f;
    p.emissionRate = 100;
    p.Play();
    // 0.3 s passes the 0.2 s duration: the system no longer plays, yet particles already emitted
    // live on.
    for (int i = 0; i < 30; ++i) p.Simulate(0.01f);
    EXPECT_FALSE(p.IsPlaying());
    ASSERT_FALSE(p.Particles().empty());
    const Particle& oldest = p.Particles().front();
    EXPECT_LT(p.ColorAt(oldest).a, p.startColor.a);
    EXPECT_GT(p.SizeAt(oldest), p.startSize);
}

TEST(Ribbons, TwoTrianglesPerSegmentWithWidthAndColourAlongTheLine) {
    std::vector<RibbonVertex> out;
    const std::vector<Vector3> points{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};  // one repeat
    AppendRibbon(points, 0.2f, 0.0f, {1, 0, 0, 1}, {0, 0, 1, 0}, {1, 5, 0}, out);
    // The repeated point adds no segment, leaving two segments of two triangles, so 2 * 6 = 12
    // vertices. The first two vertices are the two sides of the line's start, one full width
    // apart.
    ASSERT_EQ(out.size(), 12u);  // two segments
    EXPECT_NEAR(Vector3::Distance(out[0].position, out[1].position), 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(out[0].color.r, 1.0f);
    EXPECT_FLOAT_EQ(out.back().color.a, 0.0f);
    std::vector<RibbonVertex> none;
    // Coinciding points give no direction to widen the line across, so nothing may be appended.
    AppendRibbon({{0, 0, 0}, {0, 0, 0}}, 1, 1, {}, {}, {0, 1, 0}, none);
    EXPECT_TRUE(none.empty());
}

TEST(Trails, ForgetPointsOlderThanTheirTime) {
    EngineContext context;
    GameObject& object = context.CreateObject("Tracer");
    TrailRenderer& trail = object.AddComponent<TrailRenderer>();
    // Falls between two multiples of the 0.1 s sampling step, so rounding cannot decide whether a
    // point is kept. At 0.9 the cutoff is 0.35, at 1.0 it is 0.45, which drops the point from 0.4.
    trail.time = 0.55f;
    for (int i = 0; i < 10; ++i) {
        object.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        trail.Sample(i * 0.1);
    }
    EXPECT_EQ(trail.Points().size(), 6u);  // 0.4 .. 0.9 are younger than 0.55 s at 0.9
    trail.Sample(1.0);                     // not moved: nothing added, the oldest forgotten
    EXPECT_EQ(trail.Points().size(), 5u);
}

}  // namespace
}  // namespace tess
