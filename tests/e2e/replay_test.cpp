// Replays through the automation protocol: every game played is kept in the
// data directory and plays back as it was played, in a fresh run and frame by
// frame the same whatever that run did before; watching one leaves the
// player's data as it was; a doctored replay is refused naming the first
// difference; a replay of other designer data or a damaged file says so.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/replay/Replay.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

namespace {

using nlohmann::json;
using testing_support::Lines;
using testing_support::RunSim;
namespace fs = std::filesystem;

// Reads the file in binary mode, so the bytes come back unchanged and can be decoded, cut or
// compared. A file that cannot be opened gives an empty string, not a failure.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plays games in one run of the sim on `dir`, as a player would over a
// session: a classic game from a new profile (its tutorials and the continue
// screen included), a retry, the home screen and the items screen, a
// challenge set. Answers the replays kept, by file name.
std::map<std::string, json> PlaySession(const fs::path& dir) {
    // Three games start here: one under the first autoplay, one from the retry button and the
    // challenge set. Each step has to be long enough for its game to end, since the click after it
    // needs the result screen's button. The listing is asked for last, before the quit, so that it
    // holds all three.
    const std::vector<json> requests = {
        {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 5}},
        {{"cmd", "step"}, {"frames", 5000}},
        {{"cmd", "autoplay"}, {"on", false}},
        testing_support::Click("retryBtn"),
        {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 7}},
        {{"cmd", "step"}, {"frames", 8000}},
        {{"cmd", "autoplay"}, {"on", false}},
        testing_support::Click("homeBtn"),
        {{"cmd", "step"}, {"frames", 150}},
        testing_support::Click("itemsBtn"),
        {{"cmd", "step"}, {"frames", 90}},
        {{"cmd", "key"}, {"key", "back"}},
        {{"cmd", "step"}, {"frames", 60}},
        {{"cmd", "start_challenge"}, {"id", "challenge_1"}, {"set", 0}},
        {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 0}},
        {{"cmd", "step"}, {"frames", 4000}},
        {{"cmd", "replays"}},
        {{"cmd", "quit"}},
    };
    const auto run = RunSim({"--seed", "5", "--data-dir", dir.string()}, Lines(requests));
    // EXPECT and not ASSERT, because a fatal gtest assertion can stand only in a function that
    // returns void.
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    std::map<std::string, json> kept;
    // The listing is found by its "files" key and not by its position, so requests can be added
    // above without shifting an index. The map sorts by name, and the zero-padded numbers make
    // that the order in which the games were played.
    for (const json& r : run.responses)
        if (r.contains("files"))
            for (const json& f : r["files"]) kept[f["name"].get<std::string>()] = f;
    return kept;
}

// What one playback came to. The state is the sim's own word, such as "matched" or "differed", or
// "refused", set by PlayBack when the replay does not start. For a refused replay the difference
// holds the error text, and the digests and the played result stay empty.
struct Playback {
    std::string state, difference;
    std::vector<std::string> digests;
    json played;
};

// Plays a replay file back in a new run of the sim, after `before` (requests
// that give the run another history), to its end.
Playback PlayBack(const fs::path& file, const std::vector<json>& before = {},
                  const std::vector<std::string>& args = {}) {
    std::vector<json> requests = before;
    // The requests in `before` may leave the built-in player on, as the other history of the
    // session test does, so it is switched off before the replay starts.
    requests.push_back({{"cmd", "autoplay"}, {"on", false}});
    requests.push_back({{"cmd", "replay"}, {"file", file.string()}});
    // The frame count is a ceiling meant to lie well past the end of these short games, so that
    // one request brings back the digests of the whole replay.
    requests.push_back({{"cmd", "replay_digests"}, {"frames", 200000}});
    requests.push_back({{"cmd", "step"}, {"frames", 2}});
    requests.push_back({{"cmd", "state"}});
    const auto run = RunSim(args, Lines(requests));
    Playback p;
    // The answers are counted from the end because `before` varies in length. With three requests
    // before, there are 3 + 5 = 8 answers: the replay command is at n - 4 = 4, its digests at 5
    // and the final state at 7.
    const size_t n = run.responses.size();
    // With fewer than four answers the unsigned n - 4 would wrap round to a huge index. The
    // Playback returned here has an empty state, so a caller that expects any outcome fails too.
    if (n < 4) {
        ADD_FAILURE() << run.stderrText;
        return p;
    }
    const json& started = run.responses[n - 4];
    // A replay that does not start has no digests or result to read, so its error goes into the
    // difference and the function ends here.
    if (!started.value("ok", false)) {
        p.state = "refused";
        p.difference = started.value("error", "");
        return p;
    }
    const json& digests = run.responses[n - 3];
    for (const json& d : digests["digests"]) p.digests.push_back(d.get<std::string>());
    const json& playback = run.responses[n - 1]["replay"]["playback"];
    p.state = playback["state"].get<std::string>();
    p.difference = playback["difference"].get<std::string>();
    // The result is optional in the answer; without it `played` stays null, while the state and
    // the difference must both be strings.
    if (playback.contains("played")) p.played = playback["played"];
    return p;
}

