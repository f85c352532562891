/*
 * Drives the audio service mostly without a sound device: the fixture asks for AudioOutput::Null,
 * and the tests pull interleaved stereo frames by hand with MixNow, then boil them down to a frame
 * count and a peak per channel. Clips hold one constant level, so a peak reads as the gain applied
 * and a frame count as the time played. Mixing moves the playing sources on, so the order of calls
 * inside a test matters. Two tests let context.Tick do the mixing instead, one through a capture
 * and one through a device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/audio_components.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"

namespace tess {
namespace {

// A clip of `seconds` of constant level, so every mixed frame shows the gain directly.
AudioClipPtr Constant(float level, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "Constant";
    // The cast drops any fraction of a sample, so a clip is never longer than asked for.
    clip->samples.assign(static_cast<std::size_t>(seconds * clip->sampleRate), level);
    return clip;
}

// Frames (stereo pairs) with any sound, and the peak of each channel.
struct Heard {
    int frames = 0;
    float left = 0.0f;
    float right = 0.0f;
};

// A frame counts once if either channel is non-zero, and peaks use absolute values: {0.5, 0, 0, 0,
// -0.25, 0.1} gives 2 frames, left 0.5 and right 0.1. The i + 1 bound skips an unpaired last
// sample and lets an empty buffer come back as all zeros.
Heard Measure(const std::vector<float>& stereo) {
    Heard h;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        if (stereo[i] != 0.0f || stereo[i + 1] != 0.0f) ++h.frames;
        h.left = std::max(h.left, std::abs(stereo[i]));
        h.right = std::max(h.right, std::abs(stereo[i + 1]));
    }
    return h;
}

class AudioMixTest : public ::testing::Test {
protected:
    AudioMixTest() {
        RegisterAudioComponents(context.Registry());
        // The service must be in the context before AudioOf on the next line can find it.
        AddAudioService(context, AudioOutput::Null);
        audio = AudioOf(context);
    }
    // The source sits on a new object in the context, so the reference is good only until that
    // object is destroyed.
    AudioSource& MakeSource(AudioClipPtr clip) {
        AudioSource& source = context.CreateObject("Source").AddComponent<AudioSource>();
        source.SetClip(std::move(clip));
        return source;
    }
    static constexpr int kSecond = AudioService::kSampleRate;
    EngineContext context;
    AudioService* audio = nullptr;
};

TEST_F(AudioMixTest, StoppedAndHiddenSourcesAreSilent) {
    AudioSource& source = MakeSource(Constant(0.5f, 1.0));
    EXPECT_EQ(Measure(audio->MixNow(1000)).frames, 0);  // never played
    source.Play();
    EXPECT_EQ(Measure(audio->MixNow(1000)).frames, 1000);
    source.Stop();
    EXPECT_EQ(Measure(audio->MixNow(1000)).frames, 0);
    // Started again first, so that the silence below comes from the inactive object and not from
    // the Stop above.
    source.Play();
    source.Object().SetActive(false);
    EXPECT_EQ(Measure(audio->MixNow(1000)).frames, 0);
    source.Object().SetActive(true);
    // Played once more after the object is active again, which leaves mute as the only reason for
    // silence.
    source.Play();
    source.mute = true;
    EXPECT_EQ(Measure(audio->MixNow(1000)).frames, 0);
}

TEST_F(AudioMixTest, PitchChangesHowLongAClipLasts) {
    struct Case {
        float pitch;
        int frames;  // of a 1 s clip
    };
    // The expected length is the clip length divided by the pitch: 1 s at pitch 2 lasts half a
    // second, at 0.5 two seconds.
    const Case cases[] = {{1.0f, kSecond}, {2.0f, kSecond / 2}, {0.5f, kSecond * 2}};
    for (const Case& c : cases) {
        AudioSource& source = MakeSource(Constant(0.5f, 1.0));
        source.SetPitch(c.pitch);
        source.Play();
        // Three seconds outlast the slowest case, which takes two, so the source has to reach its
        // end and IsPlaying must turn false.
        const Heard heard = Measure(audio->MixNow(3 * kSecond));
        EXPECT_NEAR(heard.frames, c.frames, 2) << "pitch " << c.pitch;
        EXPECT_FALSE(source.IsPlaying());
        context.DestroyImmediate(source.Object());
    }
}

TEST_F(AudioMixTest, LoopingKeepsPlayingAndOneShotsLayerOnTop) {
    AudioSource& source = MakeSource(Constant(0.25f, 0.1));
    source.loop = true;
    source.Play();
    // The clip lasts 0.1 s, so filling a whole second takes ten passes, and a single silent frame
    // at a seam would fail the count.
    EXPECT_EQ(Measure(audio->MixNow(kSecond)).frames, kSecond);
    EXPECT_TRUE(source.IsPlaying());
    source.PlayOneShot(Constant(0.25f, 0.01));
    const Heard both = Measure(audio->MixNow(100));
    EXPECT_NEAR(both.left, 0.5f, 1e-5f);  // the loop and the shot add up
    // Clearing loop lets the current pass run out; the second mixed next is far longer than what
    // is left of it.
    source.loop = false;
    audio->MixNow(kSecond);
    EXPECT_FALSE(source.IsPlaying());
    // Stop also ends the one-shots.
    source.PlayOneShot(Constant(0.25f, 1.0));
    source.Stop();
    EXPECT_EQ(Measure(audio->MixNow(100)).frames, 0);
}

TEST_F(AudioMixTest, VolumesMultiplyAndRefuseBadNumbers) {
    AudioSource& source = MakeSource(Constant(0.5f, 1.0));
    // Looping keeps the clip from running out while the cases below are mixed.
    source.loop = true;
    source.Play();
    struct Case {
        float sourceVolume;
        float master;
        float peak;
    };
    // The peak is the clip level times both volumes: 0.5 x 0.5 x 0.5 gives 0.125. The rows run in
    // order on one source and depend on each other: the NAN row expects 0.5 because the row before
    // it left both volumes at 1, its 2.0 having been cut down.
    const Case cases[] = {
        {1.0f, 1.0f, 0.5f},   {0.5f, 1.0f, 0.25f},
        {0.5f, 0.5f, 0.125f}, {2.0f, 1.0f, 0.5f},  // volumes stay within 0..1
        {NAN, NAN, 0.5f},                          // refused: the previous values stay
        {1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        source.SetVolume(c.sourceVolume);
        audio->SetMasterVolume(c.master);
        EXPECT_NEAR(Measure(audio->MixNow(100)).left, c.peak, 1e-5f)
            << c.sourceVolume << " x " << c.master;
    }
}

TEST_F(AudioMixTest, SpatialSourcesPanAndFadeFromTheListener) {
    GameObject& ear = context.CreateObject("Camera");
    ear.AddComponent<AudioListener>();
    AudioSource& source = MakeSource(Constant(0.5f, 1.0));
    source.loop = true;
    source.spatialBlend = 1.0f;
    source.minDistance = 1.0f;
    source.maxDistance = 50.0f;
    source.Play();
    source.GetTransform().SetPosition({5, 0, 0});  // to the listener's right
    const Heard right = Measure(audio->MixNow(100));
    EXPECT_GT(right.right, right.left * 10.0f);
    source.GetTransform().SetPosition({0, 0, 2});  // ahead: even, and fainter further away
    const Heard near = Measure(audio->MixNow(100));
    EXPECT_NEAR(near.left, near.right, 1e-5f);
    source.GetTransform().SetPosition({0, 0, 8});
    // Going from 2 to 8 units is four times the distance and gives a quarter of the level, so the
    // gain falls as one over distance beyond minDistance.
    EXPECT_NEAR(Measure(audio->MixNow(100)).left, near.left / 4.0f, 1e-4f);
    source.GetTransform().SetPosition({0, 0, 60});
    // At 60 units the source is past maxDistance, where it must be fully silent and not just
    // faint.
    EXPECT_EQ(Measure(audio->MixNow(100)).frames, 0);
    // Turning the listener round swaps the sides.
    source.GetTransform().SetPosition({5, 0, 0});
    ear.GetTransform().SetRotation(Quaternion::Euler(0, 180, 0));
    const Heard turned = Measure(audio->MixNow(100));
    EXPECT_GT(turned.left, turned.right * 10.0f);
}

TEST_F(AudioMixTest, FramesFollowRealTimeEvenWhilePaused) {
    // Capture has to start before the Tick, or the frames it mixes could not be collected
    // afterwards.
    audio->StartCapture();
    AudioSource& source = MakeSource(Constant(0.5f, 10.0));
    source.Play();
    // Scaled time stands still from here, yet a 0.25 s tick must still mix a quarter of a second
    // of frames and move the clip on by as much.
    context.Time().SetTimeScale(0.0f);
    context.Tick(0.25f);
    const std::vector<float> mixed = audio->TakeCaptured();
    EXPECT_NEAR(static_cast<double>(mixed.size()) / 2, 0.25 * kSecond, 2.0);
    EXPECT_GT(source.Time(), 0.24);
}

TEST_F(AudioMixTest, NamedClipsComeFromTheLibrary) {
    AudioSource& source = context.CreateObject("Steps").AddComponent<AudioSource>();
    source.clip = "Footstep";
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_TRUE(source.PlayOneShot("Gunshot"));
    EXPECT_FALSE(source.PlayOneShot("NoSuchSound"));
    source.Stop();
    // With no clip object set, the Play below depends on the name alone, and an unknown name
    // leaves the source stopped.
    source.SetClip(nullptr);
    source.clip = "NoSuchSound";
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioDevice, OpensTheDummyDriverOrFallsBackToSilence) {
    // With SDL's dummy driver a device opens and takes queued sound; on a machine without
    // any driver the service still runs silently.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // SDL reads the driver name when audio is opened, so the variable is set before the service is
    // added; the 0 passed to setenv keeps a value that is already there.
    EngineContext context;
    AddAudioService(context, AudioOutput::Device);
    AudioService& audio = *AudioOf(context);
    AudioSource& source = context.CreateObject("S").AddComponent<AudioSource>();
    source.SetClip(MakeClickClip());
    source.Play();
    // Ten ticks make about 0.17 s, enough for the click to finish whether or not a device opened.
    for (int i = 0; i < 10; ++i) context.Tick(1.0f / 60.0f);
    EXPECT_FALSE(source.IsPlaying());
    // Skipping comes last because only the device name needs a device; the playback check above
    // has already run.
    if (!audio.HasDevice()) GTEST_SKIP() << "no SDL audio driver available";
    EXPECT_EQ(audio.DeviceName(), "dummy");
}

}  // namespace
}  // namespace tess
