// The ad break through the automation protocol: state.ads, asking for a
// video, the close control as a button reachable by `click` once it shows,
// and `step` playing a clip to its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/SimProcess.h"

using nlohmann::json;
using testing_support::Lines;
using testing_support::RunSim;

namespace {

// The nested braces become a JSON object, not an array, because every inner list is a pair that
// starts with a string.
json Step(double seconds) { return {{"cmd", "step"}, {"seconds", seconds}}; }
const json kState = {{"cmd", "state"}};
const json kShow = {{"cmd", "ads_show"}};
const json kClose = {{"cmd", "click"}, {"name", "adCloseBtn"}};

// Responses are read by position, so a request added or removed in the middle shifts every later
// index below, along with the expected count of 13. No step lies between the first show and the
// first click, so that click meets a clip at its very start.
TEST(AdsVideo, TheCloseControlIsClickableAfterFiveSecondsAndAWatchedClipEndsWithFinished) {
    const auto run = RunSim({"--lang", "en"}, Lines({Step(0.1), kState,                              // 0, 1
                                                     kShow, kState, kClose,                          // 2, 3, 4
                                                     Step(5.1), kState, kClose, Step(0.05), kState,  // 5..9
                                                     kShow, Step(15), kState}));                     // 10, 11, 12
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // A fatal check, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(run.responses.size(), 13u) << run.stderrText;
    const json& idle = run.responses[1]["ads"];
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(idle["ready"], (json{{"primary", true}, {"second", false}}));  // no server configured
    EXPECT_TRUE(idle["playing"].is_null());
    EXPECT_TRUE(idle["clip"].is_null());

    const json& playing = run.responses[3]["ads"];
    EXPECT_EQ(playing["playing"], "primary");
    EXPECT_EQ(playing["clip"]["canClose"], false);
    EXPECT_EQ(run.responses[4]["ok"], false);  // the close control is not there yet
    EXPECT_EQ(run.responses[4]["error"], "button \"adCloseBtn\" is not active");

    EXPECT_EQ(run.responses[6]["ads"]["clip"]["canClose"], true);
    EXPECT_EQ(run.responses[7]["ok"], true);
    const json& closed = run.responses[9]["ads"];
    EXPECT_TRUE(closed["playing"].is_null());
    // Answers accumulate over the run: the closed clip's stays at index 0, and the watched one's
    // is added at index 1.
    ASSERT_EQ(closed["answers"].size(), 1u);
    EXPECT_EQ(closed["answers"][0]["result"], "Skipped");

    const json& watched = run.responses[12]["ads"];
    EXPECT_TRUE(watched["playing"].is_null());
    ASSERT_EQ(watched["answers"].size(), 2u);
    EXPECT_EQ(watched["answers"][1]["result"], "Finished");
    EXPECT_EQ(watched["ready"]["primary"], true);  // the next clip loaded
}

// A refused request does not end the run: the later ones are still answered and the exit code
// stays 0.
TEST(AdsVideo, TheServerRequestRefusesWhatIsNotAnHttpAddress) {
    const auto run = RunSim({}, Lines({{{"cmd", "ads_server"}, {"url", "file:///etc/passwd"}},
                                       {{"cmd", "ads_server"}, {"url", 5}},
                                       {{"cmd", "ads_server"}, {"url", ""}}}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 3u);
    EXPECT_EQ(run.responses[0]["ok"], false);
    EXPECT_EQ(run.responses[1]["ok"], false);
    EXPECT_EQ(run.responses[2]["ok"], true);
}

}  // namespace