// Each recorded file is played back twice, in a new run and in a run that has already played
// another game. The first playback is checked against the listing and then serves as the reference
// for the second.
TEST(Replays, EveryGameOfASessionPlaysBackAsPlayedFrameByFrameWhateverCameBefore) {
    testing_support::TempDir dir;
    const auto kept = PlaySession(dir.path());
    ASSERT_EQ(kept.size(), 3u) << "a replay for each of the three games";
    EXPECT_TRUE(kept.count("000001-classic.qvreplay") && kept.count("000002-classic.qvreplay") &&
                kept.count("000003-challenge.qvreplay"));
    // Another history: a game of the built-in player first, ended at the result screen.
    const std::vector<json> otherHistory = {{{"cmd", "set_profile"}, {"profile", {{"Coin", 777}}}},
                                            {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 2}},
                                            {{"cmd", "step"}, {"frames", 3000}}};
    for (const auto& [name, listed] : kept) {
        SCOPED_TRACE(name);
        const fs::path file = dir.path() / "replays" / name;
        const Playback fresh = PlayBack(file);
        ASSERT_EQ(fresh.state, "matched") << fresh.difference;
        EXPECT_EQ(fresh.played["stage"], listed["stage"]);
        EXPECT_EQ(fresh.played["score"], listed["score"]);
        // The listing counts the frames of the recorded game, and the playback must end on that
        // same frame.
        EXPECT_EQ(fresh.played["frame"], listed["frames"]);
        // Without a floor, two empty digest lists would agree and the frame by frame comparison
        // would prove nothing.
        EXPECT_GT(fresh.digests.size(), 300u);
        const Playback after = PlayBack(file, otherHistory);
        ASSERT_EQ(after.state, "matched") << after.difference;
        // The sizes must match before the loop, which indexes both lists by the frames of the
        // first one.
        ASSERT_EQ(after.digests.size(), fresh.digests.size());
        for (size_t f = 0; f < fresh.digests.size(); ++f)
            ASSERT_EQ(after.digests[f], fresh.digests[f]) << "the two runs part at frame " << f;
        // A 10-minute game stays under 10 KiB: these few minutes take far less.
        EXPECT_LT(listed["bytes"].get<int>(), 2048);
    }
}

