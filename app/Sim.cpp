// `quorvane sim`: the headless game behind the JSON-lines automation protocol.
// One request per line on standard input, exactly one response per line on
// standard output; diagnostics go to standard error.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/SimRequestParse.h"
#include "app/SimRequests.h"
#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/time/Time.h"
#include "game/root/SimHooks.h"

using nlohmann::json;
using quorvane::SimHooks;

namespace {

json Progress() { return SimHooks::Progress(); }

// SIGTERM or SIGINT end the run as the end of input does: the teardown saves,
// the temporary data directory goes. The handler only notes the signal; it is
// installed without SA_RESTART, so a wait for the next line ends at once.
volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void NoteStopSignal(int signal) { g_stopSignal = signal; }

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

json Step(quorvane::GameApp& app, engine::HeadlessPlatform& platform, const json& req) {
    sim_request::StepArgs args;
    std::string error;
    if (!sim_request::ParseStep(req, args, error)) return SimHooks::Error(error);
    const long long frames = args.frames;
    if (!args.otherDt) {
        for (long long i = 0; i < frames; ++i) app.engine().RunFrame();
        return Progress();
    }
    // These frames last dt; the next request's run 1/60 s again, whatever happens here.
    struct FrameTime {
        engine::HeadlessPlatform& platform;
        float previous;
        ~FrameTime() { platform.SetFrameSeconds(previous); }
    } restore{platform, platform.FrameSeconds()};
    const float frameSeconds = static_cast<float>(args.frameSeconds);
    platform.SetFrameSeconds(frameSeconds);
    for (long long i = 0; i < frames; ++i) app.engine().RunFrame();
    return Progress();
}

// The key is pressed in the next frame, which then runs.
json Key(quorvane::GameApp& app, engine::HeadlessPlatform& platform, const json& req) {
    std::string error;
    sim_request::KeyArgs key;
    if (!sim_request::ParseKey(req, key, error)) return SimHooks::Error(error);
    using Press = sim_request::KeyArgs::Press;
    switch (key.press) {
        case Press::Back: platform.QueueBackKey(); break;
        case Press::Submit: platform.QueueSubmit(); break;
        case Press::Up: platform.QueueNavigation(engine::Navigation::Up); break;
        case Press::Down: platform.QueueNavigation(engine::Navigation::Down); break;
        case Press::Left: platform.QueueNavigation(engine::Navigation::Left); break;
        case Press::Right: platform.QueueNavigation(engine::Navigation::Right); break;
        case Press::Next: platform.QueueNavigation(engine::Navigation::Next); break;
        case Press::Previous: platform.QueueNavigation(engine::Navigation::Previous); break;
    }
    app.engine().RunFrame();
    return Progress();
}

json State(quorvane::GameApp& app) {
    json state = Progress();
    state["timeScale"] = engine::Time::timeScale();
    state["prefs"] = app.engine().prefs().ToJson();
    SimHooks::WriteState(state);
    return state;
}

}  // namespace

// One request line against the running game: its response; `cmdOut` gets the
// request's "cmd" ("" when the line is not a request). "quit" runs the teardown
// and answers whether its final save was written.
json HandleSimRequest(quorvane::GameApp& app, engine::HeadlessPlatform& platform, const std::string& line,
                      std::string* cmdOut) {
    json response;
    const sim_request::Request request = sim_request::Parse(line);
    const json& req = request.body;
    const std::string& cmd = request.cmd;
    if (!request.ok()) response = SimHooks::Error(request.error);

    if (!cmd.empty()) {
        try {
            if (cmd == "step") response = Step(app, platform, req);
            else if (cmd == "state") response = State(app);
            else if (cmd == "key") response = Key(app, platform, req);
            else if (cmd == "quit") {
                std::string why;
                response = app.Stop(&why) ? json{{"ok", true}} : SimHooks::Error("quit: " + why);
            } else if (const SimHooks::Command* command = SimHooks::FindCommand(cmd)) {
                response = (*command)(req);
            } else {
                response = SimHooks::Error("unknown cmd \"" + cmd + "\"");
            }
        } catch (const std::exception& e) { response = SimHooks::Error(std::string("internal error: ") + e.what()); }
    }
    if (cmdOut) *cmdOut = cmd;
    return response;
}

int RunSim(int argc, char** argv) {
    CommonOptions options;
    std::string error;
    if (!ParseCommonOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quorvane sim: %s\n", error.c_str());
        std::fprintf(stderr, "`quorvane sim --help` lists the options\n");
        return 2;
    }
    // A run never touches the player's own profile unless told where to keep its data.
    std::string tempDir;
    if (!options.dataDirGiven) {
        tempDir = MakeTempDir();
        if (tempDir.empty()) {
            std::fprintf(stderr, "quorvane sim: cannot make a temporary data directory\n");
            return 1;
        }
        options.app.dataDir = tempDir;
    }

    CatchStopSignals();
    engine::HeadlessPlatform platform;
    int exitCode = 0;
    {
        quorvane::GameApp app(platform);
        if (!app.Start(options.app, &error)) {
            std::fprintf(stderr, "quorvane sim: %s\n", error.c_str());
            exitCode = 1;
        } else {
            std::string line;
            while (!g_stopSignal && std::getline(std::cin, line)) {
                if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank lines ask nothing
                std::string cmd;
                const json response = HandleSimRequest(app, platform, line, &cmd);
                // The answer to quit says whether the final save was written.
                if (cmd == "quit" && response.value("ok", false) == false) exitCode = 1;
                std::cout << response.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
                if (cmd == "quit") break;
                // The game asked to quit (the quit prompt answered yes): the run ends
                // after this request's answer, with the same teardown as end of input.
                if (platform.QuitRequested()) break;
            }
            // End of input (or a stop signal) runs the teardown too, so nothing is lost.
            std::string why;
            if (!app.Stop(&why) && exitCode == 0) {
                std::fprintf(stderr, "quorvane sim: the teardown could not save: %s\n", why.c_str());
                exitCode = 1;
            }
        }
    }
    RemoveTree(tempDir);
    if (g_stopSignal && exitCode == 0) exitCode = 128 + g_stopSignal;
    return exitCode;
}
