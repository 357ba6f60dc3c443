// `quorvane`: plays the game. This build has no desktop window yet, so it says
// so and runs the headless game on the player's own data directory for a short
// demonstration, reporting what runs.
#include <cstdio>
#include <string>

#include "app/Options.h"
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
    std::printf("quorvane: this build has no desktop window yet; running the headless game instead.\n");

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