// A classic game that follows a challenge game in the same run: the challenge
// leaves its id, its set and a running combo time behind, and the classic game
// must not carry them (the server checks the replay on a game that played
// something else before, or nothing).
TEST(Replays, AClassicGameAfterAChallengeGamePlaysBackInAFreshRunAndAfterAnyOther) {
    testing_support::TempDir dir;
    // The built-in player clears the first set and says no to the next one; back
    // home, a classic game, which it loses past stage 4.
    const std::vector<json> play = {{{"cmd", "step"}, {"frames", 180}},
                                    {{"cmd", "start_challenge"}, {"id", "challenge_1"}, {"set", 0}},
                                    {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 0}},
                                    {{"cmd", "step"}, {"frames", 3000}},
                                    {{"cmd", "autoplay"}, {"on", false}},
                                    testing_support::Click("gameStartBtn"),
                                    {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 4}},
                                    {{"cmd", "step"}, {"frames", 4000}},
                                    {{"cmd", "replays"}},
                                    {{"cmd", "quit"}}};
    // The seed is fixed, so that each run of the test asks for the same games.
    const auto run = RunSim({"--seed", "5", "--data-dir", dir.path().string()}, Lines(play));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), play.size()) << run.stderrText;
    std::vector<std::string> names;
    // Answer 5 belongs to the click on the start button, which succeeds only if the declined next
    // set has led back to the home screen. Without it there would be no classic game to check.
    EXPECT_TRUE(run.responses[5].value("ok", false)) << "home after the set: " << run.responses[5];
    for (const json& f : run.responses[8]["files"]) names.push_back(f["name"].get<std::string>());
    // The list is compared in order: the lines below take names[0] as the challenge and names[1]
    // as the classic game.
    ASSERT_EQ(names, (std::vector<std::string>{"000001-challenge.qvreplay", "000002-classic.qvreplay"}));
    const fs::path classic = dir.path() / "replays" / names[1];
    const Playback fresh = PlayBack(classic);
    ASSERT_EQ(fresh.state, "matched") << fresh.difference;
    // Checked after the challenge set has been played back (what a server's checker may have done last).
    const Playback afterChallenge =
        PlayBack(classic, {{{"cmd", "step"}, {"frames", 180}},
                           {{"cmd", "replay"}, {"file", (dir.path() / "replays" / names[0]).string()}},
                           {{"cmd", "replay_digests"}, {"frames", 200000}},
                           {{"cmd", "step"}, {"frames", 120}}});
    // Two replays ran in this process. The four requests before and PlayBack's own five give nine
    // answers, and counting from the end picks the digests at index 6, which are the classic
    // game's and not the challenge's.
    ASSERT_EQ(afterChallenge.state, "matched") << afterChallenge.difference;
    ASSERT_EQ(afterChallenge.digests.size(), fresh.digests.size());
    for (size_t f = 0; f < fresh.digests.size(); ++f)
        ASSERT_EQ(afterChallenge.digests[f], fresh.digests[f]) << "the two runs part at frame " << f;
}

// Four runs share one data directory: one plays a game, one changes the coins, one watches the
// replay and one lists the replays. The player's data is compared both as the sim reports it and
// as it is stored on disk.
TEST(Replays, WatchingLeavesThePlayersDataAsItWas) {
    testing_support::TempDir dir;
    const std::vector<json> play = {
        {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 4}}, {{"cmd", "step"}, {"frames", 5000}}, {{"cmd", "quit"}}};
    ASSERT_EQ(RunSim({"--data-dir", dir.path().string()}, Lines(play)).exitCode, 0);
    // The player spends the coins of that game in another run.
    ASSERT_EQ(RunSim({"--data-dir", dir.path().string()}, R"({"cmd":"set_profile","profile":{"Coin":3}})"
                                                          "\n")
                  .exitCode,
              0);
    // Taken after the coins were set to 3, so the stored data differs from what the recorded game
    // left behind, and a replay that wrote its own profile would show.
    const std::string stored = ReadFile(dir.path() / "prefs.json");

    const fs::path file = dir.path() / "replays" / "000001-classic.qvreplay";
    // The state is asked for three times: before the replay, 600 frames into it, and after 5000
    // more, by which time it must be over. These are answers 0, 3 and 5.
    const std::vector<json> watch = {
        {{"cmd", "state"}}, {{"cmd", "replay"}, {"file", file.string()}}, {{"cmd", "step"}, {"frames", 600}},
        {{"cmd", "state"}}, {{"cmd", "step"}, {"frames", 5000}},          {{"cmd", "state"}},
        {{"cmd", "quit"}}};
    const auto run = RunSim({"--data-dir", dir.path().string()}, Lines(watch));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 7u) << run.stderrText;
    const json& ready = run.responses[0];
    const json& midway = run.responses[3];
    const json& after = run.responses[5];
    EXPECT_EQ(midway["replay"]["playback"]["state"], "playing");
    EXPECT_EQ(midway["uiMode"], 1) << "the game of the replay is on the screen";
    EXPECT_NE(midway["profile"]["Coin"], 3) << "the replay plays with the coins it took, not the player's";
    EXPECT_EQ(after["replay"]["playback"]["state"], "matched") << after["replay"]["playback"]["difference"];
    // Compared with the state before the replay in the same run, so whatever the replay put in
    // place of the profile must have been put back.
    EXPECT_EQ(after["profile"], ready["profile"]) << "the player's profile after watching";
    EXPECT_EQ(after["prefs"], ready["prefs"]);
    EXPECT_EQ(after["uiMode"], 0) << "home once the replay is over";
    // Read once the run has quit, so a write made during the teardown would be caught as well.
    EXPECT_EQ(ReadFile(dir.path() / "prefs.json"), stored) << "watching wrote the player's stored data";
    const auto listed = RunSim({"--data-dir", dir.path().string()}, R"({"cmd":"replays"})"
                                                                    "\n");
    EXPECT_EQ(listed.responses.at(0)["files"].size(), 1u) << "watching is not a game of the player's";
}

