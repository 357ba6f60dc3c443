// `quorvane`: plays the game in a window. Without a display it says so and
// the built-in player plays one classic game headless on the player's own data
// directory instead, printing a line for every stage.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/Options.h"
#include "app/desktop/Desktop.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/online/HttpWorker.h"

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

    std::printf("quorvane: no display (%s), so no window; the built-in player plays one game headless instead.\n",
                why.c_str());
    engine::HeadlessPlatform platform;
    quorvane::GameApp app(platform);
    if (!app.Start(options.app, &error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return 1;
    }
    // It loses on purpose past this stage, so that the game comes to its end.
    const int maxStage = 8;
    auto& player = app.engine().AddSystem<quorvane::AutoPlayer>(platform);
    player.onStageEnd = [](const quorvane::AutoPlayer::StageResult& r) {
        std::printf("  stage %d: %s, %d shots, %.1f s\n", r.stage, r.cleared ? "cleared" : "lost", r.shots, r.seconds);
        std::fflush(stdout);
    };
    player.SetOn(true, maxStage);
    const long long maxFrames = 60LL * 60 * 30;  // half an hour of play at most
    long long frames = 0;
    const long long firstStageFrames = 60LL * 120;  // a stage is over well within two minutes
    while (!player.Finished() && frames < maxFrames) {
        // Headless frames outrun the game server; while an answer is awaited they keep to real time.
        if (quorvane::HttpWorker::Pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app.engine().RunFrame();
        ++frames;
        if (frames == firstStageFrames && player.Stages().empty()) break;
    }
    std::string saveError;
    if (!app.Stop(&saveError)) {
        std::fprintf(stderr, "quorvane: the game could not save its data: %s\n", saveError.c_str());
        return 1;
    }
    if (player.Stages().empty() && !player.Finished())
        std::printf("quorvane: no stage was played in %.0f s: the built-in player could not start a game from the home "
                    "screen of this build; data saved in %s\n",
                    static_cast<double>(frames) / 60.0, options.app.dataDir.string().c_str());
    else if (player.Finished())
        std::printf("quorvane: the game ended after %zu stages and %d shots (%.0f s of play); data saved in %s\n",
                    player.Stages().size(), player.Shots(), static_cast<double>(frames) / 60.0,
                    options.app.dataDir.string().c_str());
    else
        std::printf("quorvane: the game had not ended after %.0f s of play; stopped there, data saved in %s\n",
                    static_cast<double>(frames) / 60.0, options.app.dataDir.string().c_str());
    return 0;
}
