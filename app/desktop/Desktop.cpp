#include "app/desktop/Desktop.h"

#include <cstdio>
#include <memory>

#include "app/desktop/GameRendering.h"
#include "app/desktop/RunLog.h"
#include "app/desktop/WindowProbe.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"

#include "game/core/PlayerSettings.h"
#include "game/online/UrlOpener.h"

namespace {
// The store page and other addresses open in the system's browser through the
// window's platform; only web addresses are handed on, so a damaged setting
// cannot make the desktop launch a local file or another program's scheme.
class DesktopUrlOpener : public quorvane::IUrlOpenerProvider {
public:
    explicit DesktopUrlOpener(engine::Platform& platform) : m_platform(platform) {}
    bool OpenURL(const std::string& url) override {
        if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
            std::fprintf(stderr, "quorvane: not opening \"%s\": only http and https addresses are opened\n",
                         url.c_str());
            return false;
        }
        return m_platform.OpenURL(url);
    }

private:
    engine::Platform& m_platform;
};

// The full-screen setting follows the window: a start with --fullscreen, F11
// in the window. Called once the game has started (its start reads the
// settings file again), after each frame, and at the end, so a run stopped
// before its first frame keeps what the player chose too.
void KeepFullscreenSetting(const engine::SdlPlatform& platform) {
    if (platform.IsFullscreen() != quorvane::PlayerSettings::Fullscreen())
        quorvane::PlayerSettings::SetFullscreen(platform.IsFullscreen());
}
}  // namespace

int RunDesktop(const CommonOptions& options, const WindowRequest& window, RunLog& log, std::string* why) {
    if (!engine::SdlPlatform::DisplayAvailable(why)) return -1;
    // The settings file first: the window opens where and as it was left.
    std::string error;
    const quorvane::GameAppOptions& run = options.app;
    if (!quorvane::PlayerSettings::Open(run.configDir.empty() ? run.dataDir : run.configDir, run.olderConfigDir,
                                        &error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return 1;
    }
    engine::SdlPlatform platform;
    engine::SdlPlatform::Options windowOptions;
    windowOptions.fullscreen = window.fullscreen || quorvane::PlayerSettings::Fullscreen();
    windowOptions.iconFile = WindowIconFile();
    if (const auto kept = quorvane::PlayerSettings::Window()) {
        windowOptions.x = kept->x;
        windowOptions.y = kept->y;
        windowOptions.width = kept->width;
        windowOptions.height = kept->height;
    }
    if (window.width > 0) {
        windowOptions.width = window.width;
        windowOptions.height = window.height;
    }
    if (!platform.Open(windowOptions, why)) return -1;
    engine::SdlPlatform::InstallSignalHandlers();
    log.WriteLogOnly(platform.Describe());

    quorvane::UrlOpener::SetProvider(std::make_unique<DesktopUrlOpener>(platform));
    quorvane::GameApp app(platform);
    // The sound output is attached before the scene comes up, so the music
    // its start plays and the opening's sounds are heard. Looking for a device,
    // the audio libraries print their search (ALSA's "cannot find card" lines) on
    // standard error: that goes to the run's log, and the terminal gets one plain
    // line when there is no sound.
    std::string noSound;
    std::unique_ptr<engine::SdlAudio> audio;
    {
        RunLog::QuietStderr quiet;
        audio = engine::SdlAudio::Open(&noSound);
        if (!quiet.Captured().empty()) log.WriteLogOnly("while opening the sound device:\n" + quiet.Captured());
    }
    if (audio) engine::AudioSystem::Of(app.engine()).SetBackend(std::move(audio));
    else std::fprintf(stderr, "quorvane: %s; playing without sound\n", noSound.c_str());
    if (!app.Start(options.app, &error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        quorvane::UrlOpener::SetProvider(nullptr);
        return 1;
    }
    KeepFullscreenSetting(platform);
    // The full-screen setting of the settings screen switches the window at once.
    const auto fullscreenToken =
        quorvane::PlayerSettings::OnChanged().Subscribe([&platform](const std::string& member) {
            if (member == "fullscreen") platform.SetFullscreen(quorvane::PlayerSettings::Fullscreen());
        });
    engine::RenderSystem& render = AddGameRendering(app);
    engine::SdlRenderer drawing(platform.renderer(), app.engine().resources(), render);
    render.SetTarget(&drawing);
    WindowProbe probe;  // the window benchmark's figures, when it asks for them
    while (!platform.QuitRequested()) {
        drawing.SetScreenArea(platform.ScreenArea());
        app.engine().RunFrame();
        if (probe.AfterFrame()) break;
        KeepFullscreenSetting(platform);  // F11 switches full screen in the window itself
    }
    render.SetTarget(nullptr);
    quorvane::PlayerSettings::OnChanged().Unsubscribe(fullscreenToken);
    // The teardown saves the profile and the settings; a save that fails is said, never passed over.
    std::string saveError;
    const bool saved = app.Stop(&saveError);
    quorvane::UrlOpener::SetProvider(nullptr);
    // The window's place, size and full screen, for the next start (also when
    // SIGTERM came before the first frame).
    KeepFullscreenSetting(platform);
    const engine::SdlPlatform::Place place = platform.NormalPlace();
    quorvane::PlayerSettings::SetWindow({place.x, place.y, place.width, place.height});
    quorvane::PlayerSettings::Save();  // a failure is reported; the game's own data is saved already
    if (!saved) {
        std::fprintf(stderr, "quorvane: the game could not save its data: %s\n", saveError.c_str());
        return 1;
    }
    return 0;
}
