// The executable's command line: every command answers --help (each of its
// options listed) and --version with exit 0, refuses what it does not know,
// and `quorvane` without a display plays its demo game on a throwaway data
// directory, never on the player's own.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuorvaneVersion.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

namespace {

using testing_support::RunQuorvane;
using testing_support::TempDir;

// The help test adds these to a case's own options when the command runs the game, so an option
// that such commands share belongs here once and not in each case. The order does not matter, as
// each entry is searched for on its own.
const std::vector<std::string> kGameRunOptions = {"--data-dir",     "--server", "--lang", "--seed",
                                                  "--game-setting", "--assets", "--help", "--version"};

// Help is asked for alone, after a command, in its short form and after another option with its
// value; each way must print the usage text and exit 0.
TEST(CommandLine, EveryCommandListsEachOfItsOptionsAndExitsZero) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> options;  // beside kGameRunOptions where the command runs the game
        // False also turns on the opposite check, that the help does not offer --seed.
        bool gameRun;
    };
    const Case cases[] = {
        {{"--help"}, {"--fullscreen", "--window", "sim", "shot", "replay", "check-assets"}, true},
        {{"play", "-h"}, {"--fullscreen", "--window"}, true},
        {{"sim", "--help"}, {}, true},
        {{"sim", "--seed", "3", "--help"}, {}, true},
        {{"shot", "--help"}, {"--out", "--seconds", "--script", "--replay", "--size"}, true},
        {{"replay", "--help"}, {"--fast", "--digests", "--window"}, true},
        {{"check-assets", "--help"}, {"--assets", "--help", "--version"}, false},
    };
    for (const Case& c : cases) {
        // Names a case by its first and last word, so "shot --help" for the shot case; a case of
        // one word shows it twice, "--help --help".
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const auto run = RunQuorvane(c.args, "");
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        // rfind with position 0 can match only at the very start, so this tests a prefix: the
        // usage line must come before any other output.
        EXPECT_EQ(run.stdoutText.rfind("usage: quorvane", 0), 0u) << run.stdoutText;
        std::vector<std::string> wanted = c.options;
        // The two sim cases bring no options of their own, so for them exactly the eight shared
        // ones are looked for. The check-assets case keeps just its own three.
        if (c.gameRun) wanted.insert(wanted.end(), kGameRunOptions.begin(), kGameRunOptions.end());
        for (const std::string& option : wanted)
            EXPECT_NE(run.stdoutText.find(option), std::string::npos) << option << " is not listed:\n"
                                                                      << run.stdoutText;
        if (!c.gameRun) { EXPECT_EQ(run.stdoutText.find("--seed"), std::string::npos) << "an option it does not take"; }
    }
}

TEST(CommandLine, VersionIsTheBuildsOneVersionString) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"sim", "--version"}, {"check-assets", "--version"}}) {
        const auto run = RunQuorvane(args, "");
        EXPECT_EQ(run.exitCode, 0);
        // The whole output is compared, not searched, so an extra line before or after the version
        // fails too.
        EXPECT_EQ(run.stdoutText, std::string("quorvane ") + QV_APP_VERSION + "\n");
    }
}

TEST(CommandLine, WhatACommandDoesNotTakeStopsItWithExitTwo) {
    struct Case {
        std::vector<std::string> args;
        // A part of the message, searched for anywhere in standard error.
        std::string said;
    };
    // The --window values fail in three ways, with one message: no height, a size of the right
    // form that is still refused (100x50), and no value at all. Options are checked per command:
    // --fullscreen is listed by the bare command but unknown to sim.
    const Case cases[] = {
        {{"replay-all"}, "no command \"replay-all\""},
        {{"--window", "100"}, "--window takes WxH"},
        {{"--window", "100x50"}, "--window takes WxH"},
        {{"--window"}, "--window takes WxH"},
        {{"--no-such"}, "unknown option \"--no-such\""},
        {{"sim", "--fullscreen"}, "unknown option \"--fullscreen\""},
        {{"check-assets", "--seed", "1"}, "unknown option \"--seed\""},
        {{"sim", "--lang", "kr"}, "--lang takes ko or en, not \"kr\""},
        {{"--lang", ""}, "--lang takes ko or en, not \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto run = RunQuorvane(c.args, "");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.stderrText.find(c.said), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find("--help"), std::string::npos) << "says where the options are: " << run.stderrText;
    }
}

// Without a display the built-in player plays one game headless. It must not
// play on the profile of the player whose machine it is.
TEST(CommandLine, WithoutADisplayTheDemoGameLeavesThePlayersDataAlone) {
    TempDir home;
    // Every directory variable points inside the temporary home. The data directory is the home
    // itself, so a game using its default place would write to quorvane/prefs.json right below it,
    // which is the path checked after the run.
    const std::vector<std::string> noDisplay = {"DISPLAY",
                                                "WAYLAND_DISPLAY",
                                                "XDG_DATA_HOME=" + home.path().string(),
                                                "XDG_CONFIG_HOME=" + (home.path() / "config").string(),
                                                "XDG_STATE_HOME=" + (home.path() / "state").string(),
                                                "HOME=" + home.path().string()};
    const auto demo = RunQuorvane({}, "", noDisplay);
    ASSERT_EQ(demo.exitCode, 0) << demo.stderrText;
    EXPECT_NE(demo.stdoutText.find("the game ended after"), std::string::npos) << demo.stdoutText;
    EXPECT_FALSE(std::filesystem::exists(home.path() / "quorvane" / "prefs.json"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "config" / "quorvane"));

    // --data-dir names where it plays, and there it keeps its data.
    const auto kept = RunQuorvane({"--data-dir", (home.path() / "demo").string()}, "", noDisplay);
    ASSERT_EQ(kept.exitCode, 0) << kept.stderrText;
    // The environment is the same as before, so only the option decides the place. Finding
    // prefs.json here also shows that a demo game does write that file, which gives its absence
    // above a meaning.
    EXPECT_TRUE(std::filesystem::exists(home.path() / "demo" / "prefs.json"));
}

}  // namespace
