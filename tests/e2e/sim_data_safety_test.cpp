// The sim as a player's copy of the game meets trouble: a second copy on the
// same data directory, a full disk or a file size limit at the final save, a
// stop signal, values that the profile cannot hold, protocol lines that nest
// without end, and damaged designer data (where the sim and check-assets must
// agree).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

using nlohmann::json;
using testing_support::RunSim;
using testing_support::SimRun;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Reads the bytes as they are, so two results can be compared for an untouched file. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A sim that runs while the test talks to it line by line.
class LiveSim {
public:
    // The tests fill this by position (arguments, TMPDIR, size limit), so the order of the fields
    // matters.
    struct Setup {
        std::vector<std::string> args;
        std::string tmpDir;        // TMPDIR for the child, when set
        rlim_t fileSizeLimit = 0;  // RLIMIT_FSIZE in bytes, when above 0
    };

    // Starts the sim with its input and output on two pipes. If the pipes cannot be made, the
    // object stays without a process: m_pid, m_in and m_out keep their starting values, and Ask
    // then returns nothing.
    explicit LiveSim(const Setup& setup) {
        // In each pair, index 0 is the end to read from and index 1 the end to write to.
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        // Set before the fork, because both processes need the path: the child writes its stderr
        // there and Stderr reads it. A file, unlike a pipe, cannot fill up and stall the sim while
        // nobody reads it.
        m_err = (m_io.path() / "err").string();
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            freopen(m_err.c_str(), "w", stderr);
            // The child must give up its copy of the writing end of its own input. While any copy
            // stays open, the sim would never see the end of input when the test closes its side.
            close(in[1]);
            close(out[0]);
            // Done after the fork, so the test process keeps its own TMPDIR; the size limit below
            // is confined to the child in the same way.
            if (!setup.tmpDir.empty()) setenv("TMPDIR", setup.tmpDir.c_str(), 1);
            if (setup.fileSizeLimit > 0) {
                rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<std::string> all = {QV_BINARY, "sim"};
            all.insert(all.end(), setup.args.begin(), setup.args.end());
            // execv wants pointers to writable characters. They point into the strings of `all`,
            // which must not change or grow from here on, and the list has to end with a null
            // pointer.
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv has failed. _exit skips the exit handlers and stream buffers
            // copied from the test process, which would otherwise run or be written a second time.
            _exit(127);
        }
        // The parent drops the ends that belong to the child. With out[1] still open here, reading
        // would never reach the end of the output after the sim has ended.
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = fdopen(out[0], "r");
    }
    ~LiveSim() {
        // Closing the input comes first, since the end of input is what lets a sim that is still
        // running finish; waiting before that could block for good.
        CloseInput();
        if (m_pid > 0) Wait();
        if (m_out) fclose(m_out);
    }

