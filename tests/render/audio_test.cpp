// Sound output through SDL_mixer on SDL's dummy audio driver (a device that
// plays into nothing), and the silent answer when there is no device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backends/sdl/SdlAudio.h"
#include "tests/support/EngineFixture.h"

namespace {

engine::AudioClip Clip() {
    engine::AudioClip clip;
    clip.name = "Audio/Sfx/army_hit";
    clip.file = "Audio/Sfx/army_hit.wav";
    return clip;
}

TEST(SdlAudioOutput, VoicesStartStopAndReplaceTheirSound) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto audio = engine::SdlAudio::Open(&why);
    ASSERT_TRUE(audio) << why;
    const auto file = testing_support::SourceAssets() / "Audio/Sfx/army_hit.wav";
    audio->Start(1, Clip(), file, 1, 0.5f, true);
    audio->Start(2, Clip(), file, 1.5f, 1, true);  // a pitch of its own: a resampled copy
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio->Start(1, Clip(), file, 1, 0.5f, true);  // the same voice again replaces its sound
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio->SetVoice(2, 1.5f, 0.25f);
    audio->Stop(1);
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio->Stop(7);  // a voice that never sounded
    audio->Start(3, Clip(), testing_support::SourceAssets() / "Audio/Sfx/no_such.wav", 1, 1,
                 false);  // reported, silent
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio->StopAll();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST(SdlAudioOutput, NoDeviceMeansSilenceNotFailure) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string why;
    EXPECT_FALSE(engine::SdlAudio::Open(&why));
    EXPECT_FALSE(why.empty());
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
