/*
 * Listens to what PlayerAudio really produces by mixing or capturing samples from an audio service
 * with a null output. Each test gets its own context, service and character. Loudness is judged by
 * peak level, so the checks do not depend on exact sample values.
 */
#include "player/player_audio.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_components.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"

namespace tess {
namespace {

// The largest absolute sample; an empty buffer counts as silence, 0.
float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

class PlayerAudioTest : public ::testing::Test {
protected:
    PlayerAudioTest() {
        AddAudioService(context, AudioOutput::Null);
        audio = AudioOf(context);
        voice = &context.CreateObject("Character").AddComponent<PlayerAudio>();
    }
    EngineContext context;
    AudioService* audio = nullptr;
    PlayerAudio* voice = nullptr;
};

TEST_F(PlayerAudioTest, JumpVoicesAndEffectsAreHeard) {
    const struct {
        const char* sound;
        bool male;
        bool heard;
    } cases[] = {
        {"Jump", true, true},   // "JumpMale"
        {"Jump", false, true},  // "JumpFemale"
        {"Land", true, true},   // one clip for both
        {"Nothing", true, false},
    };
    for (const auto& c : cases) {
        voice->PlaySound(c.sound, c.male);
        EXPECT_EQ(Peak(audio->MixNow(4000)) > 0.01f, c.heard) << c.sound << " " << c.male;
        // Without this, the tail of one sound could be heard in the next case and make "Nothing"
        // seem audible.
        audio->MixNow(44100);  // let it finish
    }
    // The male and female takes differ.
    voice->PlaySound("Jump", true);
    const std::vector<float> male = audio->MixNow(2000);
    audio->MixNow(44100);
    voice->PlaySound("Jump", false);
    // Both takes are mixed from their start at equal length, so a difference comes from the clips.
    EXPECT_NE(male, audio->MixNow(2000));
}

TEST_F(PlayerAudioTest, DelayedEffectWaitsForGameTime) {
    audio->StartCapture();
    voice->PlayEffect("Footstep", 0.5f);
    // 0.3 s is short of the 0.5 s delay; the second run reaches 0.6 s and passes it.
    context.RunSeconds(0.3);
    EXPECT_EQ(Peak(audio->TakeCaptured()), 0.0f);
    context.RunSeconds(0.3);
    EXPECT_GT(Peak(audio->TakeCaptured()), 0.1f);
}

}  // namespace
}  // namespace tess
