// The server's check of a game's result by playing its replay: the processor
// time of one check of a 10-minute game (the game's own code, headless, in
// the server process), and the size of its replay file. A built-in player's
// classic game is recorded in `quorvane sim` first.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "server/ReplayCheck.h"
#include "tests/server/support/ServerHarness.h"

namespace {

// Records a classic game of the built-in player (tutorials done, seed 1) that
// it loses on purpose past `maxStage`; answers the replay file's bytes.
std::string RecordGame(const std::string& dir, int maxStage) {
    const std::string script = dir + "/script.jsonl";
    {
        std::ofstream out(script);
        out << R"({"cmd":"set_profile","profile":{"TutorialFlag":15}})"
               "\n"
            << nlohmann::json{{"cmd", "autoplay"}, {"on", true}, {"maxStage", maxStage}}.dump() << "\n"
            << R"({"cmd":"step","frames":300000})"
               "\n"
            << R"({"cmd":"quit"})"
               "\n";
    }
    // The script is the sim's standard input.
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(script.c_str(), "r", stdin) || !freopen("/dev/null", "w", stdout)) _exit(127);
        execl(QV_GAME_BINARY, QV_GAME_BINARY, "sim", "--seed", "1", "--data-dir", dir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    std::ifstream in(dir + "/replays/000001-classic.qvreplay", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Prints the figures; false when they could not be made.
bool RunReplayCheckBench() {
    const std::string dir = qvtest::MakeTempDir("quorvane-replay-bench");
    // Past stage 95 the built-in player loses on purpose: about ten minutes of play.
    const std::string bytes = RecordGame(dir, 95);
    if (bytes.empty()) {
        std::fprintf(stderr, "server_bench: the sim did not record the game\n");
        qvtest::RemoveTree(dir);
        return false;
    }
    qvserver::ReplayChecker checker(QV_SOURCE_ASSETS);
    if (!checker.Ready()) {
        std::fprintf(stderr, "server_bench: %s\n", checker.StartError().c_str());
        qvtest::RemoveTree(dir);
        return false;
    }
    // The first check warms the checking game's pools; the figure is the best of the next three.
    double best = 1e9;
    qvserver::ReplayVerdict verdict;
    for (int i = 0; i < 4; ++i) {
        verdict = checker.Play(bytes);
        if (!verdict.confirmed) {
            std::fprintf(stderr, "server_bench: the recorded game did not play back: %s\n", verdict.difference.c_str());
            qvtest::RemoveTree(dir);
            return false;
        }
        if (i > 0 && verdict.cpuSeconds < best) best = verdict.cpuSeconds;
    }
    const double minutes = static_cast<double>(verdict.frames) / 60.0 / 60.0;
    std::printf(
        "replay check of a %.1f-minute classic game (stage %lld, %u frames): %.3f s of one core, %.0f frames/s; "
        "replay file %zu bytes\n",
        minutes, static_cast<long long>(verdict.stage), verdict.frames, best,
        static_cast<double>(verdict.frames) / best, bytes.size());
    qvtest::RemoveTree(dir);
    return true;
}