// Watches a game from the result screen, in the run that played it, instead of from a named file.
// The mark and the state are looked at twice: 300 frames into the replay, and after 4000 more,
// when it has ended.
TEST(Replays, TheResultScreensWatchAgainPlaysTheGameJustEndedUnderItsMark) {
    const std::vector<json> requests = {{{"cmd", "autoplay"}, {"on", true}, {"maxStage", 3}},
                                        {{"cmd", "step"}, {"frames", 4000}},
                                        {{"cmd", "autoplay"}, {"on", false}},
                                        testing_support::Find("watchAgainBtn"),
                                        testing_support::Click("watchAgainBtn"),
                                        {{"cmd", "step"}, {"frames", 300}},
                                        testing_support::Find("replayMark"),
                                        {{"cmd", "state"}},
                                        {{"cmd", "step"}, {"frames", 4000}},
                                        testing_support::Find("replayMark"),
                                        {{"cmd", "state"}}};
    const auto run = RunSim({}, Lines(requests));
    ASSERT_EQ(run.responses.size(), requests.size()) << run.stderrText;
    EXPECT_EQ(run.responses[3]["active"], true) << "the result screen offers the game just ended";
    EXPECT_TRUE(run.responses[4].value("ok", false)) << run.responses[4];
    EXPECT_EQ(run.responses[6]["active"], true) << "the mark while the replay plays";
    EXPECT_EQ(run.responses[7]["replay"]["playback"]["state"], "playing");
    EXPECT_EQ(run.responses[7]["uiMode"], 1);
    EXPECT_EQ(run.responses[9]["active"], false);
    const json& after = run.responses[10];
    EXPECT_EQ(after["replay"]["playback"]["state"], "matched") << after["replay"]["playback"]["difference"];
    // The replay's score is held against that of the last recorded game, the one the result screen
    // offered.
    EXPECT_EQ(after["replay"]["playback"]["played"]["score"], after["replay"]["lastRecorded"]["score"]);
    EXPECT_EQ(after["uiMode"], 0);
}

// Records one real game, then makes one change to a copy of it for each case and plays that back.
// The difference reported must name the place where the change first shows.
TEST(Replays, ADoctoredReplayIsRefusedNamingTheFirstDifference) {
    testing_support::TempDir dir;
    const std::vector<json> play = {{{"cmd", "set_profile"}, {"profile", {{"TutorialFlag", 15}}}},
                                    {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 4}},
                                    {{"cmd", "step"}, {"frames", 5000}},
                                    {{"cmd", "quit"}}};
    ASSERT_EQ(RunSim({"--data-dir", dir.path().string()}, Lines(play)).exitCode, 0);
    const fs::path file = dir.path() / "replays" / "000001-classic.qvreplay";
    std::string error;
    const auto recorded = quorvane::Replay::Decode(ReadFile(file), &error);
    ASSERT_TRUE(recorded) << error;
    // The cases below read checkpoints 0 and 1 and expect differences in stage 2, so a recording
    // that ended sooner could not serve them.
    ASSERT_GE(recorded->checkpoints.size(), 3u);

    // The change is a plain function pointer, so the lambdas cannot capture anything and work on
    // the replay alone. `named` is a part of the text that the reported difference must contain.
    struct Case {
        const char* what;
        void (*doctor)(quorvane::Replay&);
        const char* named;
    };
    const Case cases[] = {
        // A shot of stage 2 taken away: that stage cannot end when it did.
        {"a tap taken away",
         [](quorvane::Replay& r) {
             // The first checkpoint marks the end of stage 1, and the test below it is strict. If
             // that stage ended at frame 400, a tap at 400 would stay and the first one from 401
             // on would go.
             const uint32_t stage1End = r.checkpoints[0].frame;
             for (size_t i = 0; i < r.events.size(); ++i)
                 if (r.events[i].kind == quorvane::ReplayEvent::Kind::Tap && r.events[i].frame > stage1End) {
                     // Erasing shifts the later events down, and the return straight after it
                     // keeps the change to a single tap.
                     r.events.erase(r.events.begin() + static_cast<long>(i));
                     return;
                 }
         },
         "stage 2"},
        {"a better score claimed", [](quorvane::Replay& r) { r.result.score += 10; }, "the game scored"},
        {"more coins claimed for a stage", [](quorvane::Replay& r) { r.checkpoints[1].coin += 1; }, "stage 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new copy of the recording, so the changes do not add up.
        quorvane::Replay doctored = *recorded;
        c.doctor(doctored);
        const fs::path out = dir.path() / "doctored.qvreplay";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the sim opens it. Truncating it drops what the case before had written.
        std::ofstream(out, std::ios::binary | std::ios::trunc) << doctored.Encode();
        const Playback p = PlayBack(out);
        // Encoding the changed replay again gives a file that can still be read, so it starts and
        // is found out while it plays. That is "differed", unlike the damaged file of the next
        // test, which does not start.
        EXPECT_EQ(p.state, "differed");
        EXPECT_NE(p.difference.find(c.named), std::string::npos) << p.difference;
    }
}

