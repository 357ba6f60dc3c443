// The same replay, the same game on every build: games the built-in player
// plays as the solvability checks do (a classic game from a new profile, its
// tutorials included; a challenge's first set) are recorded in the sim, then
// played back in the sim, in the window (`quorvane replay` under Xvfb) and
// in the game server's checker, and the state digest of every frame must agree.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/replay/StateDigest.h"
#include "server/ReplayCheck.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

namespace {

using nlohmann::json;
using testing_support::Lines;
using testing_support::RunSim;
namespace fs = std::filesystem;

// The replays of a short classic game from a new profile (seed 1) and of the
// first set of the first challenge.
std::vector<fs::path> RecordGames(const fs::path& dir) {
    const std::vector<json> requests = {
        {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 8}},
        {{"cmd", "step"}, {"frames", 8000}},
        {{"cmd", "autoplay"}, {"on", false}},
        testing_support::Click("homeBtn"),
        {{"cmd", "step"}, {"frames", 120}},
        {{"cmd", "start_challenge"}, {"id", "challenge_1"}, {"set", 0}},
        {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 0}},
        {{"cmd", "step"}, {"frames", 4000}},
        {{"cmd", "quit"}},
    };
    const auto run = RunSim({"--seed", "1", "--data-dir", dir.string()}, Lines(requests));
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    return {dir / "replays" / "000001-classic.qvreplay", dir / "replays" / "000002-challenge.qvreplay"};
}

std::vector<std::string> SimDigests(const fs::path& file) {
    const auto run = RunSim(
        {}, Lines({{{"cmd", "replay"}, {"file", file.string()}}, {{"cmd", "replay_digests"}, {"frames", 100000}}}));
    std::vector<std::string> digests;
    if (run.responses.size() != 2 || run.responses[1].value("state", "") != "matched") {
        ADD_FAILURE() << "the sim did not play " << file << " as recorded: " << run.stderrText
                      << (run.responses.empty() ? json() : run.responses.back()).dump();
        return digests;
    }
    for (const json& d : run.responses[1]["digests"]) digests.push_back(d.get<std::string>());
    return digests;
}

// `quorvane replay FILE --fast --digests OUT` in a small window on a virtual display.
int WindowDigests(const fs::path& file, const fs::path& out) {
    const pid_t pid = fork();
    if (pid == 0) {
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string asan = testing_support::WindowProcessAsanOptions();
        if (!asan.empty()) putenv(const_cast<char*>(asan.c_str()));
        freopen("/dev/null", "w", stdout);
        const std::string f = file.string(), o = out.string();
        execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 640x480x24", QV_BINARY, "replay", f.c_str(), "--fast",
               "--window", "180x320", "--digests", o.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ReplayBuilds, TheWindowPlaysEveryFrameOfARecordedGameAsTheSimDoes) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xvfb-run and Xvfb (Debian's xvfb, which scripts/setup installs)";
    testing_support::TempDir dir;
    for (const fs::path& file : RecordGames(dir.path())) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_TRUE(fs::exists(file));
        const std::vector<std::string> sim = SimDigests(file);
        ASSERT_GT(sim.size(), 300u);
        const fs::path out = dir.path() / (file.stem().string() + ".digests");
        ASSERT_EQ(WindowDigests(file, out), 0) << "quorvane replay in the window";
        std::ifstream in(out);
        std::vector<std::string> window;
        for (std::string line; std::getline(in, line);) window.push_back(line);
        ASSERT_EQ(window.size(), sim.size());
        for (size_t f = 0; f < sim.size(); ++f)
            ASSERT_EQ(window[f], sim[f]) << "the window parts from the sim at frame " << f;
    }
}

// The server's checker plays in this process, with the game's own code built into the server.
TEST(ReplayBuilds, TheServersCheckerPlaysEveryFrameOfARecordedGameAsTheSimDoes) {
    testing_support::TempDir dir;
    qvserver::ReplayChecker checker(QV_SOURCE_ASSETS);
    ASSERT_TRUE(checker.Ready()) << checker.StartError();
    for (const fs::path& file : RecordGames(dir.path())) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::string> sim = SimDigests(file);
        ASSERT_GT(sim.size(), 300u);
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> server;
        const qvserver::ReplayVerdict verdict = checker.Play(
            bytes, [&](uint32_t, uint64_t digest) { server.push_back(quorvane::StateDigest::Hex(digest)); });
        ASSERT_TRUE(verdict.confirmed) << verdict.difference;
        ASSERT_EQ(server.size(), sim.size());
        for (size_t f = 0; f < sim.size(); ++f)
            ASSERT_EQ(server[f], sim[f]) << "the server parts from the sim at frame " << f;
    }
}

}  // namespace
