#include "app/desktop/Desktop.h"

#include <cstdio>
#include <memory>

#include "app/desktop/GameRendering.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"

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
            std::fprintf(stderr, "quorvane: not opening \"%s\": only http and https addresses are opened\n", url.c_str());
            return false;
        }
        return m_platform.OpenURL(url);
    }

private:
    engine::Platform& m_platform;
};
}  // namespace

int RunDesktop(const CommonOptions& options, const WindowRequest& window, std::string* why) {
    if (!engine::SdlPlatform::DisplayAvailable(why)) return -1;
    engine::SdlPlatform platform;
    engine::SdlPlatform::Options windowOptions;
    windowOptions.fullscreen = window.fullscreen;
    if (window.width > 0) {
        windowOptions.width = window.width;
        windowOptions.height = window.height;
    }
    if (!platform.Open(windowOptions, why)) return -1;
    engine::SdlPlatform::InstallSignalHandlers();

    quorvane::UrlOpener::SetProvider(std::make_unique<DesktopUrlOpener>(platform));
    quorvane::GameApp app(platform);
    // The sound output is attached before the scene comes up, so the music
    // its start plays and the opening's sounds are heard.
    std::string noSound;
    if (auto audio = engine::SdlAudio::Open(&noSound)) engine::AudioSystem::Of(app.engine()).SetBackend(std::move(audio));
    else std::fprintf(stderr, "quorvane: %s; playing without sound\n", noSound.c_str());
    std::string error;
    if (!app.Start(options.app, &error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        quorvane::UrlOpener::SetProvider(nullptr);
        return 1;
    }
    engine::RenderSystem& render = AddGameRendering(app);
    engine::SdlRenderer drawing(platform.renderer(), app.engine().resources(), render);
    drawing.Preload();
    render.SetTarget(&drawing);
    while (!platform.QuitRequested()) {
        drawing.SetScreenArea(platform.ScreenArea());
        app.engine().RunFrame();
    }
    render.SetTarget(nullptr);
    // The teardown saves the profile and the settings; a save that fails is said, never passed over.
    std::string saveError;
    const bool saved = app.Stop(&saveError);
    quorvane::UrlOpener::SetProvider(nullptr);
    if (!saved) {
        std::fprintf(stderr, "quorvane: the game could not save its data: %s\n", saveError.c_str());
        return 1;
    }
    return 0;
}