TEST(Replays, OtherDesignerDataOrADamagedFileIsSaidAndTheRunGoesOn) {
    testing_support::TempDir dir;
    const std::vector<json> play = {
        {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 2}}, {{"cmd", "step"}, {"frames", 3000}}, {{"cmd", "quit"}}};
    ASSERT_EQ(RunSim({"--data-dir", dir.path().string()}, Lines(play)).exitCode, 0);
    const fs::path file = dir.path() / "replays" / "000001-classic.qvreplay";
    // The game was recorded with the default settings; one changed value at playback is enough for
    // the replay to be refused before it starts.
    const Playback other = PlayBack(file, {}, {"--game-setting", "BossClearExp=41"});
    EXPECT_EQ(other.state, "refused");
    EXPECT_NE(other.difference.find("other designer data"), std::string::npos) << other.difference;

    const std::string bytes = ReadFile(file);
    const fs::path cut = dir.path() / "cut.qvreplay";
    // Half of the bytes of a good file: the name and the beginning are right, but the rest is
    // missing.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // Both bad replays go to the same run, followed by a plain step. The step's answer shows that
    // neither refusal ended the run.
    const auto run = RunSim({}, Lines({{{"cmd", "replay"}, {"file", cut.string()}},
                                       {{"cmd", "replay"}, {"base64", "not base64!"}},
                                       {{"cmd", "step"}, {"frames", 1}}}));
    ASSERT_EQ(run.responses.size(), 3u) << run.stderrText;
    EXPECT_NE(run.responses[0].value("error", "").find(cut.string() + ": the file is damaged"), std::string::npos)
        << run.responses[0];
    EXPECT_NE(run.responses[1].value("error", "").find("not Base64"), std::string::npos) << run.responses[1];
    EXPECT_TRUE(run.responses[2].value("ok", false));

    // `shot` draws a moment of a replay, and says so when the moment is past its end.
    const fs::path picture = dir.path() / "moment.png";
    const auto shot = testing_support::RunQuorvane(
        {"shot", "--replay", file.string(), "--seconds", "3000", "--out", picture.string()}, "");
    // A moment past the end is not an error: the picture is still drawn and the exit code is 0,
    // with the notice on stderr.
    EXPECT_EQ(shot.exitCode, 0) << shot.stderrText;
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_GT(fs::file_size(picture), 1000u);
    EXPECT_NE(shot.stderrText.find("the picture shows its last frame"), std::string::npos) << shot.stderrText;
    const auto refused =
        testing_support::RunQuorvane({"shot", "--replay", cut.string(), "--out", picture.string()}, "");
    // A damaged file, in contrast, ends the command with exit code 2. The picture from the call
    // before is still at that path, so its presence would say nothing here.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.stderrText.find("the file is damaged"), std::string::npos) << refused.stderrText;
}

}  // namespace
