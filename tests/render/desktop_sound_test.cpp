// What a player hears from the desktop game: the game started as the desktop
// starts it (SDL's window, here on the offscreen video driver, and SDL's sound)
// with SDL's disk audio driver, a device that writes what it plays into a file
// at the pace of a real one. Frames run in real time, as in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioSystem.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/ui/Label.h"
#include "game/core/GameSettingManager.h"
#include "game/fx/Fx_ParticleTarget.h"
#include "game/root/GameApp.h"
#include "game/screens/SettingUI.h"
#include "game/screens/UIManager_Game.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIManagerBase.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;

namespace {

// One run of the game, recorded.
class DesktopRun {
public:
    // Starts the game with the given sound switches; the sound output is
    // attached before the scene comes up (as the desktop does) or after it.
    void Start(bool musicOn, bool effectsOn, bool attachFirst) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        recording = dataDir.path() / "recording.raw";
        setenv("SDL_DISKAUDIOFILE", recording.string().c_str(), 1);
        {
            std::ofstream prefs(dataDir.path() / "prefs.json");
            prefs << nlohmann::json{{"InAppSettings",
                                     nlohmann::json{{"isOffBGM", !musicOn}, {"isOffSFX", !effectsOn}}.dump()}}
                         .dump();
        }
        engine::SdlPlatform::Options window;
        window.vsync = false;  // the platform waits out each 1/60 s itself
        std::string error;
        if (!platform.Open(window, &error)) {
            skipped = true;
            GTEST_SKIP() << "no offscreen video: " << error;
        }
        app = std::make_unique<GameApp>(platform);
        auto attach = [&] {
            std::string why;
            // The disk driver announces itself on the log at every opening; the test knows.
            SDL_LogOutputFunction log = nullptr;
            void* logData = nullptr;
            SDL_LogGetOutputFunction(&log, &logData);
            SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
            auto audio = engine::SdlAudio::Open(&why);
            SDL_LogSetOutputFunction(log, logData);
            ASSERT_TRUE(audio) << why;
            engine::AudioSystem::Of(app->engine()).SetBackend(std::move(audio));
            ASSERT_TRUE(Mix_QuerySpec(&frequency, &format, &channels));
        };
        if (attachFirst) attach();
        GameAppOptions options;
        options.assets = testing_support::SourceAssets();
        options.dataDir = dataDir.path();
        options.language = "en";
        ASSERT_TRUE(app->Start(options, &error)) << error;
        if (!attachFirst) attach();
    }
    ~DesktopRun() {
        if (app) app->Stop();
        app.reset();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    bool skipped = false;
    // Runs the game's frames for `seconds` of the clock on the wall.
    void Play(double seconds) {
        const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000);
        while (SDL_GetTicks64() < end) app->engine().RunFrame();
    }
    size_t BytesPerSecond() const {
        return static_cast<size_t>(frequency) * static_cast<size_t>(channels) * SDL_AUDIO_BITSIZE(format) / 8;
    }
    // What the device has played so far, in bytes (a mark in the recording).
    size_t Mark() const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(recording, ec);
        return ec ? 0 : static_cast<size_t>(size);
    }
    // The samples between two marks, as fractions of full scale.
    std::vector<float> Samples(size_t from, size_t to) const {
        std::ifstream in(recording, std::ios::binary);
        std::vector<char> bytes(to > from ? to - from : 0);
        in.seekg(static_cast<std::streamoff>(from));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
        std::vector<float> out;
        if (format == AUDIO_F32SYS) {
            out.resize(bytes.size() / sizeof(float));
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        } else if (format == AUDIO_S16SYS) {
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
                int16_t v;
                std::memcpy(&v, bytes.data() + i, 2);
                out.push_back(v == INT16_MIN ? -1.f : static_cast<float>(v) / 32767.f);
            }
        } else {
            ADD_FAILURE() << "the device plays a format this test does not read: " << format;
        }
        return out;
    }
    static float Peak(const std::vector<float>& samples) {
        float peak = 0;
        for (float s : samples) peak = std::max(peak, std::fabs(s));
        return peak;
    }
    // The samples of the stretch between two marks, leaving out a quarter of a
    // second at each end (the device's buffers and the frame that switched).
    std::vector<float> Settled(size_t from, size_t to) const {
        const size_t margin = BytesPerSecond() / 4 / 8 * 8;
        return Samples(from + margin, to > margin ? to - margin : from);
    }

    testing_support::TempDir dataDir;
    std::filesystem::path recording;
    std::unique_ptr<GameApp> app;
    engine::SdlPlatform platform;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
};

