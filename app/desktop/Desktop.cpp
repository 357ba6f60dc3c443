#include "app/desktop/Desktop.h"

#include <cstdio>

#include "app/desktop/GameRendering.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"

int RunDesktop(const CommonOptions& options, std::string* why) {
    if (!engine::SdlPlatform::DisplayAvailable(why)) return -1;
    engine::SdlPlatform platform;
    engine::SdlPlatform::Options windowOptions;
    if (!platform.Open(windowOptions, why)) return -1;
    engine::SdlPlatform::InstallSignalHandlers();

    quorvane::GameApp app(platform);
    std::string error;
    if (!app.Start(options.app, &error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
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
    app.Stop();  // the teardown saves the profile and the settings
    return 0;
}
