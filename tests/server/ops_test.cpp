// Running the server: its configuration, its schema migrations, its limits,
// its log, and what it keeps of secrets.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/Clock.h"
#include "server/Rules.h"
#include "server/Schema.h"
#include "tests/server/ServerFixture.h"

namespace qvtest {
namespace {

// A default-constructed TitleConfig carries values compiled into the server, while the game reads
// GameSettings.json. Comparing the two member by member makes this test fail when one side is
// changed without the other.
TEST(TitleConfigTest, DefaultsAreTheGameSettings) {
    const Json s = Json::parse(ReadAll(std::string(QV_SOURCE_ASSETS) + "/GameSettings.json"));
    const qvserver::TitleConfig c;
    EXPECT_EQ(c.ItemRandomUnlockPrice, s["ItemRandomUnlockPrice"].get<int64_t>());
    EXPECT_EQ(c.BossClearExp, s["BossClearExp"].get<int64_t>());
    EXPECT_EQ(c.VideoAdsRewardAmount, s["VideoAdsRewardAmount"].get<int64_t>());
    EXPECT_EQ(c.TimeRewardTurm, s["TimeRewardTurm"].get<int64_t>());
    EXPECT_EQ(c.TimeRewardAmount, s["TimeRewardAmount"].get<int64_t>());
    // The two fixed amounts of the game.
    EXPECT_EQ(c.ItemRandomUnlockPrice1000, 1000);
    EXPECT_EQ(c.ReviewRewardAmount, 100);
}

// Each case holds one fault, and the error must contain the text in mentions, so that an operator
// can find the member to correct. The cases cover a number given as text, a value out of range, a
// misspelt name, a number where text is wanted, a link that is not a web address and a document
// that is not an object.
TEST(TitleConfigTest, RefusesUnknownMembersAndWrongValues) {
    struct Case {
        const char* json;
        const char* mentions;
    } cases[] = {
        {R"({"TimeRewardAmount": "60"})", "TimeRewardAmount"},
        {R"({"TimeRewardTurm": 0})", "TimeRewardTurm"},
        {R"({"TimeRewardAmont": 60})", "TimeRewardAmont"},
        {R"({"min_app_version": 2})", "min_app_version"},
        {R"({"review_url": "javascript:void 0"})", "review_url"},
        {R"({"review_url": 7})", "review_url"},
        {R"([1])", "object"},
    };
    for (const auto& c : cases) {
        qvserver::TitleConfig out;
        std::string error;
        EXPECT_FALSE(qvserver::TitleConfig::FromJson(Json::parse(c.json), out, &error)) << c.json;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    // The accepted case sets three members only. TimeRewardTurm is absent from it and must keep
    // its default of 480, so reading a config changes just what it names.
    qvserver::TitleConfig out;
    ASSERT_TRUE(qvserver::TitleConfig::FromJson(
        Json::parse(
            R"({"TimeRewardAmount": 75, "min_app_version": "2.1", "review_url": "https://quorvane.example/review"})"),
        out, nullptr));
    EXPECT_EQ(out.TimeRewardAmount, 75);
    EXPECT_EQ(out.MinAppVersion, "2.1");
    EXPECT_EQ(out.ReviewUrl, "https://quorvane.example/review");
    EXPECT_EQ(out.TimeRewardTurm, 480);
}

// AddExp changes level and experience in place. The rows fit a price of 100 x (level + 1) for the
// next level: at level 1, 150 + 400 = 550, less 200, leaves 350. That would pay the 300 for level
// 3 too, but a call raises one level at most. In the last row the sum is first cut to INT32_MAX
// and then the 1100 for level 11 is taken off, so the order of the two steps matters.
TEST(GameRulesTest, LevelTableAndBonusExperience) {
    struct Case {
        int64_t level, exp, add, level2, exp2;
    } cases[] = {
        {1, 150, 400, 2, 350},  // one level per call, the rest stays
        {1, 1, 40, 1, 41},
        {0, 99, 1, 1, 0},
        {2, 400, 0, 3, 100},
        // Experience stops at the most the game's profile holds, so the answers stay readable.
        {10, INT32_MAX - 5, 1000000, 11, INT32_MAX - 1100},
    };
    for (const auto& c : cases) {
        int64_t l = c.level, e = c.exp;
        qvserver::GameRules::AddExp(l, e, c.add);
        EXPECT_EQ(l, c.level2);
        EXPECT_EQ(e, c.exp2);
    }
    // The bonus starts at 8. From 8 to 20 it grows by twelve, from 20 to 32, and at 50 it has
    // stopped at 40.
    EXPECT_EQ(qvserver::GameRules::BonusExp(7), 0);
    EXPECT_EQ(qvserver::GameRules::BonusExp(8), 20);
    EXPECT_EQ(qvserver::GameRules::BonusExp(20), 32);
    EXPECT_EQ(qvserver::GameRules::BonusExp(50), 40);

    qvserver::GameRules rules;
    std::string error;
    // The lookups below need the loaded game data. They pin both edges of the first page, PROJ_16
    // in and PROJ_17 out, and that an id must match exactly: PROJ_01 is not taken for PROJ_1.
    ASSERT_TRUE(rules.Load(QV_SOURCE_ASSETS, qvserver::TitleConfig(), &error)) << error;
    EXPECT_EQ(rules.ItemIds().size(), 73u);
    EXPECT_TRUE(rules.OnFirstUnlockPage("PROJ_16"));
    EXPECT_FALSE(rules.OnFirstUnlockPage("PROJ_17"));
    EXPECT_FALSE(rules.OnFirstUnlockPage("PROJ_01"));
    EXPECT_TRUE(rules.OnSecondUnlockPage("PROJ_32"));
    EXPECT_FALSE(rules.OnSecondUnlockPage("PROJ_BOSS_20"));
    std::string reward;
    ASSERT_TRUE(rules.BossReward("boss_ch_3_9", &reward));
    EXPECT_EQ(reward, "PROJ_CH_3_2");
    EXPECT_FALSE(rules.IsClassicBoss("boss_ch_3_9"));
    EXPECT_TRUE(rules.IsClassicBoss("boss_2_4"));
    // The 20 is BonusExp(8) from above, added to the experience for a cleared boss before the
    // factor of 1 + 0.5 is applied to the sum.
    EXPECT_EQ(rules.BossClearGain(8, 0.5), 90);  // (40 + 20) x 1.5
    EXPECT_EQ(qvserver::FormatGameTime(*qvserver::ParseGameTime("03/05/2024 07:08:09")), "03/05/2024 07:08:09");
    // FormatIso takes milliseconds since 1970 and answers in UTC with three digits of fraction.
    EXPECT_EQ(qvserver::FormatIso(1709622489000), "2024-03-05T07:08:09.000Z");

    // The game data must read: a broken boss data file is named.
    const std::string dir = MakeTempDir("qvassets");
    // The folder gets nothing but the boss file, whose single entry has a stage and no res.hp. The
    // expected message gives the file, the index of the entry and the path of the member, and it
    // relies on Load reporting this file before the settings and challenges that are absent too.
    std::filesystem::create_directories(dir + "/BossData");
    std::ofstream(dir + "/BossData/BossDataCollection.json") << R"({"datas": [{"stage": 3}]})";
    qvserver::GameRules broken;
    EXPECT_FALSE(broken.Load(dir, qvserver::TitleConfig(), &error));
    EXPECT_NE(error.find("BossDataCollection.json: datas[0].res.hp"), std::string::npos) << error;
    RemoveTree(dir);
}

namespace fs = std::filesystem;

// The game data the server reads, with the settings record changed.
std::string AssetsWithSettings(const Json& changes) {
    // The copy lets a test change a setting without touching the source assets. The folder is new
    // for each call and belongs to the caller, who removes it with RemoveTree.
    const std::string dir = MakeTempDir("qvassets");
    const fs::path from(QV_SOURCE_ASSETS);
    // copy_file does not create missing parent folders, so BossData has to exist first.
    fs::create_directories(fs::path(dir) / "BossData");
    fs::copy_file(from / "BossData" / "BossDataCollection.json",
                  fs::path(dir) / "BossData" / "BossDataCollection.json");
    fs::copy(from / "Challenges", fs::path(dir) / "Challenges", fs::copy_options::recursive);
    Json settings = Json::parse(ReadAll((from / "GameSettings.json").string()));
    // update replaces the members named in changes and leaves the others as the game has them, so
    // a test states only what it varies.
    settings.update(changes);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the path is returned.
    std::ofstream(fs::path(dir) / "GameSettings.json") << settings.dump(2);
    return dir;
}

// Three layers are checked: the title config wins over GameSettings.json, which wins over the
// built-in defaults. An untouched TitleConfig must therefore not override the record with its own
// defaults.
TEST(GameRulesTest, TheRulesComeFromTheGamesSettingsRecordUnlessTheTitleConfigSetsThem) {
    const std::string dir =
        AssetsWithSettings({{"TimeRewardTurm", 60}, {"BossClearExp", 50}, {"ItemRandomUnlockPrice", 120}});
    qvserver::GameRules rules;
    std::string error;
    ASSERT_TRUE(rules.Load(dir, qvserver::TitleConfig(), &error)) << error;
    EXPECT_EQ(rules.Config().TimeRewardTurm, 60);
    EXPECT_EQ(rules.Config().BossClearExp, 50);
    EXPECT_EQ(rules.Config().ItemRandomUnlockPrice, 120);
    // Describe gives the source beside the value, so an operator can tell which layer a rule came
    // from.
    EXPECT_NE(rules.Describe().find("TimeRewardTurm=60 (GameSettings.json)"), std::string::npos) << rules.Describe();
    // What the operator sets wins; the rest stays the game's.
    qvserver::TitleConfig operatorSet;
    // Only TimeRewardTurm is set here. BossClearExp still holds its default in operatorSet, yet
    // the 50 of the record must come through below, so Load has to tell a member that was set from
    // one that merely has a value.
    ASSERT_TRUE(qvserver::TitleConfig::FromJson(Json::parse(R"({"TimeRewardTurm": 90})"), operatorSet, &error));
    qvserver::GameRules overridden;
    ASSERT_TRUE(overridden.Load(dir, operatorSet, &error)) << error;
    EXPECT_EQ(overridden.Config().TimeRewardTurm, 90);
    EXPECT_EQ(overridden.Config().BossClearExp, 50);
    EXPECT_NE(overridden.Describe().find("TimeRewardTurm=90 (title config)"), std::string::npos)
        << overridden.Describe();
    RemoveTree(dir);
    // A settings record the server cannot take stops the start, naming the member.
    const std::string bad = AssetsWithSettings({{"TimeRewardAmount", "60"}});
    qvserver::GameRules broken;
    EXPECT_FALSE(broken.Load(bad, qvserver::TitleConfig(), &error));
    EXPECT_NE(error.find("GameSettings.json: TimeRewardAmount"), std::string::npos) << error;
    RemoveTree(bad);
}

// The same rule is followed through a running server. The title config given here leaves
// TimeRewardTurm out, since setting it would hide the value of 60 in the changed record.
TEST(ServerOpsTest, AChangedSettingsRecordChangesTheServersRuleAlikeAndIsLogged) {
    const std::string assets = AssetsWithSettings({{"TimeRewardTurm", 60}});
    std::string why;
    const std::string url = FreshDatabase("sqlite", &why);
    auto server = StartServer(url, {{"StartingCoins", 0}, {"SecretHashIterations", 1000}}, {"--assets", assets});
    ASSERT_TRUE(server);
    ApiClient api(server->Port());
    Player p = NewPlayer(api, "turm");
    ASSERT_EQ(api.Call(p.ticket, "takeTimeReward", {{"time", "03/05/2024 07:08:09"}, {"coin", 60}}).status, 200);
    // The test opens the server's database beside it to move the stored time of the last claim,
    // which avoids an hour of waiting.
    auto db = qvserver::Database::Open(url, 1);
    // The column holds seconds: back(61) stores the present less 3660. Each call counts from now,
    // so the calls do not add up.
    auto back = [&](int minutes) {
        db->Transaction([&](qvserver::DbConn& c) {
            c.Exec("UPDATE players SET last_reward_at = ? WHERE id = ?", {qvserver::NowSeconds() - minutes * 60, p.id});
        });
    };
    // 59 minutes after the last claim it is not due; 61 minutes after, with the game's 60, it is.
    back(59);
    EXPECT_EQ(api.Call(p.ticket, "takeTimeReward", {{"time", "03/05/2024 08:07:09"}, {"coin", 60}}).status, 400);
    // With the default of 480 minutes a claim after 61 would still be refused, so the 200 below
    // shows that the record's 60 is in force. The times sent agree with the moved clock: 08:09:09
    // is 61 minutes after the first claim at 07:08:09.
    back(61);
    EXPECT_EQ(api.Call(p.ticket, "takeTimeReward", {{"time", "03/05/2024 08:09:09"}, {"coin", 60}}).status, 200);
    EXPECT_EQ(server->Terminate(), 0);
    EXPECT_NE(ReadAll(server->LogPath()).find("TimeRewardTurm=60 (GameSettings.json)"), std::string::npos);
    db.reset();
    RemoveTree(assets);
}

// Three conditions must hold together before a folder is removed: the checker's name prefix,
// enough age and a lock nobody holds. Each folder that has to survive fails exactly one of them,
// so dropping any one check from the cleanup makes an expectation fail.
TEST(ServerOpsTest, AReplayCheckerRemovesTheFoldersOfKilledCheckersAndLeavesThoseInUse) {
    namespace fs = std::filesystem;
    // The server's temporary folder is one of the test's own, with the folders
    // of earlier checkers: one whose checker was killed long ago, one of a
    // checker still running (its game's data lock held), one just made.
    const std::string tmp = MakeTempDir("qvtmp");
    auto folder = [&](const std::string& name, bool old) {
        const fs::path dir = fs::path(tmp) / name;
        fs::create_directory(dir);
        std::ofstream(dir / "prefs.json") << "{}";
        std::ofstream(dir / "quorvane.lock");
        // The time is set back last, because creating the two files inside updates the folder's
        // own modification time and would make it look new again.
        if (old) fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::hours(2));
        return dir;
    };
    const fs::path killed = folder("quorvane-server-replays-killed", true);
    const fs::path running = folder("quorvane-server-replays-running", true);
    const fs::path justMade = folder("quorvane-server-replays-justmade", false);
    const fs::path other = folder("another-program", true);
    // The game's data lock is an flock on quorvane.lock, held while its process runs.
    const int runningLock = ::open((running / "quorvane.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(runningLock, 0);
    // The lock belongs to this open descriptor, so it stays held until the close at the end.
    // O_CLOEXEC keeps the descriptor from being carried into the server process, which must meet
    // the lock as a stranger's.
    ASSERT_EQ(::flock(runningLock, LOCK_EX | LOCK_NB), 0);
    const char* was = std::getenv("TMPDIR");
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string before = was ? was : "";
    // The server inherits its environment when it is started, so the variable has to be set in the
    // test process before that.
    setenv("TMPDIR", tmp.c_str(), 1);
    std::string why;
    auto server = StartServer(FreshDatabase("sqlite", &why), TestTitleConfig());
    // The old value is put back before the assertion on the server, so that a failed start does
    // not leave later tests with this folder. The running server keeps the environment it was
    // started with.
    if (was) setenv("TMPDIR", before.c_str(), 1);
    else unsetenv("TMPDIR");
    ASSERT_TRUE(server);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running / "prefs.json"));
    EXPECT_TRUE(fs::exists(justMade / "prefs.json"));
    EXPECT_TRUE(fs::exists(other / "prefs.json"));
    int own = 0;  // the server's first checker has its folder
    for (const auto& e : fs::directory_iterator(tmp))
        own += e.path().filename().string().rfind("quorvane-server-replays-", 0) == 0 ? 1 : 0;
    // The three are the running one, the one just made and the server's own; the killed one is
    // gone and another-program does not match the prefix.
    EXPECT_EQ(own, 3);
    EXPECT_EQ(server->Terminate(), 0);
    ::close(runningLock);
    RemoveTree(tmp);
}

// The second Migrate must find nothing to do and return the same version. The count of rows equal
// to the latest version shows that each migration was recorded once.
TEST(ServerOpsTest, MigrationsRunOnceAndANewerSchemaIsRefused) {
    const std::string dir = MakeTempDir("qvmig");
    const std::string url = "sqlite:" + dir + "/db.sqlite3";
    auto db = qvserver::Database::Open(url, 2);
    EXPECT_EQ(qvserver::Migrate(*db), qvserver::LatestSchemaVersion());
    EXPECT_EQ(qvserver::Migrate(*db), qvserver::LatestSchemaVersion());
    db->WithConn([](qvserver::DbConn& c) {
        auto rows = c.Query("SELECT COUNT(*) FROM schema_migrations");
        EXPECT_EQ(rows[0].Int(0), qvserver::LatestSchemaVersion());
        c.Exec("INSERT INTO schema_migrations (version, name, applied_at) VALUES (999, 'from a newer server', 0)");
    });
    // The row for version 999 stands for a database already used by a later server. Migrate must
    // throw rather than work on a schema it does not know.
    EXPECT_THROW(qvserver::Migrate(*db), qvserver::DbError);
    // The server itself refuses to start on it, and says why.
    std::string error;
    auto s = ServerProcess::Start({"--db", url}, dir + "/server.log", &error);
    EXPECT_FALSE(s);
    EXPECT_NE(error.find("newer than this server"), std::string::npos) << error;
    // The test's own connections are closed before the folder that holds the database file is
    // removed.
    db.reset();
    RemoveTree(dir);
}

TEST(ServerOpsTest, BadTitleConfigStopsTheStartWithTheMemberNamed) {
    const std::string dir = MakeTempDir("qvcfg");
    std::ofstream(dir + "/title.json") << R"({"TimeRewardAmount": -1})";
    std::string error;
    auto s = ServerProcess::Start({"--db", "sqlite:" + dir + "/db.sqlite3", "--title-config", dir + "/title.json"},
                                  dir + "/server.log", &error);
    EXPECT_FALSE(s);
    EXPECT_NE(error.find("TimeRewardAmount"), std::string::npos) << error;
    RemoveTree(dir);
}

// The address limit is set high here so that the refusals come from the player's bucket. With 20
// quick requests at two a second, asking for at least ten refusals leaves room for the initial
// burst and for some refill on a slow machine.
TEST(ServerOpsTest, RateLimitsAnswerTooManyRequests) {
    std::string why;
    const std::string url = FreshDatabase("sqlite", &why);
    auto server = StartServer(url, TestTitleConfig(), {"--rate-player", "2", "--rate-ip", "1000"});
    ASSERT_TRUE(server);
    ApiClient api(server->Port());
    Player p = NewPlayer(api, "rate");
    int limited = 0;
    for (int i = 0; i < 20; ++i) {
        Reply r = api.Post("/Client/GetTime", Json::object(), p.ticket);
        if (r.status == 429) {
            ++limited;
            EXPECT_EQ(r.body["errorCode"], 1199);
        }
    }
    EXPECT_GE(limited, 10);
    // Another player is not held back by the first.
    Player q = NewPlayer(api, "rate2");
    EXPECT_EQ(api.Post("/Client/GetTime", Json::object(), q.ticket).status, 200);

    // A second server has the address limit low instead. Requests to /healthz carry no player, so
    // what refuses them is the limit of the address.
    auto strict = StartServer(FreshDatabase("sqlite", &why), TestTitleConfig(), {"--rate-ip", "3"});
    ASSERT_TRUE(strict);
    ApiClient api2(strict->Port());
    int limitedIp = 0;
    for (int i = 0; i < 20; ++i) limitedIp += api2.Get("/healthz").status == 429;
    EXPECT_GE(limitedIp, 10);
}

// Game-services accounts count against the same limit.
void ExpectGameServicesRefused(ApiClient& api) {
    // This holds only while the address has used up its allowance of new accounts, so it must be
    // called right after the flood. CreateAccount is what makes the login count as a new account.
    Reply r =
        api.Post("/GameServices/Login", {{"Name", "floodname"}, {"Secret", "flood-secret"}, {"CreateAccount", true}});
    EXPECT_EQ(r.status, 429) << r.body.dump();
}

TEST(ServerOpsTest, NewAccountsFromOneAddressAreLimited) {
    std::string why;
    // The general limit of the address is switched off with 0, so a 429 in this test can come only
    // from the limit on new accounts.
    auto server =
        StartServer(FreshDatabase("sqlite", &why), TestTitleConfig(), {"--rate-new-accounts", "1", "--rate-ip", "0"});
    ASSERT_TRUE(server);
    ApiClient api(server->Port());
    // A burst of ten, then one a minute: the rest of a flood is refused.
    std::vector<std::string> made;
    int refused = 0;
    for (int i = 0; i < 14; ++i) {
        const std::string device = "flood-" + std::to_string(i);
        Reply r = api.Post("/Client/LoginWithAndroidDeviceID", DeviceLogin(device));
        if (r.status == 200) made.push_back(device);
        else {
            EXPECT_EQ(r.status, 429) << r.body.dump();
            EXPECT_NE(r.body.value("errorMessage", "").find("new accounts"), std::string::npos) << r.body.dump();
            ++refused;
        }
    }
    // The bounds allow one refill if the loop runs slowly: of 14 attempts at most 10 + 1 succeed,
    // which leaves at least 3 refused.
    EXPECT_GE(refused, 3);
    EXPECT_LE(made.size(), 11u);
    ExpectGameServicesRefused(api);
    // A player who has an account still signs in.
    ASSERT_FALSE(made.empty());
    // The allowance is spent, yet this login must succeed, because signing in to an existing
    // account does not draw on it.
    EXPECT_EQ(api.Post("/Client/LoginWithAndroidDeviceID", DeviceLogin(made.front(), false)).status, 200);
}

TEST(ServerOpsTest, SecretsStayOutOfTheLogAndTheDatabase) {
    std::string why;
    const std::string url = FreshDatabase("sqlite", &why);
    const std::string dir = MakeTempDir("qvlog");
    std::ofstream(dir + "/title.json") << TestTitleConfig().dump();
    std::string error;
    auto server =
        ServerProcess::Start({"--db", url, "--title-config", dir + "/title.json"}, dir + "/server.log", &error);
    ASSERT_TRUE(server) << error;
    ApiClient api(server->Port());
    // The secrets are distinctive strings, so finding one later in a file can only mean that it
    // was written there.
    const std::string device = "device-secret-7d1f9a";
    Reply login = api.Post("/Client/LoginWithAndroidDeviceID", DeviceLogin(device));
    ASSERT_EQ(login.status, 200);
    const std::string ticket = login.data()["SessionTicket"];
    const std::string player = login.data()["PlayFabId"];
    Reply gs = api.Post("/GameServices/Login",
                        {{"Name", "secretive"}, {"Secret", "hunter2-hunter2"}, {"CreateAccount", true}});
    ASSERT_EQ(gs.status, 200);
    ASSERT_EQ(api.Call(ticket, "AddCoin", {{"coin", 0}}).status, 200);
    // The server is stopped before its files are read, so the log is complete and no request is
    // still being written.
    EXPECT_EQ(server->Terminate(), 0);

    // One JSON line per request, with route, player, status and duration.
    std::istringstream log(ReadAll(dir + "/server.log"));
    std::string line;
    int requests = 0;
    bool sawPlayer = false;
    while (std::getline(log, line)) {
        // With false as the last argument a line that is not JSON gives a discarded value instead
        // of an exception, and the assertion can then show the line.
        const Json j = Json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        // Lines without a route are the server's other messages, such as those of its start; they
        // must be JSON too but are not counted as requests.
        if (!j.contains("route")) continue;
        ++requests;
        EXPECT_TRUE(j.contains("time") && j.contains("status") && j.contains("ms") && j.contains("player")) << line;
        sawPlayer =
            sawPlayer || (j["route"] == "/Client/ExecuteCloudScript" && j["player"] == player && j["status"] == 200);
    }
    // The three are the device login, the game-services login and the AddCoin call. That last one
    // is the line which must carry the player's id.
    EXPECT_EQ(requests, 3);
    EXPECT_TRUE(sawPlayer);
    const std::string all = ReadAll(dir + "/server.log");
    // The list holds both what clients sent, the device id and the game-services secret, and what
    // the server issued, the session ticket and the auth code.
    for (const std::string& secret :
         {device, ticket, std::string("hunter2-hunter2"), gs.data()["ServerAuthCode"].get<std::string>()}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << "the log holds a secret";
        // Nor is it kept in the database file as given.
        EXPECT_EQ(ReadAll(url.substr(7)).find(secret), std::string::npos) << "the database holds a secret in the clear";
        // substr(7) drops the "sqlite:" prefix and leaves the file path. SQLite's write-ahead log
        // can hold recent writes that have not reached the main file, so it is searched as well.
        EXPECT_EQ(ReadAll(url.substr(7) + "-wal").find(secret), std::string::npos)
            << "the database holds a secret in the clear";
    }
    RemoveTree(dir);
}

}  // namespace
}  // namespace qvtest
