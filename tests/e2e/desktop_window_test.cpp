// The windowed game as a Linux player meets it, on an X server of its own
// (Xvfb): the settings file in $XDG_CONFIG_HOME/quorvane (the old place in the
// data directory still read), the window's size and full screen kept for the
// next start, a log of each run in $XDG_STATE_HOME/quorvane, and no lines of
// the audio libraries' device search on the terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "QuorvaneVersion.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A child process with its standard error in a file; killed if still running at the end.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& errFile,
               int outFd = -1) {
        pid = fork();
        if (pid == 0) {
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, STDERR_FILENO);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(outFd >= 0 ? outFd : null, STDOUT_FILENO);
            for (const std::string& e : env) {
                if (e.empty()) continue;
                const size_t eq = e.find('=');
                if (eq == std::string::npos) unsetenv(e.c_str());
                else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    // The exit code after SIGTERM, or -1 when it had to be killed.
    int Stop() {
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 600; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
};

// Waits (up to a minute; a busy machine is slow) until the file holds `text`.
// The file's inode, 0 when there is none.
ino_t InodeOf(const fs::path& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Waits until `file` holds `text`; a file that is still the inode `stale` does not count (a run's log
// replaces the last run's only once the run has started).
bool WaitFor(const fs::path& file, const std::string& text, ino_t stale = 0) {
    for (int i = 0; i < 1200; ++i) {
        const ino_t now = InodeOf(file);
        if (now != 0 && now != stale && Read(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class DesktopWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Xvfb picks a free display and writes its number to the pipe.
        server.Start(
            {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"},
            {}, home.path() / "xvfb.log", -1);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << Read(home.path() / "xvfb.log");
        display = ":" + number;
    }
    std::vector<std::string> Env() const {
        return {testing_support::WindowProcessAsanOptions(),
                "DISPLAY=" + display,
                "WAYLAND_DISPLAY",
                "SDL_VIDEODRIVER",
                "SDL_AUDIODRIVER",
                "XDG_CONFIG_HOME=" + (home.path() / "config").string(),
                "XDG_DATA_HOME=" + (home.path() / "data").string(),
                "XDG_STATE_HOME=" + (home.path() / "state").string(),
                "HOME=" + home.path().string()};
    }
    // One run of the windowed game: up until its window shows, `runFor` more (a few frames), then SIGTERM.
    // Its exit code.
    int Play(const std::vector<std::string>& args, std::string* stderrText,
             std::chrono::milliseconds runFor = std::chrono::milliseconds(300)) {
        std::vector<std::string> argv = {QV_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        Child game;
        const fs::path err = home.path() / "stderr.txt";
        const ino_t lastRunsLog = InodeOf(Log());
        game.Start(argv, Env(), err);
        const bool shown = WaitFor(Log(), "video driver", lastRunsLog);
        std::this_thread::sleep_for(runFor);
        const int code = game.Stop();
        *stderrText = Read(err);
        EXPECT_TRUE(shown) << "no window in a minute: " << *stderrText;
        return code;
    }
    fs::path Config() const { return home.path() / "config" / "quorvane" / "config.json"; }
    fs::path OldConfig() const { return home.path() / "data" / "quorvane" / "config.json"; }
    fs::path Log(int age = 0) const {
        return home.path() / "state" / "quorvane" / (age ? "quorvane." + std::to_string(age) + ".log" : "quorvane.log");
    }

    testing_support::TempDir home;
    Child server;
    std::string display;
};

TEST_F(DesktopWindow, SettingsAndTheWindowAreKeptWhereLinuxKeepsThemAndEachRunLeavesALog) {
    // An earlier build's settings file, in the data directory.
    fs::create_directories(OldConfig().parent_path());
    const std::string old = json{{"reducedMotion", true}, {"titleId", "QUORVANE"}}.dump();
    std::ofstream(OldConfig()) << old;

    std::string err;
    ASSERT_EQ(Play({"--window", "400x711"}, &err), 0) << err;
    for (const std::string& line : {std::string("ALSA lib"), std::string("pcm.c")})
        EXPECT_EQ(err.find(line), std::string::npos) << "the sound device search reached the terminal:\n" << err;
    const json kept = json::parse(Read(Config()), nullptr, false);
    ASSERT_TRUE(kept.is_object()) << Read(Config());
    ASSERT_TRUE(kept.contains("window") && kept["window"].is_object()) << Read(Config()) << "\n" << Read(Log());
    EXPECT_EQ(kept["window"].value("width", 0), 400);
    EXPECT_EQ(kept["window"].value("height", 0), 711);
    EXPECT_EQ(kept.value("reducedMotion", false), true) << "what the old file held is carried over";
    EXPECT_EQ(kept.value("titleId", ""), "QUORVANE");
    EXPECT_EQ(Read(OldConfig()), old) << "the old file is left as it was";
    struct stat st {};
    ASSERT_EQ(stat(Config().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "it may hold the game-services account's key";
    EXPECT_EQ(Read(Log()).rfind(std::string("quorvane ") + QV_APP_VERSION, 0), 0u) << Read(Log());
    EXPECT_NE(Read(Log()).find("window 400x711"), std::string::npos) << Read(Log());

    // The next start opens the window as it was left; the first run's log moves on.
    ASSERT_EQ(Play({}, &err), 0) << err;
    EXPECT_NE(Read(Log()).find("window 400x711"), std::string::npos) << Read(Log());
    EXPECT_NE(Read(Log(1)).find("command: quorvane --window 400x711"), std::string::npos) << Read(Log(1));

    // Full screen is kept too, and the window's own size stays for when it leaves it; also by a player who
    // quits at once, the window shown but the game still starting (SIGTERM before the first frame).
    ASSERT_EQ(Play({"--fullscreen"}, &err, std::chrono::milliseconds(0)), 0) << err;
    const json full = json::parse(Read(Config()), nullptr, false);
    ASSERT_TRUE(full.is_object()) << Read(Config());
    EXPECT_EQ(full.value("fullscreen", false), true) << full.dump();
    ASSERT_TRUE(full.contains("window") && full["window"].is_object()) << full.dump();
    EXPECT_EQ(full["window"].value("width", 0), 400) << full.dump();
    ASSERT_EQ(Play({}, &err), 0) << err;
    EXPECT_NE(Read(Log()).find("window 1920x1080"), std::string::npos) << Read(Log());
}

}  // namespace
