// The game's screens through the automation protocol: start-up to home with
// nothing to sign in to, a classic game's first tutorial, the back key and
// the language of the texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

using nlohmann::json;
using testing_support::Click;
using testing_support::Find;
using testing_support::Lines;
using testing_support::RunSim;
using testing_support::TempDir;

namespace {

// Seconds become frames of 1/60 s, so Step(2.5) stands for 150 frames; Frames is for tests that
// must hit an exact frame.
json Step(double seconds) { return {{"cmd", "step"}, {"seconds", seconds}}; }
json Frames(int frames) { return {{"cmd", "step"}, {"frames", frames}}; }
const json kState = {{"cmd", "state"}};
const json kBack = {{"cmd", "key"}, {"key", "back"}};

// Two runs share one data directory: the first sets 777 coins and quits, which saves them, and the
// second must read them back from disk and show them.
TEST(UiScreens, OfflineStartUpTracesThe13GgLPathLiftsTheLockAndShowsTheSavedCoins) {
    TempDir dir;
    const auto first = RunSim({"--data-dir", dir.path().string()},
                              Lines({{{"cmd", "set_profile"}, {"profile", {{"Coin", 777}}}}, {{"cmd", "quit"}}}));
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    const auto run = RunSim({"--data-dir", dir.path().string(), "--lang", "en"},
                            Lines({Frames(1), kState, Step(1), Find("goldAmountTxt"), Find("UserGoldUI"), kState}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 6u) << run.stderrText;
    // Index 1 is the state after a single frame, so the lock must already be open by then. The
    // answers from index 3 on follow the further second.
    const json& state = run.responses[1];
    EXPECT_EQ(state["curStep"], "13GgL");
    EXPECT_EQ(state["overlay"]["screenLock"]["open"], false);
    EXPECT_EQ(state["uiMode"], 0);
    EXPECT_EQ(run.responses[3]["text"], "777");
    EXPECT_EQ(run.responses[4]["active"], true);  // popped in at 0.9 s
    EXPECT_EQ(run.responses[5]["profile"]["Coin"], 777);
}

// The state must contain "openPanels": the const operator[] may not be used with a missing key.
// Callers that walk mixed answers check contains() first.
bool IsOpen(const json& state, const std::string& panel) {
    for (const json& name : state["openPanels"])
        if (name == panel) return true;
    return false;
}

TEST(UiScreens, TheFirstGameShowsItsTutorialWhichIgnoresATapAt19AndClosesOnceAt21) {
    // The run is deterministic: a first run finds the frame the overlay opens in.
    std::vector<json> probe = {Step(2.5), Click("gameStartBtn")};
    // One state per frame, for 60 frames after the click, gives the opening to the exact frame; a
    // longer step would only give a range.
    for (int i = 0; i < 60; ++i) {
        probe.push_back(Frames(1));
        probe.push_back(kState);
    }
    const auto first = RunSim({"--lang", "en"}, Lines(probe));
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    int openedAt = -1;
    // Step and click answers carry no panel list and are passed over; the first state with the
    // tutorial open ends the search.
    for (const json& r : first.responses)
        if (r.contains("openPanels") && IsOpen(r, "TutorialUI")) {
            openedAt = r["frame"].get<int>();
            EXPECT_EQ(r["uiMode"], 1);
            EXPECT_EQ(r["timeScale"], 0.0);  // the game clock stops under the overlay
            EXPECT_TRUE(IsOpen(r, "IngameStageDirectorUI"));
            break;
        }
    // openedAt is still -1 if no state showed the panel, and the frame arithmetic below would then
    // be meaningless.
    ASSERT_GT(openedAt, 0) << "the first tutorial never opened";
    // The frame of the click's own answer is the base for the second run: with a click at frame
    // 151 and an opening at 170, it would step 19 frames to land on the opening. From there a tap
    // counts as one frame, so 113 + 1 = 114 frames is 1.9 s, and 11 + 1 more make 126, or 2.1 s.
    const int clickFrame = first.responses[1]["frame"].get<int>();
    // A tap in the frame 1.9 s after the opening (114 frames), then one 2.1 s after (126).
    const auto run = RunSim({"--lang", "en"}, Lines({Step(2.5),
                                                     Click("gameStartBtn"),
                                                     Frames(openedAt - clickFrame),
                                                     Find("messageTxt"),
                                                     Frames(113),
                                                     {{"cmd", "tap"}},
                                                     kState,
                                                     Frames(11),
                                                     {{"cmd", "tap"}},
                                                     Frames(1),
                                                     kState,
                                                     Frames(30),
                                                     {{"cmd", "tap"}},
                                                     kState}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // One answer per command: 5 and 8 are the first two taps, 6 and 10 the states that follow
    // them, and 13 the state after the third tap. A command added to the script moves these
    // indexes.
    ASSERT_EQ(run.responses.size(), 14u) << run.stderrText;
    EXPECT_EQ(run.responses[3]["text"], "Tap to shoot!\n\rBring the boss's number to 0.");
    // The early tap does reach the close button, as the later one does at index 8. It is the panel
    // that ignores it, not the hit test that misses.
    EXPECT_EQ(run.responses[5]["hit"], "closeBtn");
    EXPECT_TRUE(IsOpen(run.responses[6], "TutorialUI"));  // 1.9 s: still locked
    EXPECT_EQ(run.responses[8]["hit"], "closeBtn");
    const json& after = run.responses[10];  // the frame after: the game has taken the close
    EXPECT_FALSE(IsOpen(after, "TutorialUI"));
    EXPECT_EQ(after["timeScale"], 1.0);
    // The same close that restarts the clock has also marked the tutorial in the profile.
    EXPECT_EQ(after["profile"]["TutorialFlag"], 1);
    EXPECT_TRUE(after["game"]["flyingProjectiles"].empty());  // the closing tap fired nothing
    // The next tap is a shot.
    EXPECT_EQ(run.responses[13]["game"]["heldProjectiles"].get<int>() + 1, after["game"]["heldProjectiles"].get<int>());
}

TEST(UiScreens, TheBackKeyAsksToQuitInTheChosenLanguageAndNoClosesTheQuestion) {
    struct Case {
        const char* lang;
        const char* message;
        const char* no;
    };
    // Both languages run the same script, so a text that ignored the language option would fail in
    // one of them.
    for (const Case& c :
         {Case{"en", "Do you want to quit the game?", "No"}, Case{"ko", "게임을 종료하시겠습니까?", "아니오"}}) {
        // The state is read twice, at index 2 with the question open and at index 4 after the
        // click on its no button.
        const auto run = RunSim({"--lang", c.lang}, Lines({Step(0.5), kBack, kState, Click("noBtn"), kState}));
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_EQ(run.responses.size(), 5u);
        const json& box = run.responses[2]["overlay"]["messageBox"];
        EXPECT_EQ(box["open"], true) << c.lang;
        // The comparison is byte by byte, so this source must stay in UTF-8 for the Korean texts
        // to match.
        EXPECT_EQ(box["message"], c.message);
        EXPECT_EQ(box["no"], c.no);
        EXPECT_EQ(run.responses[4]["overlay"]["messageBox"]["open"], false);
    }
}

}  // namespace
