/*
 * A step may carry "dt", the length of its frames in seconds, and these tests pin down how long
 * that holds and which values are refused. Scripts go to the sim through RunSim, and the running
 * frame and time totals in the answers show what was really simulated. Both totals add up over a
 * script, so each expected value builds on the steps before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/SimProcess.h"

using testing_support::RunSim;

namespace {

TEST(SimStep, FramesOfAnotherLengthForOneStep) {
    const auto run = RunSim({}, R"({"cmd":"step","seconds":1,"dt":0.0333333333}
{"cmd":"step","frames":1}
{"cmd":"step","frames":4,"dt":0.1}
{"cmd":"step","seconds":0.05,"dt":0.00416666667}
)");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 4u) << run.stderrText;
    // One second at 30 frames per second is 30 frames.
    EXPECT_EQ(run.responses[0]["frame"], 30);
    // The dt is 1/30 cut to ten decimals, so the time is compared with a tolerance while the frame
    // count must still be exactly 30.
    EXPECT_NEAR(run.responses[0]["time"].get<double>(), 1.0, 1e-5);
    // The next step is back at 1/60 s.
    EXPECT_EQ(run.responses[1]["frame"], 31);
    EXPECT_NEAR(run.responses[1]["time"].get<double>(), 1.0 + 1.0 / 60, 1e-5);
    EXPECT_EQ(run.responses[2]["frame"], 35);
    // Four frames of 0.1 s add 0.4 s to the 1 + 1/60 s already run.
    EXPECT_NEAR(run.responses[2]["time"].get<double>(), 1.4 + 1.0 / 60, 1e-5);
    EXPECT_EQ(run.responses[3]["frame"], 35 + 12);  // 240 frames per second
}

TEST(SimStep, FrameTimesOutsideTheRangeAreErrors) {
    std::string input;
    for (const char* dt : {"0.001", "0.5", "0", "-0.02", "\"fast\"", "null"})
        input += std::string(R"({"cmd":"step","dt":)") + dt + "}\n";
    // A plain step runs one frame.
    input += R"({"cmd":"step"})"
             "\n";
    const auto run = RunSim({}, input);
    ASSERT_EQ(run.responses.size(), 7u) << run.stderrText;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(run.responses[i]["ok"], false) << i;
        EXPECT_NE(run.responses[i].value("error", "").find("\"dt\" must be the seconds of one frame"),
                  std::string::npos)
            << run.responses[i];
    }
    EXPECT_EQ(run.responses[6]["frame"], 1);  // none of them ran a frame
}

}  // namespace
