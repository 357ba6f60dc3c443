// `quorvane shot` as a player's build runs it: a child process with no
// display, writing a PNG of what the window would show.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/render/RenderShots.h"
#include "tests/support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;

// `exitCode` stays -1 when the shell did not end by a normal exit, a value that none of the
// expected codes 0, 1 and 2 can match.
struct ShotRun {
    int exitCode = -1;
    std::string stderrText;
};

// Makes one shell word of any text. Nothing can be escaped inside single quotes, so a quote in the
// text closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty
// text becomes '', which still counts as an argument.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the binary through the shell and waits for it, so stderr.txt is complete when it is read
// back. `dir` must exist already. Each run in the same folder overwrites that file, so a message
// from an earlier run cannot satisfy a later check.
ShotRun Shot(const fs::path& dir, const std::vector<std::string>& args) {
    std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + Quote(QV_BINARY) + " shot";
    for (const auto& a : args) cmd += " " + Quote(a);
    const fs::path err = dir / "stderr.txt";
    cmd += " 2>" + Quote(err.string()) + " >/dev/null";
    ShotRun run;
    const int status = std::system(cmd.c_str());
    // std::system answers a wait status, not the exit code itself: on Linux, exit code 2 comes
    // back as 512.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    run.stderrText = ss.str();
    return run;
}

TEST(Shot, DrawsTheStartSceneWithoutADisplay) {
    testing_support::TempDir dir;
    const fs::path out = dir.path() / "start.png";
    const ShotRun run = Shot(dir.path(), {"--out", out.string(), "--size", "270x480", "--seconds", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    render_test::Picture picture;
    ASSERT_TRUE(render_test::Picture::Load(out, picture));
    EXPECT_EQ(picture.width, 270);
    EXPECT_EQ(picture.height, 480);
    render_test::ExpectMatchesReference(picture, "start_scene");
}

// The home screen once its buttons are in, a home dialog over the field, and
// the overlay's message box over everything, as a player sees them.
TEST(Shot, HomeDialogAndMessageBoxMatchTheirReferences) {
    // `name` is both the reference picture's name and the label on failures; `script` holds one
    // JSON command per line.
    struct Case {
        const char* name;
        const char* script;
    };
    // The "\n" pieces stand outside the raw strings because a raw string would keep the backslash
    // and the n as two characters.
    const Case cases[] = {
        {"home_screen", R"({"cmd":"set_profile","profile":{"TutorialFlag":15,"Coin":1250,"Level":4,"CurExp":40}})"
                        "\n"
                        R"({"cmd":"step","frames":180})"
                        "\n"},
        {"level_info", R"({"cmd":"set_profile","profile":{"TutorialFlag":15,"Coin":1250,"Level":4,"CurExp":40}})"
                       "\n"
                       R"({"cmd":"step","frames":150})"
                       "\n"
                       R"({"cmd":"click","name":"levelInfoBtn"})"
                       "\n"
                       R"({"cmd":"step","frames":60})"
                       "\n"},
        {"quit_prompt", R"({"cmd":"step","frames":150})"
                        "\n"
                        R"({"cmd":"key","key":"back"})"
                        "\n"
                        R"({"cmd":"step","frames":30})"
                        "\n"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        const fs::path script = dir.path() / "script.jsonl";
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before the child opens it.
        std::ofstream(script) << c.script;
        const fs::path out = dir.path() / "shot.png";
        const ShotRun run = Shot(
            dir.path(), {"--out", out.string(), "--script", script.string(), "--size", "270x480", "--seconds", "0"});
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.stderrText;
        // Exit code 0 is not proof enough, since a script line that is not JSON leaves it at 0, as
        // the next test shows.
        EXPECT_EQ(run.stderrText.find("shot:"), std::string::npos) << c.name << ": " << run.stderrText;
        render_test::Picture picture;
        ASSERT_TRUE(render_test::Picture::Load(out, picture)) << c.name;
        render_test::ExpectMatchesReference(picture, c.name);
    }
}

TEST(Shot, RunsTheScriptFirstAndNamesTheLinesThatFail) {
    testing_support::TempDir dir;
    const fs::path script = dir.path() / "script.jsonl";
    std::ofstream(script) << "{\"cmd\":\"step\",\"frames\":3}\n\nnot json\n{\"cmd\":\"state\"}\n";
    const fs::path out = dir.path() / "after.png";
    const ShotRun run =
        Shot(dir.path(), {"--out", out.string(), "--script", script.string(), "--size", "90x160", "--seconds", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stderrText.find("script.jsonl:3: not a JSON line"), std::string::npos) << run.stderrText;
    EXPECT_TRUE(fs::exists(out));
}

TEST(Shot, BadOptionsAreRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
        int code;
    };
    testing_support::TempDir dir;
    const std::string out = (dir.path() / "x.png").string();
    // Bad options and an unreadable script end with 2, a picture that cannot be written with 1.
    // 10x10 is well formed but refused, while the last row's 32x32 gets as far as the writing.
    const Case cases[] = {
        {{"--seconds", "1"}, "--out FILE.png is required", 2},
        {{"--out", out, "--size", "big"}, "--size takes WxH", 2},
        {{"--out", out, "--size", "10x10"}, "--size takes WxH", 2},
        {{"--out", out, "--seconds", "-1"}, "--seconds takes a number", 2},
        {{"--out", out, "--script", (dir.path() / "missing.jsonl").string()}, "missing.jsonl: cannot be read", 2},
        {{"--out", (dir.path() / "no" / "such" / "dir.png").string(), "--size", "32x32", "--seconds", "0"},
         "cannot be written",
         1},
    };
    for (const Case& c : cases) {
        const ShotRun run = Shot(dir.path(), c.args);
        EXPECT_EQ(run.exitCode, c.code) << c.message << ": " << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
    }
    // The refused rows share `out`, so one check after the loop covers them all.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