TEST(DesktopSound, TheMusicIsHeardWhicheverComesFirstAndTheMusicSwitchSilencesAndRestoresIt) {
    for (const bool attachFirst : {true, false}) {
        SCOPED_TRACE(attachFirst ? "sound attached before the scene" : "sound attached after the scene");
        DesktopRun run;
        run.Start(/*musicOn=*/true, /*effectsOn=*/false, attachFirst);  // effects off: what is heard is the music
        if (run.skipped || ::testing::Test::HasFatalFailure()) return;
        run.Play(2.2);  // the home screen's opening
        const size_t on = run.Mark();
        run.Play(1.2);
        const size_t off = run.Mark();
        SettingUI* settings = UIManagerBase::GetManager<UIManager_Game>()->SettingUI();
        ASSERT_TRUE(settings);
        settings->OnClickBGMOnOffBtn();
        ASSERT_TRUE(GameSettingManager::IsOffBGM());
        run.Play(1.2);
        const size_t back = run.Mark();
        settings->OnClickBGMOnOffBtn();
        ASSERT_FALSE(GameSettingManager::IsOffBGM());
        run.Play(1.2);
        const size_t end = run.Mark();
        ASSERT_GT(end, back);
        EXPECT_GT(DesktopRun::Peak(run.Settled(on, off)), 0.01f) << "no music after the opening";
        EXPECT_EQ(DesktopRun::Peak(run.Settled(off, back)), 0.f) << "the music switch did not silence the music";
        EXPECT_GT(DesktopRun::Peak(run.Settled(back, end)), 0.01f) << "the music switch did not bring the music back";
    }
}

TEST(DesktopSound, AStreamOfLandingCoinsOverTheMusicNeverReachesFullScale) {
    DesktopRun run;
    run.Start(/*musicOn=*/true, /*effectsOn=*/true, /*attachFirst=*/true);
    if (run.skipped || ::testing::Test::HasFatalFailure()) return;
    run.Play(2.2);
    UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
    ASSERT_TRUE(ui);
    const size_t from = run.Mark();
    // A time-reward claim: its coins fly to the counter in fives, one every 0.05 s.
    ui->ShowTakeGoldParticle5(Fx_ParticleTarget::WorldPositionOf(ui->gameObject()),
                              GameSettingManager::TimeRewardAmount() / 5);
    run.Play(2.0);
    // A 500-coin bonus stage, each hit paying one coin, as if a hit landed every frame.
    for (int coin = 0; coin < 500; ++coin) {
        ui->ShowTakeGoldParticle({0, 2, 0}, 1);
        run.app->engine().RunFrame();
    }
    run.Play(1.5);
    const std::vector<float> mix = run.Samples(from, run.Mark());
    ASSERT_GT(mix.size(), run.BytesPerSecond() / 4);
    EXPECT_GT(DesktopRun::Peak(mix), 0.05f) << "the coins were not heard at all";
    const long atFullScale = std::count_if(mix.begin(), mix.end(), [](float s) { return std::fabs(s) >= 1.f; });
    EXPECT_EQ(atFullScale, 0) << "samples at full scale (peak " << DesktopRun::Peak(mix) << ")";
}

}  // namespace
