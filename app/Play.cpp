// `quorvane`: plays the game in a window. Without a display it says so and
// runs the game headless on the player's own data directory instead, reporting
// what runs (the built-in autoplay player is not part of this build yet, so the
// headless game is left on its home screen).
#include <cstdio>
#include <string>

#include "app/Options.h"
#include "app/desktop/Desktop.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/time/Time.h"

int RunPlay(int argc, char** argv) {
    CommonOptions options;
    std::string error;
    if (!ParseCommonOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return 2;
    }
    if (!options.dataDirGiven) options.app.dataDir = DefaultDataDir();

    std::string why;
    const int code = RunDesktop(options, &why);
    if (code >= 0) return code;

    std::printf("quorvane: no display (%s), so no window; running the game headless instead.\n", why.c_str());
    std::printf("quorvane: this build has no autoplay player yet, so the headless game stays on its home screen.\n");
    engine::HeadlessPlatform platform;
    quorvane::GameApp app(platform);
    if (!app.Start(options.app, &error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return 1;
    }
    const int seconds = 5;
    for (int s = 1; s <= seconds; ++s) {
        app.engine().RunFrames(60);
        std::printf("  %d s: frame %llu, %zu scene objects\n", s,
                    static_cast<unsigned long long>(engine::Time::frameCount()), app.engine().scene().ObjectCount());
    }
    app.Stop();
    std::printf("quorvane: the game ran %d s headless and saved its data in %s\n", seconds,
                options.app.dataDir.string().c_str());
    return 0;
}
