/*
 * Checks how the clip library serves its built-in sounds by name. A table pairs each name with the
 * function that makes the sound, and the clip found under a name is compared with a newly made
 * one. Other tests add a clip under a built-in name, and mix the same sound once by name and once
 * as a clip. The makers are the reference, so they have to give identical samples on every call.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/audio/audio_components.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"

namespace tess {
namespace {

struct Placeholder {
    const char* name;
    std::function<AudioClipPtr()> make;
};

std::vector<Placeholder> Placeholders() {
    return {{"Footstep", [] { return MakeFootstepClip(); }},
            {"EngineHum", [] { return MakeEngineHumClip(); }},
            {"Gunshot", [] { return MakeGunshotClip(); }},
            {"Click", [] { return MakeClickClip(); }},
            {"JumpMale", [] { return MakeVoiceClip("JumpMale", 125.0); }},
            {"JumpFemale", [] { return MakeVoiceClip("JumpFemale", 220.0); }},
            {"Land", [] { return MakeLandClip(); }}};
}

// Each placeholder is made when first found, sample for sample what its maker gives, and
// found again it is the same clip, not a second one.
TEST(AudioClipLibrary, APlaceholderMadeOnFirstUseIsTheSameSoundEveryTime) {
    const AudioClipLibrary library;
    for (const Placeholder& p : Placeholders()) {
        SCOPED_TRACE(p.name);
        const AudioClipPtr found = library.Find(p.name);
        ASSERT_NE(found, nullptr);
        const AudioClipPtr made = p.make();
        EXPECT_EQ(found->name, p.name);
        EXPECT_EQ(found->sampleRate, made->sampleRate);
        EXPECT_EQ(found->samples, made->samples);
        // Compares pointers, not samples: an equal clip built anew on the second lookup would fail
        // here.
        EXPECT_EQ(library.Find(p.name), found);
    }
    EXPECT_EQ(library.Find("NoSuchClip"), nullptr);
}

TEST(AudioClipLibrary, AClipAddedUnderAPlaceholderNameReplacesIt) {
    AudioClipLibrary library;
    auto own = std::make_shared<AudioClip>();
    own->name = "Gunshot";
    own->samples.assign(100, 0.25f);
    library.Add(own);
    EXPECT_EQ(library.Find("Gunshot"), own);
}

// A source that names a placeholder plays it as mixed from the clip made directly.
TEST(AudioClipLibrary, APlaceholderPlayedByNameMixesLikeTheClipItself) {
    // Each call builds its own context, so both mixes start from the same state and neither
    // contains the other's source.
    const auto mix = [](const std::function<void(AudioSource&)>& give) {
        EngineContext context;
        RegisterAudioComponents(context.Registry());
        AddAudioService(context, AudioOutput::Null);
        AudioSource& source = context.CreateObject("Source").AddComponent<AudioSource>();
        // The clip or its name has to be set before Play.
        give(source);
        source.Play();
        return AudioOf(context)->MixNow(4000);
    };
    const std::vector<float> byName = mix([](AudioSource& s) { s.clip = "Footstep"; });
    const std::vector<float> direct = mix([](AudioSource& s) { s.SetClip(MakeFootstepClip()); });
    ASSERT_FALSE(byName.empty());
    EXPECT_EQ(byName, direct);
    // Two silent mixes would also be equal, so at least one sample must differ from zero.
    EXPECT_NE(std::count(byName.begin(), byName.end(), 0.0f), static_cast<long>(byName.size()));
}

}  // namespace
}  // namespace tess
