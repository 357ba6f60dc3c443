// `quorvane` (or `quorvane play`): plays the game in a window. Without a
// display it says so and the built-in player plays one classic game headless
// instead, printing a line for every stage, on a throwaway data directory (the
// player's own profile is not played on) unless --data-dir names one.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "QuorvaneVersion.h"
#include "app/Options.h"
#include "app/desktop/Desktop.h"
#include "app/desktop/RunLog.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/online/HttpWorker.h"

namespace {

// The built-in player's game when there is no window.
int PlayHeadless(CommonOptions& options, const std::string& why) {
    std::string tempDir;
    if (!options.dataDirGiven) {
        tempDir = MakeTempDir();
        if (tempDir.empty()) {
            std::fprintf(stderr, "quorvane: cannot make a temporary data directory\n");
            return 1;
        }
        options.app.dataDir = tempDir;
        // Its settings too: the player's own are not played with.
        options.app.configDir.clear();
        options.app.olderConfigDir.clear();
    }
    const std::string kept = tempDir.empty() ? "data saved in " + options.app.dataDir.string()
                                             : std::string("played on a throwaway data directory, now removed");
    std::printf("quorvane: no display (%s), so no window; the built-in player plays one game headless instead.\n",
                why.c_str());
    int code = 0;
    {
        engine::HeadlessPlatform platform;
        quorvane::GameApp app(platform);
        std::string error;
        if (!app.Start(options.app, &error)) {
            std::fprintf(stderr, "quorvane: %s\n", error.c_str());
            RemoveTree(tempDir);
            return 1;
        }
        // It loses on purpose past this stage, so that the game comes to its end.
        const int maxStage = 8;
        auto& player = app.engine().AddSystem<quorvane::AutoPlayer>(platform);
        player.onStageEnd = [](const quorvane::AutoPlayer::StageResult& r) {
            std::printf("  stage %d: %s, %d shots, %.1f s\n", r.stage, r.cleared ? "cleared" : "lost", r.shots,
                        r.seconds);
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
        // The player is a system of the engine, which the teardown destroys: take what the summary says first.
        const bool finished = player.Finished();
        const std::size_t stages = player.Stages().size();
        const int shots = player.Shots();
        std::string saveError;
        if (!app.Stop(&saveError)) {
            std::fprintf(stderr, "quorvane: the game could not save its data: %s\n", saveError.c_str());
            code = 1;
        } else if (stages == 0 && !finished) {
            std::printf(
                "quorvane: no stage was played in %.0f s: the built-in player could not start a game from the "
                "home screen of this build; %s\n",
                static_cast<double>(frames) / 60.0, kept.c_str());
        } else if (finished) {
            std::printf("quorvane: the game ended after %zu stages and %d shots (%.0f s of play); %s\n", stages, shots,
                        static_cast<double>(frames) / 60.0, kept.c_str());
        } else {
            std::printf("quorvane: the game had not ended after %.0f s of play; stopped there, %s\n",
                        static_cast<double>(frames) / 60.0, kept.c_str());
        }
    }
    RemoveTree(tempDir);
    return code;
}

// The first lines of the run's log: which build, when, with what.
std::string RunHeader(int argc, char** argv, const CommonOptions& options) {
    char when[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc)) std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string command = "quorvane";
    for (int i = 0; i < argc; ++i) command += std::string(" ") + argv[i];
    const quorvane::GameAppOptions& run = options.app;
    return "quorvane " QV_APP_VERSION ", started " + std::string(when) + "\ncommand: " + command +
           "\ndata: " + run.dataDir.string() +
           "\nsettings: " + (run.configDir.empty() ? run.dataDir : run.configDir).string() +
           "\nassets: " + run.assets.string() + "\n";
}

}  // namespace

int RunPlay(int argc, char** argv) {
    WindowRequest window;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fullscreen") {
            window.fullscreen = true;
        } else if (arg == "--window") {
            if (i + 1 >= argc || !ParseSize(argv[i + 1], window.width, window.height, kSmallestWindow)) {
                std::fprintf(stderr,
                             "quorvane: --window takes WxH in pixels (%d to 8192 each), not \"%s\"\n"
                             "`quorvane --help` lists the options\n",
                             kSmallestWindow, i + 1 < argc ? argv[i + 1] : "");
                return 2;
            }
            ++i;
        } else {
            rest.push_back(argv[i]);
        }
    }
    CommonOptions options;
    std::string error;
    if (!ParseCommonOptions(static_cast<int>(rest.size()), rest.data(), options, error)) {
        std::fprintf(stderr, "quorvane: %s\n`quorvane --help` lists the options\n", error.c_str());
        return 2;
    }
    // The player's places: the data, and the settings file where Linux keeps
    // settings (earlier builds kept it in the data directory, which is still read).
    // A data directory named on the command line holds its own settings file.
    if (!options.dataDirGiven) {
        options.app.dataDir = DefaultDataDir();
        options.app.configDir = DefaultConfigDir();
        options.app.olderConfigDir = options.app.dataDir;
    }

    RunLog log;
    std::string logError;
    if (!log.Start(DefaultStateDir(), RunHeader(argc, argv, options), &logError))
        std::fprintf(stderr, "quorvane: this run keeps no log: %s\n", logError.c_str());
    std::string why;
    const int code = RunDesktop(options, window, log, &why);
    if (code >= 0) return code;
    return PlayHeadless(options, why);
}