    // Sends one request and reads its response (none when the sim has ended).
    std::optional<json> Ask(const std::string& line) {
        const std::string text = line + "\n";
        // A partial write counts as a failure, because the sim would then hold an incomplete line
        // and give no answer to read.
        if (m_in < 0 || write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return std::nullopt;
        // Request and answer go in step: this blocks until a full line or the end of output
        // arrives, so it relies on one response line for each request.
        return ReadLine();
    }
    std::optional<json> ReadLine() {
        if (!m_out) return std::nullopt;
        std::string line;
        for (int c; (c = std::fgetc(m_out)) != EOF && c != '\n';) line.push_back(static_cast<char>(c));
        // An ended sim and an empty line both give nothing. A line that is not JSON gives a
        // discarded value instead, without an exception.
        if (line.empty()) return std::nullopt;
        return json::parse(line, nullptr, false);
    }
    void CloseInput() {
        if (m_in >= 0) close(m_in);
        // Forgetting the descriptor lets the destructor call this again after a test has done so,
        // without closing a number that may have been reused.
        m_in = -1;
    }
    // Call it before Wait only. Wait resets m_pid to -1, and kill takes -1 to mean every process
    // it may signal.
    void Signal(int sig) { kill(m_pid, sig); }
    // The exit code (128 + the signal for a sim killed by one).
    int Wait() {
        // A process can be waited for just once, so later calls, including the destructor's,
        // return the stored code. It is -1 when no sim was started.
        if (m_pid <= 0) return m_exit;
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        // A sim ended by SIGKILL, which is signal 9, gives 128 + 9 = 137.
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_exit;
    }
    std::string Stderr() const { return ReadFile(m_err); }

private:
    // Holds the stderr file. As a member it is destroyed after the destructor's body, so it lasts
    // until the sim has been waited for.
    TempDir m_io;
    std::string m_err;
    pid_t m_pid = -1;
    int m_in = -1;
    FILE* m_out = nullptr;
    int m_exit = -1;
};

TEST(SimDataSafety, ASecondCopyOnTheSameDataDirectoryStopsAndTheFirstKeepsAValidFile) {
    TempDir dir;
    LiveSim first({{"--data-dir", dir.path().string()}, "", 0});
    // Ask returns an optional, and an empty one never equals a json value, so this also fails,
    // without a crash, when the sim did not start.
    ASSERT_EQ(first.Ask(R"({"cmd":"set_profile","profile":{"Coin":321}})"), (json{{"ok", true}})) << first.Stderr();
    // Taken after the answer arrived and while the first sim still runs, so it is the saved state
    // that the second copy must leave alone byte for byte.
    const std::string before = ReadFile(dir.path() / "prefs.json");

    const SimRun second = RunSim({"--data-dir", dir.path().string()},
                                 "{\"cmd\":\"set_profile\",\"profile\":{\"Coin\":5}}\n{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(second.exitCode, 1);
    // No response at all means the second copy stopped before it handled the set_profile sent to
    // it.
    EXPECT_TRUE(second.responses.empty());
    EXPECT_NE(second.stderrText.find("in use by another copy of the game"), std::string::npos) << second.stderrText;
    EXPECT_EQ(ReadFile(dir.path() / "prefs.json"), before);  // untouched

    ASSERT_EQ(first.Ask(R"({"cmd":"quit"})"), (json{{"ok", true}}));
    EXPECT_EQ(first.Wait(), 0);
    // A third run on the same directory must start normally, which shows that the first one gave
    // up its claim on it when it quit.
    const SimRun next = RunSim({"--data-dir", dir.path().string()}, "{\"cmd\":\"state\"}\n");
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    EXPECT_EQ(next.responses.at(0)["profile"]["Coin"], 321);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A file size limit below what the final save writes: the write fails (it
// must not kill the sim) and is reported like a full disk.
TEST(SimDataSafety, AFinalSaveThatCannotBeWrittenAnswersAnErrorAndKeepsTheOldFile) {
    TempDir dir;
    const SimRun setup = RunSim({"--data-dir", dir.path().string()},
                                "{\"cmd\":\"set_profile\",\"profile\":{\"Coin\":40}}\n{\"cmd\":\"quit\"}\n");
    ASSERT_EQ(setup.exitCode, 0) << setup.stderrText;
    const std::string before = ReadFile(dir.path() / "prefs.json");
    // Half of this size becomes the limit below. A missing file would read as 0 bytes, and a limit
    // of 0 means that none is set, so the test would then check nothing.
    ASSERT_GT(before.size(), 100u);

    // The final save is reached in two ways. A quit request can carry the error in its answer,
    // while the end of input has no request to answer, so there the exit code is checked alone.
    for (const bool atQuit : {true, false}) {
        SCOPED_TRACE(atQuit ? "quit" : "end of input");
        // A file of 400 bytes would give a limit of 200, too little for a complete save of a
        // similar profile.
        LiveSim sim({{"--data-dir", dir.path().string()}, "", before.size() / 2});
        // a failed save during the run leaves the profile as it was
        const auto set = sim.Ask(R"({"cmd":"set_profile","profile":{"Coin":999}})");
        ASSERT_TRUE(set) << sim.Stderr();
        EXPECT_EQ((*set)["ok"], false);
        // The old value of 40 must still be in memory after the refused 999, or the game and its
        // file would disagree.
        EXPECT_EQ((*sim.Ask(R"({"cmd":"state"})"))["profile"]["Coin"], 40);
        if (atQuit) {
            const auto quit = sim.Ask(R"({"cmd":"quit"})");
            ASSERT_TRUE(quit) << sim.Stderr();
            EXPECT_EQ((*quit)["ok"], false);
            EXPECT_NE(quit->value("error", "").find("not saved"), std::string::npos) << quit->dump();
        } else {
            sim.CloseInput();
        }
        EXPECT_EQ(sim.Wait(), 1) << sim.Stderr();
        // Compared inside the loop, so the second pass also starts from the intact file.
        EXPECT_EQ(ReadFile(dir.path() / "prefs.json"), before);
    }
}

// What a run has taken is on disk as soon as it is taken: a kill -9 (no
// teardown) after a stage is cleared keeps that stage's coins and experience,
// and one after a sound switch is pressed keeps the switch.
TEST(SimDataSafety, AKillAfterAStageClearKeepsItsCoinsAndExperience) {
    TempDir dir;
    LiveSim sim({{"--data-dir", dir.path().string()}, "", 0});
    ASSERT_EQ(sim.Ask(R"({"cmd":"set_profile","profile":{"TutorialFlag":15}})"), (json{{"ok", true}})) << sim.Stderr();
    ASSERT_EQ(sim.Ask(R"({"cmd":"autoplay","on":true})"), (json{{"ok", true}}));
    // play until the boss stage 6 is cleared (the bonus stage 3 paid coins on the way)
    json state;
    // At most 600 rounds of 30 frames, which is 18000 frames or 300 s at 60 frames a second. The
    // bound keeps a game that never gets there from running forever.
    for (int i = 0; i < 60 * 300 / 30; ++i) {
        ASSERT_TRUE(sim.Ask(R"({"cmd":"step","frames":30})")) << sim.Stderr();
        state = *sim.Ask(R"({"cmd":"state"})");
        // Stage 7 is the first state in which stage 6 is known to be cleared. The check after the
        // loop tells this exit from running out of rounds.
        if (state["game"]["StageLevel"].get<int>() >= 7) break;
    }
    ASSERT_EQ(state["game"]["StageLevel"], 7) << sim.Stderr();
    // These values come from the last state before the kill and serve as the expected ones for the
    // next run.
    const json& taken = state["profile"];
    ASSERT_GT(taken["Coin"].get<int>(), 0);
    ASSERT_GT(taken["CurExp"].get<int>() + taken["Level"].get<int>(), 0);
    sim.Signal(SIGKILL);
    // Besides confirming that the signal ended the sim, waiting makes sure the process is gone
    // before the next run opens the same directory.
    EXPECT_EQ(sim.Wait(), 128 + SIGKILL);

    const SimRun next = RunSim({"--data-dir", dir.path().string()}, "{\"cmd\":\"state\"}\n");
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    const json& kept = next.responses.at(0)["profile"];
    // Only what a stage pays is compared, member by member, so a failure names the value that was
    // lost.
    for (const char* member : {"Coin", "CurExp", "Level"}) EXPECT_EQ(kept[member], taken[member]) << member;
}

TEST(SimDataSafety, AKillAfterASoundSwitchKeepsTheSwitch) {
    TempDir dir;
    LiveSim sim({{"--data-dir", dir.path().string(), "--lang", "en"}, "", 0});
    for (const char* line : {R"({"cmd":"step","seconds":2.5})", R"({"cmd":"click","name":"settingBtn"})",
                             R"({"cmd":"click","name":"sfxOffBtn"})"}) {
        // Each click has to be answered before the kill, since the answer marks the point from
        // which the switch must be on disk.
        const auto answer = sim.Ask(line);
        ASSERT_TRUE(answer) << sim.Stderr();
        ASSERT_EQ((*answer)["ok"], true) << line << ": " << answer->dump();
    }
    sim.Signal(SIGKILL);
    EXPECT_EQ(sim.Wait(), 128 + SIGKILL);
    const SimRun next = RunSim({"--data-dir", dir.path().string()}, "{\"cmd\":\"state\"}\n");
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    const json& prefs = next.responses.at(0)["prefs"];
    ASSERT_TRUE(prefs.contains("InAppSettings")) << prefs.dump();
    // The preference is a string that itself contains JSON, so it is parsed a second time.
    // Comparing both members shows that only the pressed switch changed.
    EXPECT_EQ(json::parse(prefs["InAppSettings"].get<std::string>()), (json{{"isOffBGM", false}, {"isOffSFX", true}}));
}

TEST(SimDataSafety, AStopSignalRunsTheTeardownAndRemovesTheTemporaryDataDirectory) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempDir tmp;
        // Without --data-dir the sim makes its own directory under TMPDIR, which here is a fresh
        // one, so whatever appears or stays in it comes from this sim.
        LiveSim sim({{}, tmp.path().string(), 0});
        ASSERT_TRUE(sim.Ask(R"({"cmd":"step","frames":2})")) << sim.Stderr();
        // Without this check the last one could pass simply because nothing had ever been created.
        ASSERT_FALSE(fs::is_empty(tmp.path()));  // its data directory is there while it runs
        sim.Signal(sig);
        // The teardown must still report the signal: 128 + 15 = 143 for SIGTERM and 128 + 2 = 130
        // for SIGINT.
        EXPECT_EQ(sim.Wait(), 128 + sig) << sim.Stderr();
        EXPECT_TRUE(fs::is_empty(tmp.path()));
    }
}

TEST(SimDataSafety, AValueTheProfileCannotHoldIsRefusedAndTheCoinsSurvive) {
    TempDir dir;
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38. The line is
    // therefore valid JSON, and the refusal has to come from the check of the field.
    const SimRun run = RunSim(
        {"--data-dir", dir.path().string()},
        "{\"cmd\":\"set_profile\",\"profile\":{\"Coin\":123}}\n"
        "{\"cmd\":\"set_profile\",\"profile\":{\"expBoosterInfos\":[{\"utcStartDate\":\"a\",\"utcEndDate\":\"b\","
        "\"incExpRatio\":1e39}]}}\n"
        "{\"cmd\":\"quit\"}\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 3u);
    EXPECT_EQ(run.responses[1]["ok"], false);
    EXPECT_NE(run.responses[1].value("error", "").find("expBoosterInfos[0].incExpRatio"), std::string::npos)
        << run.responses[1].dump();
    const SimRun next = RunSim({"--data-dir", dir.path().string()}, "{\"cmd\":\"state\"}\n");
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    // The save at quit comes after the refused request, so 123 here means that the refusal neither
    // changed the profile nor spoiled the file, which the next line checks from the other side.
    EXPECT_EQ(next.responses.at(0)["profile"]["Coin"], 123);
    EXPECT_EQ(next.stderrText.find("could not be read"), std::string::npos) << next.stderrText;
}

TEST(SimDataSafety, LinesThatNestWithoutEndOrNameNoRequestGetErrors) {
    // The brackets are balanced, so the line is well-formed JSON and its depth is the only reason
    // to refuse it.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += '[';
    for (int i = 0; i < 100000; ++i) deep += ']';
    const SimRun run = RunSim({}, "{\"cmd\":\"set_profile\",\"profile\":{\"Coin\":" + deep + "}}\n{\"cmd\":\"\"}\n" +
                                      "{\"cmd\":\"step\",\"frames\":1000}\n{\"cmd\":\"tap\"}\n{\"cmd\":\"state\"}\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // Five lines must give five answers: a refused line gets an error of its own and the run goes
    // on to the next.
    ASSERT_EQ(run.responses.size(), 5u) << run.stderrText;
    EXPECT_EQ(run.responses[0]["ok"], false);
    EXPECT_NE(run.responses[0].value("error", "").find("nests deeper"), std::string::npos);
    ASSERT_TRUE(run.responses[1].is_object()) << run.responses[1].dump();
    EXPECT_EQ(run.responses[1]["ok"], false);
    EXPECT_TRUE(run.responses[1].contains("error"));
    // every request that runs frames tells the time the same way
    EXPECT_EQ(run.responses[3]["frame"], 1001);
    EXPECT_EQ(run.responses[3]["time"].get<double>(), 1001 / 60.0);
    EXPECT_EQ(run.responses[4]["time"].get<double>(), 1001 / 60.0);
}

// --- damaged designer data: the sim and check-assets agree ----------------------

json ReadJson(const fs::path& p) { return json::parse(std::ifstream(p)); }
// Changes a JSON file in place: fn works on the parsed value, and the file is opened for writing
// only once fn has returned. The file must hold valid JSON beforehand, or reading it throws.
void Edit(const fs::path& p, const std::function<void(json&)>& fn) {
    json j = ReadJson(p);
    fn(j);
    std::ofstream(p) << j.dump(2);
}

struct CheckRun {
    // Stays -1 when the checker could not be started or was killed, so neither can be taken for
    // the exit code 1 that reports damage.
    int exitCode = -1;
    std::string out;
};

// The command goes through a shell, so the path is put in single quotes and must not contain one
// itself. Only standard output is collected, which means the expected problem has to appear there
// and not on stderr.
CheckRun RunChecker(const fs::path& assets) {
    CheckRun run;
    const std::string command = std::string(QV_BINARY) + " check-assets --assets '" + assets.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    // The output is read to its end before pclose, so a long report cannot block the checker on a
    // full pipe.
    for (int c; (c = std::fgetc(pipe)) != EOF;) run.out.push_back(static_cast<char>(c));
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct DamageCase {
    // Also serves as the name of the test, so it must be unique and made of letters and digits.
    const char* what;
    std::function<void(const fs::path& assets)> damage;
    std::string expected;  // in both the checker's report and the sim's message
};

// GoogleTest finds this by its name and argument type and prints the case's name instead of its
// raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class DamagedAssets : public testing::TestWithParam<DamageCase> {};

const fs::path kBossData = "BossData/BossDataCollection.json";
const fs::path kChallenge = "Challenges/Challenge_1.json";

// Each row breaks a copy of the assets in one way and gives a part of the message that both
// programs must print. The large whole numbers are picked to look valid if cut to 32 bits:
// 4294967306 is 2^32 + 10 and would become an hp of 10, within 0 to 999, and 4294967297 would
// become stage 1. The function at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Copies, DamagedAssets,
    testing::Values(
        DamageCase{
            "settingsWrongType",
            [](const fs::path& a) { Edit(a / "GameSettings.json", [](json& s) { s["BossClearExp"] = "forty"; }); },
            "GameSettings.json: \"BossClearExp\" must be a whole number"},
        DamageCase{"settingsMissing", [](const fs::path& a) { fs::remove(a / "GameSettings.json"); },
                   "GameSettings.json: missing"},
        DamageCase{"settingsPercentageAbove100",
                   [](const fs::path& a) { Edit(a / "GameSettings.json", [](json& s) { s["rarePerc100"] = 300; }); },
                   "\"rarePerc100\" must be from 0 to 100, not 300"},
        DamageCase{"settingsNegativePercentage",
                   [](const fs::path& a) { Edit(a / "GameSettings.json", [](json& s) { s["legendPerc100"] = -50; }); },
                   "\"legendPerc100\" must be from 0 to 100, not -50"},
        DamageCase{
            "settingsNegativePrice",
            [](const fs::path& a) { Edit(a / "GameSettings.json", [](json& s) { s["ItemRandomUnlockPrice"] = -1; }); },
            "\"ItemRandomUnlockPrice\" must be 0 or more, not -1"},
        DamageCase{"scenesRemoved", [](const fs::path& a) { fs::remove_all(a / "scenes"); }, "assets/scenes/Game.json"},
        DamageCase{"numberBeyondDouble",
                   [](const fs::path& a) {
                       // Edited as text, since a json value cannot hold 1e400 and so Edit could
                       // not write it. Only the first hp in the file is replaced.
                       std::string text = ReadFile(a / kBossData);
                       const size_t at = text.find("\"hp\": ");
                       // The searched text is 6 characters long, so at + 6 is where the number
                       // starts; it ends before the next comma, newline or brace, which stays in
                       // place.
                       const size_t end = text.find_first_of(",\n}", at + 6);
                       text.replace(at, end - at, "\"hp\": 1e400");
                       std::ofstream(a / kBossData) << text;
                   },
                   "assets/BossData/BossDataCollection.json: not valid JSON"},
        DamageCase{
            "hpBeyond32Bits",
            [](const fs::path& a) { Edit(a / kBossData, [](json& c) { c["datas"][0]["res"]["hp"] = 4294967306LL; }); },
            "datas[0].res.hp: expected a whole number from 0 to 999, not 4294967306"},
        DamageCase{"negativeHp",
                   [](const fs::path& a) { Edit(a / kBossData, [](json& c) { c["datas"][0]["res"]["hp"] = -3; }); },
                   "datas[0].res.hp: expected a whole number from 0 to 999, not -3"},
        DamageCase{
            "stageBeyond32Bits",
            [](const fs::path& a) { Edit(a / kBossData, [](json& c) { c["datas"][1]["stage"] = 4294967297LL; }); },
            "datas[1].stage: expected a whole number of 0 or more, not 4294967297"},
        DamageCase{"angleBeyondFloat",
                   [](const fs::path& a) {
                       // The first angle is valid and the second is beyond single precision, so
                       // the message has to point at index 1 and not just at the list.
                       Edit(a / kBossData, [](json& c) { c["datas"][0]["res"]["armySpawnAngles"] = {0, 1e39}; });
                   },
                   "datas[0].res.armySpawnAngles[1]: expected a finite number within single precision"},
        DamageCase{"bossStageWithoutMonster",
                   [](const fs::path& a) {
                       Edit(a / kBossData, [](json& c) {
                           // The entry is found by its stage number, not by its position, which is
                           // why the expected text starts at .res and leaves out the index.
                           for (auto& d : c["datas"])
                               if (d["stage"] == 6) d["res"].erase("monsterDatas");
                       });
                   },
                   ".res.monsterDatas: a Boss stage needs a monster entry"},
        DamageCase{"setOfFourStages",
                   [](const fs::path& a) {
                       // Removes the second of five stages. The last one stays last, so the count
                       // is the rule that this set breaks.
                       Edit(a / kChallenge, [](json& c) { c["stageSetDatas"][1]["stageDatas"].erase(1); });
                   },
                   "stageSetDatas[1].stageDatas: a stage set holds exactly 5 stages, not 4"},
        DamageCase{"setNotEndingOnABoss",
                   [](const fs::path& a) {
                       // Index 4 is the last of the five stages, so the set keeps its length and
                       // only its ending is wrong.
                       Edit(a / kChallenge, [](json& c) { c["stageSetDatas"][0]["stageDatas"][4]["stageType"] = 0; });
                   },
                   "stageSetDatas[0].stageDatas[4].stageType: the last stage of a set must be a Boss stage"},
        DamageCase{"challengeWithoutSets",
                   [](const fs::path& a) { Edit(a / kChallenge, [](json& c) { c["stageSetDatas"] = json::array(); }); },
                   "stageSetDatas: a challenge needs at least one stage set"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.what); });

TEST_P(DamagedAssets, StopTheSimAndFailTheCheckerWithTheSameProblem) {
    TempDir dir;
    const fs::path assets = dir.path() / "assets";
    // Every case works on its own full copy, so the damage never reaches the source assets or
    // another case.
    fs::copy(testing_support::SourceAssets(), assets, fs::copy_options::recursive);
    GetParam().damage(assets);

    const CheckRun check = RunChecker(assets);
    EXPECT_EQ(check.exitCode, 1) << check.out;
    EXPECT_NE(check.out.find(GetParam().expected), std::string::npos) << check.out;

    // The sim gets a quit request that it must not reach: no response and exit code 1 show that it
    // stopped on the data first. Its message is looked for on stderr, the checker's on standard
    // output.
    const SimRun sim = RunSim({"--assets", assets.string()}, "{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(sim.exitCode, 1) << sim.stderrText;
    EXPECT_TRUE(sim.responses.empty());
    EXPECT_NE(sim.stderrText.find(GetParam().expected), std::string::npos) << sim.stderrText;
}

TEST(SimDataSettings, AnOverrideOutsideItsFieldIsRefusedNotWrapped) {
    // 4294967298 is 2^32 + 2, so a value cut to 32 bits would start the game at level 2 without
    // complaint. The refusal has to name the setting.
    const SimRun run = RunSim({"--game-setting", "NewUserLevel=4294967298"}, "{\"cmd\":\"quit\"}\n");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.stderrText.find("NewUserLevel"), std::string::npos) << run.stderrText;
}

}  // namespace
