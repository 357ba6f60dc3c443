// `quorvane shot --out FILE.png [--seconds S] [--script FILE] [--replay FILE] [--size WxH] [options]`:
// runs the headless game (the requests of the script first, one per line as
// in `sim`, then S seconds) and writes what the window would show, drawn with
// SDL's software renderer; no display is needed. With a replay, the seconds
// count from the start of the replay's game (S past its end: its last frame).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/SimRequests.h"
#include "app/desktop/GameRendering.h"
#include "app/desktop/Snapshot.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "game/replay/ReplayStore.h"
#include "game/replay/ReplaySystem.h"

namespace {

constexpr const char* kSeeHelp = "`quorvane shot --help` lists the options\n";

// Plays the replay up to `frames` frames after its game started, or to its
// last frame when it is shorter. False (said) when it cannot be played.
bool PlayReplayFor(quorvane::GameApp& app, quorvane::Replay replay, int frames, const std::string& file) {
    // Playback only advances inside RunFrame, so Play merely starts it and the two loops below
    // drive the game frame by frame.
    quorvane::ReplaySystem* replays = quorvane::ReplaySystem::Current();
    std::string error;
    if (!replays || !replays->Play(std::move(replay), &error)) {
        std::fprintf(stderr, "quorvane shot: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    using Playback = quorvane::ReplaySystem::Playback;
    // The game is ready within its start-up (the login, the home screen); a minute is far more.
    for (int n = 0; n < 3600 && replays->PlaybackStatus().state == Playback::Waiting; ++n) app.engine().RunFrame();
    // Still waiting here means all 3600 start-up frames were used up without the replay starting.
    if (replays->PlaybackStatus().state == Playback::Waiting) {
        std::fprintf(stderr, "quorvane shot: %s: the game never came to where the replay can start\n", file.c_str());
        return false;
    }
    // The status is read again before each frame, so the loop ends at the wanted frame or as soon
    // as playback leaves Playing. With `frames` at 0 it runs nothing and the picture shows the
    // replay's start.
    while (replays->PlaybackStatus().state == Playback::Playing &&
           static_cast<int>(replays->PlaybackStatus().frame) < frames)
        app.engine().RunFrame();
    const auto& status = replays->PlaybackStatus();
    // A replay that differs or ends early only gets a message: the function still returns true, so
    // the picture is taken from where playback stopped.
    if (status.state == Playback::Differed)
        std::fprintf(stderr, "quorvane shot: %s plays differently in this build from frame %u: %s\n", file.c_str(),
                     status.frame, status.difference.c_str());
    else if (status.state != Playback::Playing)
        std::fprintf(stderr, "quorvane shot: %s lasts %.1f s; the picture shows its last frame\n", file.c_str(),
                     static_cast<double>(status.frame) / 60.0);
    return true;
}

}  // namespace

// Returns 2 for bad arguments or an unreadable script or replay, 1 when the run itself fails, and
// 0 otherwise. `argv` holds the arguments after the command's name, hence the loop from 0.
int RunShot(int argc, char** argv) {
    std::string out, script, replayFile;
    double seconds = 2;
    int width = 540, height = 960;
    // Arguments this command doesn't know are kept in order for ParseCommonOptions, which accepts
    // or refuses them once the loop is done.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // Taking a value moves `i` on, so the loop doesn't read that value as an option of its
        // own.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--out" || arg == "--script" || arg == "--seconds" || arg == "--size" || arg == "--replay") {
            if (!value(v)) {
                std::fprintf(stderr, "quorvane shot: %s needs a value\n%s", arg.c_str(), kSeeHelp);
                return 2;
            }
            if (arg == "--out") out = v;
            else if (arg == "--script") script = v;
            else if (arg == "--replay") replayFile = v;
            else if (arg == "--seconds") {
                char* end = nullptr;
                seconds = std::strtod(v.c_str(), &end);
                // `end == v.c_str()` catches text with no number and `*end` catches trailing text,
                // as in "2s". Writing `!(seconds >= 0)` instead of `seconds < 0` refuses NaN too,
                // and infinity fails the upper limit.
                if (end == v.c_str() || *end || !(seconds >= 0) || seconds > 3600) {
                    std::fprintf(stderr, "quorvane shot: --seconds takes a number from 0 to 3600, not \"%s\"\n",
                                 v.c_str());
                    return 2;
                }
            } else if (!ParseSize(v, width, height, 16)) {
                std::fprintf(stderr, "quorvane shot: --size takes WxH (16 to 8192 pixels each), not \"%s\"\n",
                             v.c_str());
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "quorvane shot: --out FILE.png is required\n%s", kSeeHelp);
        return 2;
    }
    CommonOptions options;
    std::string error;
    if (!ParseCommonOptions(static_cast<int>(rest.size()), rest.data(), options, error)) {
        std::fprintf(stderr, "quorvane shot: %s\n%s", error.c_str(), kSeeHelp);
        return 2;
    }
    // The script is read whole before the game starts, so an unreadable file ends the command
    // before a temporary directory or a game exists.
    std::vector<std::string> lines;
    if (!script.empty()) {
        std::ifstream in(script);
        if (!in) {
            std::fprintf(stderr, "quorvane shot: %s: cannot be read\n", script.c_str());
            return 2;
        }
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::optional<quorvane::Replay> replay;
    if (!replayFile.empty()) {
        replay = quorvane::ReplayStore::Load(replayFile, &error);
        if (!replay) {
            std::fprintf(stderr, "quorvane shot: %s\n", error.c_str());
            return 2;
        }
    }
    // Like `sim`, a shot never touches the player's own profile unless told where its data is.
    std::string tempDir;
    // All the checks that return 2 lie above this point. Once the directory exists, nothing below
    // may return early, or RemoveTree at the end would be missed.
    if (!options.dataDirGiven) {
        tempDir = MakeTempDir();
        if (tempDir.empty()) {
            std::fprintf(stderr, "quorvane shot: cannot make a temporary data directory\n");
            return 1;
        }
        options.app.dataDir = tempDir;
    }

    // Failures from here on set `exitCode` instead of returning. The inner block destroys the game
    // and then the platform, which the game refers to, before the data directory is removed.
    int exitCode = 0;
    {
        engine::HeadlessPlatform platform(width, height);
        quorvane::GameApp app(platform);
        if (!app.Start(options.app, &error)) {
            std::fprintf(stderr, "quorvane shot: %s\n", error.c_str());
            exitCode = 1;
        } else {
            engine::RenderSystem& render = AddGameRendering(app);
            bool quit = false;
            for (size_t n = 0; n < lines.size() && !quit; ++n) {
                const std::string& line = lines[n];
                // Skipped lines still count in `n`, so the number in a message matches the line in
                // the script file. The "\r" covers blank lines with Windows line ends.
                if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
                std::string cmd;
                const auto response = HandleSimRequest(app, platform, line, &cmd);
                // A failed request is reported, but the script goes on and the exit code stays as
                // it was. A response without "ok" counts as failed.
                if (!response.value("ok", false))
                    std::fprintf(stderr, "quorvane shot: %s:%zu: %s\n", script.c_str(), n + 1,
                                 response.value("error", std::string("request failed")).c_str());
                // Set even when the quit request failed, since HandleSimRequest has called Stop on
                // the game by then and no more frames should run.
                quit = cmd == "quit";
            }
            // Rounds up to whole frames at 60 per second: 2 s gives 120, and 0.01 s gives 0.6 and
            // so 1. The small subtraction keeps a rounding error just above a whole number from
            // adding a frame. The 3600 s limit gives 216000, well within an int.
            const int frames = static_cast<int>(std::ceil(seconds * 60.0 - 1e-9));
            if (!quit && replay && !PlayReplayFor(app, std::move(*replay), frames, replayFile)) {
                exitCode = 1;
            } else if (!quit) {
                // Moving the replay's value out leaves the optional engaged, so this test still
                // tells that a replay was given and its frames have already run.
                if (!replay) app.engine().RunFrames(frames);
                // The picture has to be taken before Stop below tears the game down.
                if (!WriteSnapshot(render, app.engine().resources(), width, height, out, &error)) {
                    std::fprintf(stderr, "quorvane shot: %s\n", error.c_str());
                    exitCode = 1;
                }
            } else {
                std::fprintf(stderr, "quorvane shot: the script quit the game before the picture was taken\n");
                exitCode = 1;
            }
            std::string saveError;
            // Reached on every path once the game has started, also after a script's quit. A
            // failed save makes the exit code 1 even when the picture was written.
            if (!app.Stop(&saveError)) {
                std::fprintf(stderr, "quorvane shot: the game could not save its data: %s\n", saveError.c_str());
                exitCode = 1;
            }
        }
    }
    // `tempDir` is still empty when the options named a data directory, so that directory is never
    // the one handed over here.
    RemoveTree(tempDir);
    return exitCode;
}
