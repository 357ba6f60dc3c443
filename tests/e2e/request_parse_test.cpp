// The protocol's request reader on its own (no game running): which lines are
// requests, which are refused and with what message, and what `step` and `key`
// read from their arguments.
#include <gtest/gtest.h>

#include <string>

#include "app/SimRequestParse.h"

namespace {

// Each row pairs a line with the exact command and message expected of it. An empty error marks
// the line as a request, so one table covers both outcomes and ok() must agree with the error text
// in every row.
TEST(RequestParse, LinesReadAsARequestOrTheErrorTheResponseNames) {
    struct Case {
        std::string line, cmd, error;
    };
    const Case cases[] = {
        {R"({"cmd":"state"})", "state", ""},
        {R"({"cmd":"tap","x":1,"y":2})", "tap", ""},
        {"not json", "", "not a JSON line: not json"},
        {"[1,2]", "", "a request is an object with a string \"cmd\""},
        {R"({"cmd":5})", "", "a request is an object with a string \"cmd\""},
        {R"({"frames":5})", "", "a request is an object with a string \"cmd\""},
        {R"({"cmd":""})", "", "\"cmd\" must name a request, not be empty"},
        {std::string(300, '['), "", "not a JSON line: " + std::string(200, '[')},  // the echo is cut at 200
    };
    for (const Case& c : cases) {
        // Parse reports a bad line through the returned error instead of throwing, so the loop
        // runs on through the refused rows.
        const sim_request::Request r = sim_request::Parse(c.line);
        EXPECT_EQ(r.cmd, c.cmd) << c.line;
        EXPECT_EQ(r.error, c.error) << c.line;
        EXPECT_EQ(r.ok(), c.error.empty()) << c.line;
    }
}

TEST(RequestParse, StepReadsFramesOrSecondsAtItsFrameTimeWithinTheLimits) {
    struct Case {
        std::string args;
        long long frames;  // -1: refused
        double frameSeconds;
    };
    const double sixtieth = 1.0 / 60;
    // Seconds become frames by dividing by the frame time and rounding up: 1.01 s at 1/60 is 60.6,
    // so 61. The rounding has to forgive a tiny excess, since 2 / 0.0333333 is 60.00006 and must
    // still give 60. The limit holds after conversion too: 86400.02 s would be 5184001.2 frames,
    // above 5184000.
    const Case cases[] = {
        {"{}", 1, sixtieth},
        {R"({"frames":0})", 0, sixtieth},
        {R"({"frames":90})", 90, sixtieth},
        {R"({"seconds":1.5})", 90, sixtieth},
        {R"({"seconds":0.01})", 1, sixtieth},                // rounded up
        {R"({"seconds":2,"dt":0.0333333})", 60, 0.0333333},  // few digits count evenly
        {R"({"seconds":100,"dt":0.0333333})", 3000, 0.0333333},
        {R"({"seconds":1.01})", 61, sixtieth},         // a part of a frame still counts
        {R"({"frames":5184000})", 5184000, sixtieth},  // one day
        {R"({"frames":5184001})", -1, 0},
        {R"({"seconds":86400.02})", -1, 0},
        {R"({"seconds":1e300})", -1, 0},
        {R"({"frames":-1})", -1, 0},
        {R"({"frames":18446744073709551615})", -1, 0},  // wraps below zero as a signed count
        {R"({"frames":1.5})", -1, 0},
        {R"({"seconds":-0.5})", -1, 0},
        {R"({"seconds":"2"})", -1, 0},
        {R"({"dt":0.5})", -1, 0},
        {R"({"dt":0.001})", -1, 0},
        {R"({"dt":"fast"})", -1, 0},
    };
    for (const Case& c : cases) {
        const auto req = nlohmann::json::parse(c.args);
        sim_request::StepArgs args;
        std::string error;
        const bool ok = sim_request::ParseStep(req, args, error);
        // The sign of frames doubles as the expected verdict, and the error must be empty exactly
        // when the step is accepted.
        EXPECT_EQ(ok, c.frames >= 0) << c.args << ": " << error;
        EXPECT_EQ(error.empty(), ok) << c.args;
        // A refused step has no arguments to compare. The second condition covers a row that was
        // wrongly accepted, which has already failed above.
        if (!ok || c.frames < 0) continue;
        EXPECT_EQ(args.frames, c.frames) << c.args;
        EXPECT_DOUBLE_EQ(args.frameSeconds, c.frameSeconds) << c.args;
        // otherDt tells whether the request carried its own dt, not whether the value differs from
        // a sixtieth.
        EXPECT_EQ(args.otherDt, req.contains("dt")) << c.args;
    }
}

TEST(RequestParse, KeyTakesTheKeysOfTheKeyboardsFocusAndNamesAnythingElse) {
    using Press = sim_request::KeyArgs::Press;
    const std::pair<const char*, Press> cases[] = {
        {"back", Press::Back}, {"escape", Press::Back},        {"enter", Press::Submit}, {"space", Press::Submit},
        {"up", Press::Up},     {"down", Press::Down},          {"left", Press::Left},    {"right", Press::Right},
        {"tab", Press::Next},  {"shift+tab", Press::Previous},
    };
    // Both variables are fresh for each name, so a press left from the row before cannot pass for
    // this one.
    for (const auto& [name, press] : cases) {
        std::string error;
        sim_request::KeyArgs key;
        EXPECT_TRUE(sim_request::ParseKey(nlohmann::json{{"key", name}}, key, error)) << name << ": " << error;
        EXPECT_EQ(key.press, press) << name;
    }
    std::string error;
    sim_request::KeyArgs key;
    EXPECT_FALSE(sim_request::ParseKey(nlohmann::json::parse(R"({"key":"home"})"), key, error));
    // rfind with position 0 can match only at the start, so this is a starts-with check: the
    // opening of the message is fixed, while the rest of the key list is free to change.
    EXPECT_EQ(error.rfind("unknown key \"home\"; the keys are \"back\", \"escape\", \"enter\"", 0), 0u) << error;
    EXPECT_FALSE(sim_request::ParseKey(nlohmann::json::parse(R"({"key":7})"), key, error));
    EXPECT_EQ(error.rfind("\"key\" must name a key (\"back\"", 0), 0u) << error;
}

}  // namespace
