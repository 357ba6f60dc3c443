// `quorvane replay FILE [--fast] [--digests OUT] [--window WxH] [options]`: plays a replay
// file in the window, from the start of its game to its end, then says how it
// went and exits. It plays on a throwaway data directory (the player's own
// data is not touched) unless --data-dir names one. The back key stops it.
// Without a display it plays the replay headless and says the same.
//
// Exit code: 0 when the replay played to its end as recorded (or was stopped),
// 3 when the game played differently (the first difference is said), 1 when
// it could not be played, 2 for a bad command line.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/desktop/GameRendering.h"
#include "app/desktop/RunLog.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "game/replay/ReplayStore.h"
#include "game/replay/ReplaySystem.h"
#include "game/replay/StateDigest.h"

namespace {

constexpr const char* kUsage = "usage: quorvane replay FILE [--fast] [--digests OUT] [--window WxH] [options]\n";

struct ReplayArgs {
    std::string file;
    std::string digestsFile;
    bool fast = false;
    int width = 0, height = 0;  // 0: the window size the game chooses
};

// Plays until the playback has ended or the window is closed; answers the exit code.
int PlayToTheEnd(quorvane::GameApp& app, engine::Platform& platform, quorvane::Replay replay, const ReplayArgs& args,
                 std::vector<uint64_t>& digests, engine::SdlRenderer* drawing, engine::SdlPlatform* window) {
    quorvane::ReplaySystem* replays = quorvane::ReplaySystem::Current();
    std::string error;
    if (!replays || !replays->Play(std::move(replay), &error)) {
        std::fprintf(stderr, "quorvane replay: %s: %s\n", args.file.c_str(), error.c_str());
        return 1;
    }
    bool ended = false;
    replays->onPlaybackEnded = [&](const quorvane::ReplaySystem::Status&) { ended = true; };
    replays->onPlaybackFrame = [&](uint32_t, uint64_t digest) { digests.push_back(digest); };
    // The game may take a while to be ready (its start-up); a replay of a day's play is the longest there is.
    const long long kMostFrames = 60LL * 60 * 60 * 25;
    for (long long n = 0; !ended && !platform.QuitRequested() && n < kMostFrames; ++n) {
        if (drawing && window) drawing->SetScreenArea(window->ScreenArea());
        app.engine().RunFrame();
    }
    replays->onPlaybackFrame = nullptr;
    replays->onPlaybackEnded = nullptr;
    const quorvane::ReplaySystem::Status& s = replays->PlaybackStatus();
    const double seconds = static_cast<double>(s.frame) / 60.0;
    switch (s.state) {
        case quorvane::ReplaySystem::Playback::Matched:
            std::printf("quorvane replay: %s played to its end as recorded (%.1f s): %s\n", args.file.c_str(), seconds,
                        s.description.c_str());
            return 0;
        case quorvane::ReplaySystem::Playback::Differed:
            std::printf("quorvane replay: %s plays differently in this build: %s\n", args.file.c_str(),
                        s.difference.c_str());
            return 3;
        case quorvane::ReplaySystem::Playback::Stopped:
            std::printf("quorvane replay: stopped after %.1f s of %s\n", seconds, s.description.c_str());
            return 0;
        default:
            std::printf("quorvane replay: the window was closed after %.1f s of %s\n", seconds, s.description.c_str());
            return 0;
    }
}

bool WriteDigests(const std::string& file, const std::vector<uint64_t>& digests) {
    if (file.empty()) return true;
    std::ofstream out(file);
    for (uint64_t d : digests) out << quorvane::StateDigest::Hex(d) << '\n';
    out.flush();
    if (!out) {
        std::fprintf(stderr, "quorvane replay: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace

int RunReplay(int argc, char** argv) {
    ReplayArgs args;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fast") {
            args.fast = true;
        } else if (arg == "--digests") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quorvane replay: --digests needs a file\n%s", kUsage);
                return 2;
            }
            args.digestsFile = argv[++i];
        } else if (arg == "--window") {
            if (i + 1 >= argc || !ParseSize(argv[i + 1], args.width, args.height, 180)) {
                std::fprintf(stderr, "quorvane replay: --window takes WxH in pixels (180 to 8192 each)\n%s", kUsage);
                return 2;
            }
            ++i;
        } else if (!arg.empty() && arg[0] != '-' && args.file.empty()) {
            args.file = arg;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (args.file.empty()) {
        std::fprintf(stderr, "quorvane replay: which replay file?\n%s", kUsage);
        return 2;
    }
    CommonOptions options;
    std::string error;
    if (!ParseCommonOptions(static_cast<int>(rest.size()), rest.data(), options, error)) {
        std::fprintf(stderr, "quorvane replay: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    std::optional<quorvane::Replay> replay = quorvane::ReplayStore::Load(args.file, &error);
    if (!replay) {
        std::fprintf(stderr, "quorvane replay: %s\n", error.c_str());
        return 1;
    }
    // A replay plays another game than the player's: on a data directory of its own.
    std::string tempDir;
    if (!options.dataDirGiven) {
        tempDir = MakeTempDir();
        if (tempDir.empty()) {
            std::fprintf(stderr, "quorvane replay: cannot make a temporary data directory\n");
            return 1;
        }
        options.app.dataDir = tempDir;
    }
    std::vector<uint64_t> digests;
    int code = 0;
    std::string why;
    if (engine::SdlPlatform::DisplayAvailable(&why)) {
        engine::SdlPlatform platform;
        engine::SdlPlatform::Options windowOptions;
        windowOptions.title = "Quorvane replay";
        windowOptions.iconFile = WindowIconFile();
        windowOptions.fixedStep = args.fast;
        windowOptions.vsync = !args.fast;
        windowOptions.width = args.width;
        windowOptions.height = args.height;
        if (!platform.Open(windowOptions, &why)) {
            std::fprintf(stderr, "quorvane replay: %s\n", why.c_str());
            RemoveTree(tempDir);
            return 1;
        }
        engine::SdlPlatform::InstallSignalHandlers();
        quorvane::GameApp app(platform);
        std::string noSound;
        if (!args.fast) {
            // The audio libraries' search for a device (ALSA's lines) stays off the terminal.
            std::unique_ptr<engine::SdlAudio> audio;
            {
                RunLog::QuietStderr quiet;
                audio = engine::SdlAudio::Open(&noSound);
            }
            if (audio) engine::AudioSystem::Of(app.engine()).SetBackend(std::move(audio));
            else std::fprintf(stderr, "quorvane replay: %s; playing without sound\n", noSound.c_str());
        }
        if (!app.Start(options.app, &error)) {
            std::fprintf(stderr, "quorvane replay: %s\n", error.c_str());
            code = 1;
        } else {
            engine::RenderSystem& render = AddGameRendering(app);
            engine::SdlRenderer drawing(platform.renderer(), app.engine().resources(), render);
            render.SetTarget(&drawing);
            code = PlayToTheEnd(app, platform, std::move(*replay), args, digests, &drawing, &platform);
            render.SetTarget(nullptr);
            app.Stop();
        }
    } else {
        std::printf("quorvane replay: no display (%s), so no window; the replay plays headless.\n", why.c_str());
        engine::HeadlessPlatform platform;
        quorvane::GameApp app(platform);
        if (!app.Start(options.app, &error)) {
            std::fprintf(stderr, "quorvane replay: %s\n", error.c_str());
            code = 1;
        } else {
            code = PlayToTheEnd(app, platform, std::move(*replay), args, digests, nullptr, nullptr);
            app.Stop();
        }
    }
    if (code != 1 && !WriteDigests(args.digestsFile, digests)) code = 1;
    RemoveTree(tempDir);
    return code;
}
