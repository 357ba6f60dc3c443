// Queries change nothing of the game: a script with extra `find`s and `state`s
// plays the same game, frame by frame, as one without them; and the built-in
// player switched off fires nothing from the next frame on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/SimProcess.h"

using nlohmann::json;
using testing_support::Click;
using testing_support::Find;
using testing_support::Lines;
using testing_support::RunSim;

namespace {

const json kStep = {{"cmd", "step"}};
const json kState = {{"cmd", "state"}};

// The objects a script might look at: the items screen's pictures, the home
// and in-game texts, the character's and the boss's scene objects.
const char* const kLookedAt[] = {"curEquipItemImg", "equipItemFx", "ingameCurScoreTxt", "goldAmountTxt", "comboTxt"};

// The script: the items screen opened, left and opened again, then a classic
// game played by the built-in player, one frame at a time; `state` after each
// step, and a look at the items screen's pictures at the end.
std::vector<json> Script() {
    std::vector<json> s = {{{"cmd", "step"}, {"frames", 150}}};
    s.push_back(Click("itemsBtn"));
    for (int i = 0; i < 70; ++i) s.push_back(kStep);
    s.push_back(Click("itemsCloseBtn"));
    for (int i = 0; i < 30; ++i) s.push_back(kStep);
    s.push_back(Click("itemsBtn"));
    for (int i = 0; i < 40; ++i) s.push_back(kStep);
    s.push_back(Find("equipItemFx"));
    s.push_back(Find("curEquipItemImg"));
    s.push_back(Click("itemsCloseBtn"));
    s.push_back({{"cmd", "autoplay"}, {"on", true}, {"maxStage", 1}});
    // (the game is lost on stage 2, after some 650 frames)
    for (int i = 0; i < 1100; ++i) {
        s.push_back(kStep);
        s.push_back(kState);
    }
    return s;
}

TEST(SimQueries, AScriptWithExtraQueriesPlaysTheSameGameFrameByFrame) {
    const std::vector<json> script = Script();
    std::vector<json> queried;
    std::vector<size_t> own;  // where each line of the script sits among the queried lines
    for (const json& line : script) {
        for (const char* name : kLookedAt) queried.push_back(Find(name));
        queried.push_back(kState);
        own.push_back(queried.size());
        queried.push_back(line);
    }
    const auto plain = RunSim({}, Lines(script));
    const auto looked = RunSim({}, Lines(queried));
    ASSERT_EQ(plain.exitCode, 0) << plain.stderrText;
    ASSERT_EQ(looked.exitCode, 0) << looked.stderrText;
    ASSERT_EQ(plain.responses.size(), script.size());
    ASSERT_EQ(looked.responses.size(), queried.size());
    for (size_t i = 0; i < script.size(); ++i)
        ASSERT_EQ(looked.responses[own[i]], plain.responses[i]) << "line " << i << ": " << script[i].dump();
    // the game was played: stages cleared and lost
    const json& last = plain.responses.back();
    EXPECT_GE(last["game"]["gameOverCount"].get<int>(), 1);
    EXPECT_GE(last["autoplay"]["stages"].size(), 1u);
}

TEST(SimQueries, TheBuiltInPlayerSwitchedOffFiresNothingFromTheNextFrameOn) {
    // Where the built-in player first decides to fire: after that frame its tap waits for the next.
    std::vector<json> script = {{{"cmd", "autoplay"}, {"on", true}}};
    for (int i = 0; i < 900; ++i) {
        script.push_back(kStep);
        script.push_back(kState);
    }
    const auto on = RunSim({}, Lines(script));
    ASSERT_EQ(on.exitCode, 0) << on.stderrText;
    ASSERT_EQ(on.responses.size(), script.size());
    size_t decided = 0;
    for (size_t i = 2; i < on.responses.size() && !decided; i += 2)
        if (on.responses[i]["autoplay"]["shots"] == 1) decided = i;
    ASSERT_GT(decided, 0u) << "the built-in player never fired";
    const int held = on.responses[decided]["game"]["heldProjectiles"];
    ASSERT_EQ(on.responses[decided + 2]["game"]["heldProjectiles"], held - 1) << "left on, it fires in the next frame";

    // The same run switched off right after that frame.
    std::vector<json> off(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(decided) + 1);
    off.push_back({{"cmd", "autoplay"}, {"on", false}});
    for (int i = 0; i < 120; ++i) {
        off.push_back(kStep);
        off.push_back(kState);
    }
    const auto run = RunSim({}, Lines(off));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), off.size());
    for (size_t i = decided + 3; i < run.responses.size(); i += 2) {
        const json& game = run.responses[i]["game"];
        ASSERT_EQ(game["heldProjectiles"], held) << "frame " << run.responses[i]["frame"];
        ASSERT_TRUE(game["flyingProjectiles"].empty()) << "frame " << run.responses[i]["frame"];
        ASSERT_EQ(run.responses[i]["autoplay"]["shots"], 0);
    }
}

}  // namespace
