// The client API against a running server: sign-in and its payload, the
// cloud functions as the server's own rules decide them, user-data writes,
// sessions and the shape of every refusal. Each case runs on SQLite and on
// PostgreSQL.
#include <chrono>
#include <set>
#include <thread>

#include "game/profile/DateTimeText.h"
#include "game/profile/ExpBoosterInfo.h"
#include "server/Clock.h"
#include "tests/server/ServerFixture.h"

namespace qvtest {
namespace {
using qvserver::NowMs;

// The balance is read from the payload of a new sign-in, so it is what the server has stored and
// not what a function answered. A new sign-in ends the older ticket, which is why the player is
// passed by non-const reference: the cases go on using p.ticket after this call.
int64_t Coins(ApiClient& api, Player& p) { return Relogin(api, p)["UserVirtualCurrency"]["CO"].get<int64_t>(); }

// The set drops order and repeats, so comparisons do not depend on the order of UserInventory. For
// the same reason an item listed twice cannot be noticed through this helper.
std::set<std::string> Items(const Json& payload) {
    std::set<std::string> out;
    for (const auto& i : payload["UserInventory"]) out.insert(i["ItemId"].get<std::string>());
    return out;
}

// The HTTP status is expected twice, as the reply's status and as the body's code. The defaults
// given to value() turn a missing field into a failed comparison that prints the body. The message
// is matched by substring, so mentions should be a word that sets this refusal apart; an empty one
// would match any text.
void ExpectError(const Reply& r, int http, const std::string& error, const std::string& mentions) {
    EXPECT_EQ(r.status, http) << r.body.dump();
    EXPECT_EQ(r.body.value("code", 0), http) << r.body.dump();
    EXPECT_EQ(r.body.value("error", ""), error) << r.body.dump();
    EXPECT_TRUE(r.body.contains("errorCode")) << r.body.dump();
    EXPECT_NE(r.body.value("errorMessage", "").find(mentions), std::string::npos) << r.body.dump();
}

using ApiTest = BackendTest;

TEST_P(ApiTest, NewDeviceLoginAnswersTheStartingProfile) {
    // The time in the id makes the device new on each run, also against a database that still
    // holds players of earlier runs. With a fixed id NewlyCreated would be false from the second
    // run on.
    const std::string device = "new-device-" + std::to_string(NowMs());
    Reply r = api->Post("/Client/LoginWithAndroidDeviceID", DeviceLogin(device));
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.body["status"], "OK");
    // d and p refer into the reply r, so r has to outlive them. The status is asserted before
    // this, since the fields read below belong to a successful answer.
    const Json& d = r.data();
    EXPECT_TRUE(d["NewlyCreated"].get<bool>());
    EXPECT_EQ(d["SessionTicket"].get<std::string>().size(), 64u);
    const Json& p = d["InfoResultPayload"];
    EXPECT_EQ(p["PlayerProfile"]["PlayerId"], d["PlayFabId"]);
    EXPECT_EQ(p["TitleData"]["min_app_version"], "1.0");
    EXPECT_FALSE(p["TitleData"].contains("review_url")) << "no review page configured: none named";
    EXPECT_EQ(p["UserReadOnlyData"]["user_level"]["Value"], "1");
    // Experience starts at 1, not 0, and later cases count from there: three bosses of 40 lead to
    // 121, one boss to 41. Values in UserReadOnlyData are strings, while the currency below is a
    // number.
    EXPECT_EQ(p["UserReadOnlyData"]["user_exp"]["Value"], "1");
    // What the player has not had yet is left out of the payload altogether, not sent as an empty
    // value, so the checks ask for the absence of the key.
    EXPECT_FALSE(p["UserReadOnlyData"].contains("exp_booster_infos"));
    EXPECT_FALSE(p["UserReadOnlyData"].contains("user_ch_infos"));
    EXPECT_FALSE(p["UserReadOnlyData"].contains("last_rewarded_time"));
    EXPECT_EQ(Items(p), std::set<std::string>{"PROJ_1"});
    // Nothing equipped yet means the first projectile.
    EXPECT_FALSE(p["UserData"].contains("user_cur_equip_proj_id"));
    // The balances expected in the other cases start from these 500 coins, such as 400 after an
    // unlock for 100 and 560 after a time reward of 60.
    EXPECT_EQ(p["UserVirtualCurrency"]["CO"], 500);

    // The same device signs in to the same player with a new ticket.
    Reply again = api->Post("/Client/LoginWithAndroidDeviceID", DeviceLogin(device, false));
    ASSERT_EQ(again.status, 200);
    // This sign-in did not ask for an account to be created, so it can succeed only because the
    // first one stored the player.
    EXPECT_FALSE(again.data()["NewlyCreated"].get<bool>());
    EXPECT_EQ(again.data()["PlayFabId"], d["PlayFabId"]);
    EXPECT_NE(again.data()["SessionTicket"], d["SessionTicket"]);
    // and the older ticket ends with it.
    ExpectError(api->Post("/Client/GetTime", Json::object(), d["SessionTicket"].get<std::string>()), 401,
                "NotAuthenticated", "ticket");
    // The same call with the new ticket goes through, which shows that the refusal above came from
    // the ticket and not from the call.
    EXPECT_EQ(api->Post("/Client/GetTime", Json::object(), again.data()["SessionTicket"].get<std::string>()).status,
              200);
    // A custom id of the same text is another way in, to another player.
    Reply custom = api->Post("/Client/LoginWithCustomID",
                             {{"TitleId", "QUORVANE"}, {"CustomId", device}, {"CreateAccount", true}});
    ASSERT_EQ(custom.status, 200);
    EXPECT_NE(custom.data()["PlayFabId"], d["PlayFabId"]);
    // This request carried no InfoRequestParameters, and the payload is sent only to a sign-in
    // that asks for it.
    EXPECT_FALSE(custom.data().contains("InfoResultPayload"));
}

TEST_P(ApiTest, SignInRefusalsNameTheFault) {
    // Each row spoils a single thing in a sign-in, and mentions is the field the message must
    // name. A row without CreateAccount is well formed but counts as not asking for a player,
    // hence 404 and not 400. The d3 row is wrong only in InfoRequestParameters, and the check at
    // the end of the case relies on it: a server that created the player before reading that field
    // would know d3 by then.
    struct Case {
        Json body;
        int http;
        const char* error;
        const char* mentions;
    } cases[] = {
        {{{"AndroidDeviceId", "d1"}, {"CreateAccount", true}}, 400, "InvalidParams", "TitleId"},
        {{{"TitleId", "OTHER"}, {"AndroidDeviceId", "d1"}, {"CreateAccount", true}}, 400, "InvalidTitleId", "TitleId"},
        {{{"TitleId", "QUORVANE"}, {"CreateAccount", true}}, 400, "InvalidParams", "AndroidDeviceId"},
        {{{"TitleId", "QUORVANE"}, {"AndroidDeviceId", 7}, {"CreateAccount", true}},
         400,
         "InvalidParams",
         "AndroidDeviceId"},
        {{{"TitleId", "QUORVANE"}, {"AndroidDeviceId", std::string(101, 'x')}, {"CreateAccount", true}},
         400,
         "InvalidParams",
         "AndroidDeviceId"},
        {{{"TitleId", "QUORVANE"}, {"AndroidDeviceId", "never-seen-device"}}, 404, "AccountNotFound", "CreateAccount"},
        {{{"TitleId", "QUORVANE"}, {"AndroidDeviceId", "d2"}, {"CreateAccount", "yes"}},
         400,
         "InvalidParams",
         "CreateAccount"},
        {{{"TitleId", "QUORVANE"}, {"AndroidDeviceId", "d3"}, {"CreateAccount", true}, {"InfoRequestParameters", 5}},
         400,
         "InvalidParams",
         "InfoRequestParameters"},
    };
    for (const auto& c : cases)
        ExpectError(api->Post("/Client/LoginWithAndroidDeviceID", c.body), c.http, c.error, c.mentions);
    // PostRaw sends the text as it stands. The first body is not JSON at all, the second is valid
    // JSON but an array; both get the same refusal, because a request has to be an object.
    ExpectError(api->PostRaw("/Client/LoginWithAndroidDeviceID", "[1,2"), 400, "InvalidParams", "JSON object");
    ExpectError(api->PostRaw("/Client/LoginWithAndroidDeviceID", "[1,2]"), 400, "InvalidParams", "JSON object");
    // A refused first login made no player: the device is still unknown.
    ExpectError(api->Post("/Client/LoginWithAndroidDeviceID", DeviceLogin("d3", false)), 404, "AccountNotFound",
                "CreateAccount");
}

TEST_P(ApiTest, CallsNeedALiveTicket) {
    Player p = NewPlayer(*api, "ticket");
    ExpectError(api->Call("", "AddCoin", {{"coin", 0}}), 401, "NotAuthenticated", "X-Authorization");
    // The made-up ticket has the 64 characters of a real one, so it is refused for being unknown
    // and not for its length. The empty ticket above gets a different message, one that names the
    // header.
    ExpectError(api->Call(std::string(64, 'a'), "AddCoin", {{"coin", 0}}), 401, "NotAuthenticated", "ticket");
    // The ticket is shown to work first, so that the refusal at the end can only come from the
    // changed expiry.
    ASSERT_EQ(api->Post("/Client/GetTime", Json::object(), p.ticket).status, 200);
    // An expired ticket is refused like an unknown one.
    backend->direct->Transaction([&](qvserver::DbConn& c) {
        // The direct connection moves the end of the player's sessions one second into the past,
        // which saves waiting for a real expiry. The column is compared in seconds, so NowSeconds
        // belongs here and not NowMs.
        c.Exec("UPDATE sessions SET expires_at = ? WHERE subject = ?", {qvserver::NowSeconds() - 1, p.id});
    });
    ExpectError(api->Post("/Client/GetTime", Json::object(), p.ticket), 401, "NotAuthenticated", "expired");
}

// An unlock the rules turn down is still a call that worked: it answers 200 and puts the reason in
// result. Only arguments of the wrong form give an error reply. A client therefore has to read
// result, not just the status.
TEST_P(ApiTest, UnlocksChargeOnlyForANewItemOfTheirPage) {
    Player p = NewPlayer(*api, "unlock");
    Reply r = api->Call(p.ticket, "unlockProjectileItem_v2", {{"itemId", "PROJ_2"}});
    ASSERT_EQ(r.status, 200) << r.body.dump();
    const Json& res = r.data()["FunctionResult"];
    EXPECT_EQ(res["result"], "SUCCESS");
    EXPECT_EQ(res["itemId"], "PROJ_2");
    // PROJ_2 costs 100 of the 500 starting coins.
    EXPECT_EQ(res["coin"], 400);

    // The rows depend on the state left by the unlock above: PROJ_2 is owned by now, and the 400
    // coins left are too few for PROJ_17 on its own page. The result texts are compared exactly,
    // so their spelling is part of what the client relies on.
    struct Case {
        const char* function;
        const char* item;
        const char* result;
    } cases[] = {
        {"unlockProjectileItem_v2", "PROJ_2", "ALREADY_OWNED"},
        {"unlockProjectileItem_v2", "PROJ_1", "ALREADY_OWNED"},
        {"unlockProjectileItem_v2", "PROJ_17", "FAILURE"},      // second page
        {"unlockProjectileItem_v2", "PROJ_BOSS_1", "FAILURE"},  // a boss reward
        {"unlockProjectileItem_v2", "PROJ_99", "FAILURE"},      // no such item
        {"unlockProjectileItem1000", "PROJ_16", "FAILURE"},     // first page
        {"unlockProjectileItem1000", "PROJ_17", "NOT_ENOUGHT_COIN"},
        {"unlockProjectileItem1000", "PROJ_CH_1", "FAILURE"},
    };
    for (const auto& c : cases) {
        Reply u = api->Call(p.ticket, c.function, {{"itemId", c.item}});
        ASSERT_EQ(u.status, 200) << u.body.dump();
        EXPECT_EQ(u.data()["FunctionResult"]["result"], c.result) << c.function << " " << c.item;
    }
    // An itemId that is a number and one that is missing are both faults of form, so they are
    // refused with 400 before ownership or price comes into it.
    ExpectError(api->Call(p.ticket, "unlockProjectileItem_v2", {{"itemId", 2}}), 400, "InvalidParams", "itemId");
    ExpectError(api->Call(p.ticket, "unlockProjectileItem_v2", Json::object()), 400, "InvalidParams", "itemId");
    // Nothing but the first unlock was charged or granted.
    const Json payload = Relogin(*api, p);
    EXPECT_EQ(payload["UserVirtualCurrency"]["CO"], 400);
    EXPECT_EQ(Items(payload), (std::set<std::string>{"PROJ_1", "PROJ_2"}));
}

TEST_P(ApiTest, TimeRewardPaysTheConfiguredAmountOncePerPeriod) {
    Player p = NewPlayer(*api, "time");
    // The client's amount is not what is paid.
    Reply first = api->Call(p.ticket, "takeTimeReward", {{"time", "03/05/2024 07:08:09"}, {"coin", 100000}});
    ASSERT_EQ(first.status, 200) << first.body.dump();
    // 500 + 60 = 560, although the request asked for 100000.
    EXPECT_EQ(first.data()["FunctionResult"]["coin"], 560);
    ExpectError(api->Call(p.ticket, "takeTimeReward", {{"time", "03/05/2024 07:08:09"}, {"coin", 60}}), 400,
                "CloudScriptRefused", "due at");
    EXPECT_EQ(Coins(*api, p), 560);
    // The stored time is the server's own, in the game's format.
    const Json ro = Relogin(*api, p)["UserReadOnlyData"];
    // ParseGameTime gives an optional that is empty when the text does not read as a game time, so
    // has_value is asserted before it is dereferenced. The result is in seconds, as NowSeconds is.
    const auto stored = qvserver::ParseGameTime(ro["last_rewarded_time"]["Value"].get<std::string>());
    ASSERT_TRUE(stored.has_value());
    // Five seconds leave room for the calls in between. The request said March 2024, so a server
    // that stored the client's time would miss this by far.
    EXPECT_LE(std::abs(*stored - qvserver::NowSeconds()), 5);

    // Once the period has passed it pays again, once.
    backend->direct->Transaction([&](qvserver::DbConn& c) {
        // Takes 480 x 60 = 28,800 seconds, eight hours, off the stored time instead of waiting.
        // Working from the stored value keeps the step exact however long the test has taken so
        // far.
        c.Exec("UPDATE players SET last_reward_at = last_reward_at - ? WHERE id = ?", {int64_t(480 * 60), p.id});
    });
    Reply second = api->Call(p.ticket, "takeTimeReward", {{"time", "03/05/2024 15:08:09"}, {"coin", 60}});
    ASSERT_EQ(second.status, 200) << second.body.dump();
    EXPECT_EQ(second.data()["FunctionResult"]["coin"], 620);
    // The reward just paid starts a new period, so one shifted period does not open two payments.
    EXPECT_EQ(api->Call(p.ticket, "takeTimeReward", {{"time", "03/05/2024 15:08:10"}, {"coin", 60}}).status, 400);

    // The form is month/day/year with a 24-hour clock. The four texts have the wrong layout, a
    // month 13, a 30th of February and an hour 24. The reward was paid just before, so a
    // well-formed call would be refused with CloudScriptRefused; InvalidParams here shows that the
    // text is checked before the period.
    for (const char* bad : {"2024-03-05 07:08:09", "13/05/2024 07:08:09", "02/30/2024 07:08:09", "03/05/2024 24:00:00"})
        ExpectError(api->Call(p.ticket, "takeTimeReward", {{"time", bad}, {"coin", 60}}), 400, "InvalidParams", "time");
    EXPECT_EQ(Coins(*api, p), 620);
}

TEST_P(ApiTest, AddCoinTakesOnlyAmountsTheGameGives) {
    Player p = NewPlayer(*api, "addcoin");
    // Two kinds of refusal are kept apart. A whole, positive amount that the game does not give is
    // CloudScriptRefused and names the amount; a negative, textual or fractional one is
    // InvalidParams and names the field.
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", 1000000}}), 400, "CloudScriptRefused", "1000000");
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", -5}}), 400, "InvalidParams", "coin");
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", "40"}}), 400, "InvalidParams", "coin");
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", 2.5}}), 400, "InvalidParams", "coin");
    // No game has ended: no video reward yet.
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", 40}}), 400, "CloudScriptRefused", "40");
    EXPECT_EQ(Coins(*api, p), 500);

    // The review reward, once.
    Reply review = api->Call(p.ticket, "AddCoin", {{"coin", 100}});
    ASSERT_EQ(review.status, 200) << review.body.dump();
    EXPECT_EQ(review.data()["FunctionResult"]["coin"], 600);
    // The amount that was just accepted is refused the second time, so it is the player's record
    // and not the number alone that decides.
    EXPECT_EQ(api->Call(p.ticket, "AddCoin", {{"coin", 100}}).status, 400);

    // Each reported game opens one video reward.
    for (int game = 0; game < 2; ++game) {
        // Both games are reported before a video reward is taken, so the rewards have to add up: a
        // server that kept only a yes or no would pay the first 40 and refuse the second. The
        // results bring 0 coins, which leaves the balance to the videos alone.
        const std::string id = StartGame(*api, p);
        ASSERT_EQ(api->Call(p.ticket, "gameResultProc",
                            {{"coin", 0}, {"bossIds", Json::array()}, {"addExpRatio", 0}, {"gameId", id}})
                      .status,
                  200);
    }
    // From 600 after the review reward, two videos make 640 and then 680. The third call finds no
    // reported game left to pay for.
    for (int64_t expected : {640, 680}) {
        Reply video = api->Call(p.ticket, "AddCoin", {{"coin", 40}});
        ASSERT_EQ(video.status, 200) << video.body.dump();
        EXPECT_EQ(video.data()["FunctionResult"]["coin"], expected);
    }
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", 40}}), 400, "CloudScriptRefused",
                "one video reward per reported game");

    // The gold of a challenge game that ended inside a set is that game's
    // report: it names the game, and what its stages and time allow bounds it.
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", 7}}), 400, "CloudScriptRefused", "7 coins");
    // Sets are counted from 0 in requests, so this game begins at the first set.
    const std::string ch = StartGame(*api, p, {{"mode", 1}, {"challengeId", "challenge_1"}, {"set", 0}});
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", 1}, {"gameId", ch}}), 400, "CloudScriptRefused",
                "1 coins");  // no time played
    // AgeGame makes the game a minute old in the database, so that time no longer forbids every
    // coin. The limit that is left is pinned from both sides: 8 coins are refused, 7 are paid.
    AgeGame(*backend->direct, ch, 60);
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", 8}, {"gameId", ch}}), 400, "CloudScriptRefused", "8 coins");
    // The refused reports of 1 and 8 coins have not used up the game, so it can still be reported
    // here: 680 + 7 = 687. Once paid, the same report answers 409 and not 400, which lets a client
    // tell a resend from a faulty request.
    Reply gold = api->Call(p.ticket, "AddCoin", {{"coin", 7}, {"gameId", ch}});
    ASSERT_EQ(gold.status, 200) << gold.body.dump();
    EXPECT_EQ(gold.data()["FunctionResult"]["coin"], 687);
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", 7}, {"gameId", ch}}), 409, "GameAlreadyReported", "gameId");
    // A classic game is not a challenge game's report.
    ExpectError(api->Call(p.ticket, "AddCoin", {{"coin", 1}, {"gameId", StartGame(*api, p)}}), 400, "InvalidParams",
                "gameId");
    EXPECT_EQ(Coins(*api, p), 687);
}

TEST_P(ApiTest, ClassicResultGrantsExperienceAndBossItemsByTheTables) {
    Player p = NewPlayer(*api, "classic");
    // A result of a game played ten minutes.
    auto result = [&](Json args) {
        // A game can be reported only once, so every call opens its own. At ten minutes old its
        // time leaves room for the few bosses and coins of these results, and the refusals further
        // down come from the row itself. args is a copy, so adding gameId does not touch the
        // table.
        const std::string id = StartGame(*api, p);
        AgeGame(*backend->direct, id, 600);
        args["gameId"] = id;
        return api->Call(p.ticket, "gameResultProc", args);
    };
    Reply r = result({{"coin", 12}, {"bossIds", {"boss_1_7", "boss_2_1", "boss_1_7"}}, {"addExpRatio", 0}});
    ASSERT_EQ(r.status, 200) << r.body.dump();
    const Json& res = r.data()["FunctionResult"];
    // Three bosses at level 1: 1 + 3 x 40 experience, below the 200 of level 1.
    EXPECT_EQ(res["level"], 1);
    EXPECT_EQ(res["curExp"], 121);
    EXPECT_EQ(res["coin"], 512);
    // boss_1_7 is in the list twice but its item is granted once, and boss_2_1 brings no item
    // here. The experience, in contrast, counts every entry.
    EXPECT_EQ(res["newItems"], Json::array({"PROJ_BOSS_7"}));
    // Two more: 161, then 201 reaches 200 and the level rises once.
    Reply up = result({{"coin", 0}, {"bossIds", {"boss_1_7", "boss_1_7"}}, {"addExpRatio", 0.5}});
    // The client claims a ratio of 0.5, but this player has no booster, so each boss still gives
    // 40: 121 + 40 + 40 = 201. Level 1 takes 200 of that and 1 is left. With the claimed ratio it
    // would have been 241. The item of boss_1_7 is already owned, so newItems is empty.
    ASSERT_EQ(up.status, 200);
    EXPECT_EQ(up.data()["FunctionResult"]["level"], 2);
    EXPECT_EQ(up.data()["FunctionResult"]["curExp"], 1);
    EXPECT_EQ(up.data()["FunctionResult"]["newItems"], Json::array());

    // InvalidParams stands for arguments of the wrong form or unknown names, CloudScriptRefused
    // for well-formed ones the game could not have produced. For a fault inside the boss list the
    // message gives the position counted from 0, so the 3 after boss_1_1 is bossIds[1].
    struct Case {
        Json args;
        const char* error;
        const char* mentions;
    } cases[] = {
        {{{"coin", 1000000}, {"bossIds", Json::array()}}, "CloudScriptRefused", "1000000"},
        {{{"coin", 0}, {"bossIds", {"boss_ch_1_9"}}}, "InvalidParams", "boss_ch_1_9"},
        {{{"coin", 0}, {"bossIds", {"boss_9_9"}}}, "InvalidParams", "bossIds[0]"},
        {{{"coin", 0}, {"bossIds", "boss_1_1"}}, "InvalidParams", "bossIds"},
        {{{"coin", 0}, {"bossIds", {"boss_1_1", 3}}}, "InvalidParams", "bossIds[1]"},
        {{{"coin", 0}, {"bossIds", Json::array()}, {"addExpRatio", "x"}}, "InvalidParams", "addExpRatio"},
        {{{"bossIds", Json::array()}}, "InvalidParams", "coin"},
        {{{"coin", 0}, {"bossIds", Json::array()}, {"score", "7"}}, "InvalidParams", "score"},
        // The stage must go with the bosses cleared: one boss means stages 7 to 12.
        {{{"coin", 0}, {"bossIds", {"boss_1_7"}}, {"stage", 6}}, "CloudScriptRefused", "stage 6"},
        {{{"coin", 0}, {"bossIds", {"boss_1_7"}}, {"stage", 13}}, "CloudScriptRefused", "stage 13"},
        {{{"coin", 0}, {"bossIds", Json::array()}, {"stage", 3}, {"score", 100000}},
         "CloudScriptRefused",
         "score of 100000"},
    };
    for (const auto& c : cases) ExpectError(result(c.args), 400, c.error, c.mentions);
    // The refusals changed nothing.
    const Json payload = Relogin(*api, p);
    EXPECT_EQ(payload["UserVirtualCurrency"]["CO"], 512);
    EXPECT_EQ(payload["UserReadOnlyData"]["user_level"]["Value"], "2");
    EXPECT_EQ(payload["UserReadOnlyData"]["user_exp"]["Value"], "1");
    EXPECT_EQ(Items(payload), (std::set<std::string>{"PROJ_1", "PROJ_BOSS_7"}));
    // The route exists and only the function name is unknown, so this is 400 with an error of its
    // own, not the 404 of an unknown path.
    ExpectError(api->Call(p.ticket, "noSuchFunction", Json::object()), 400, "CloudScriptNotFound", "noSuchFunction");
}

// The game opened first stays in use through a row of refusals and is accepted near the middle of
// the case. That holds only while a refused result leaves its game open, so the order of the calls
// matters here.
TEST_P(ApiTest, AResultNamesItsGameOnceAndTheGamesTimeBoundsIt) {
    Player p = NewPlayer(*api, "games");
    Reply start = api->Call(p.ticket, "startGame", {{"mode", 0}});
    ASSERT_EQ(start.status, 200) << start.body.dump();
    const Json& opened = start.data()["FunctionResult"];
    ASSERT_TRUE(opened["gameId"].is_string());
    ASSERT_TRUE(opened["seed"].is_number_integer());
    EXPECT_GE(opened["seed"].get<int64_t>(), 0);
    const std::string game = opened["gameId"];
    // 5,000 bosses in a game of a minute; a minute's game can clear eight.
    std::vector<std::string> many(5000, "boss_1_7");
    AgeGame(*backend->direct, game, 60);
    ExpectError(api->Call(p.ticket, "gameResultProc", {{"coin", 0}, {"bossIds", many}, {"gameId", game}}), 400,
                "CloudScriptRefused", "5000 bosses");
    // Nine bosses are the smallest count refused for a game of a minute; the accepted result
    // further down has eight, so the two together pin the bound exactly.
    ExpectError(api->Call(p.ticket, "gameResultProc",
                          {{"coin", 0}, {"bossIds", std::vector<std::string>(9, "boss_1_7")}, {"gameId", game}}),
                400, "CloudScriptRefused", "9 bosses");
    // No game named, another player's game, or one never opened.
    ExpectError(api->Call(p.ticket, "gameResultProc", {{"coin", 0}, {"bossIds", Json::array()}}), 400,
                "CloudScriptRefused", "gameId");
    Player other = NewPlayer(*api, "games2");
    // Another player's game and an id that was not opened get the same error naming the same
    // field, so the answer does not reveal that the game exists.
    ExpectError(api->Call(other.ticket, "gameResultProc", {{"coin", 0}, {"bossIds", Json::array()}, {"gameId", game}}),
                400, "InvalidParams", "gameId");
    ExpectError(api->Call(p.ticket, "gameResultProc",
                          {{"coin", 0}, {"bossIds", Json::array()}, {"gameId", std::string(32, 'f')}}),
                400, "InvalidParams", "gameId");
    // The game's time bounds its coins too: a second into a game nothing can have paid.
    const std::string fresh = StartGame(*api, p);
    ExpectError(api->Call(p.ticket, "gameResultProc", {{"coin", 1}, {"bossIds", Json::array()}, {"gameId", fresh}}),
                400, "CloudScriptRefused", "1 coins");
    // A new game ended the window of the one before: its time stays what it was.
    AgeGame(*backend->direct, fresh, 3600);
    // The later game is an hour old by now, yet nine bosses are still too many for the first one.
    // Its minute was fixed when the next game began, so time cannot be gathered by reporting late.
    ExpectError(api->Call(p.ticket, "gameResultProc",
                          {{"coin", 0}, {"bossIds", std::vector<std::string>(9, "boss_1_7")}, {"gameId", game}}),
                400, "CloudScriptRefused", "9 bosses");

    // The stage has to fit the bosses here as well. At six stages to a boss, eight bosses mean
    // stages 49 to 54, and 50 lies among them.
    const Json eight = {{"coin", 20},
                        {"bossIds", std::vector<std::string>(8, "boss_1_7")},
                        {"score", 300},
                        {"stage", 50},
                        {"gameId", game}};
    // A game whose window was ended by a newer one can still be reported, within the time it had.
    Reply taken = api->Call(p.ticket, "gameResultProc", eight);
    ASSERT_EQ(taken.status, 200) << taken.body.dump();
    // The same result again, as a replay or a resend, is refused and pays nothing.
    ExpectError(api->Call(p.ticket, "gameResultProc", eight), 409, "GameAlreadyReported", "gameId");
    // 500 + 20: the second sending added nothing.
    EXPECT_EQ(Coins(*api, p), 520);

    // A challenge game begins at a set the player has reached.
    ExpectError(api->Call(p.ticket, "startGame", {{"mode", 1}, {"challengeId", "challenge_1"}, {"set", 1}}), 400,
                "CloudScriptRefused", "set 2");
    // An unknown challenge is a fault in the arguments, while a set the player has not reached is
    // a rule refusing a valid request; hence the different errors. The set is counted from 0 in
    // the request but from 1 in the message, so set 1 is reported as "set 2".
    ExpectError(api->Call(p.ticket, "startGame", {{"mode", 1}, {"challengeId", "nope"}, {"set", 0}}), 400,
                "InvalidParams", "challengeId");
    ExpectError(api->Call(p.ticket, "startGame", {{"mode", 2}}), 400, "InvalidParams", "mode");
    // and its result must be of that challenge, cleared in the time it had.
    const std::string ch = StartGame(*api, p, {{"mode", 1}, {"challengeId", "challenge_1"}, {"set", 0}});
    // The boss is taken from the packaged asset, the last stage of the first set, so the case
    // follows the data when the challenge is edited.
    const Json challenge = Json::parse(ReadAll(std::string(QV_SOURCE_ASSETS) + "/Challenges/Challenge_1.json"));
    const std::string boss = challenge["stageSetDatas"][0]["stageDatas"].back()["bossTemplateKey"];
    const Json setOne = {
        {"challengeId", "challenge_1"}, {"coin", 0}, {"clearedStageLv", 5}, {"clearedBossId", boss}, {"gameId", ch}};
    // The report is right in every field but comes at once after the start. The same report is
    // accepted below when the game is 30 seconds old, so time is what decides.
    ExpectError(api->Call(p.ticket, "gameResultProc_challenge", setOne), 400, "CloudScriptRefused",
                "cannot be cleared");
    // A challenge game cannot be reported through the classic function, and trying to do so does
    // not use it up.
    ExpectError(api->Call(p.ticket, "gameResultProc", {{"coin", 0}, {"bossIds", Json::array()}, {"gameId", ch}}), 400,
                "InvalidParams", "gameId");
    AgeGame(*backend->direct, ch, 30);
    ASSERT_EQ(api->Call(p.ticket, "gameResultProc_challenge", setOne).status, 200);
    ExpectError(api->Call(p.ticket, "gameResultProc_challenge", setOne), 409, "GameAlreadyReported", "gameId");
}

TEST_P(ApiTest, ChallengeResultFollowsTheStageSets) {
    // The packaged challenge: the boss that ends each stage set.
    const Json challenge = Json::parse(ReadAll(std::string(QV_SOURCE_ASSETS) + "/Challenges/Challenge_1.json"));
    const std::string id = challenge["id"].get<std::string>();
    std::vector<std::string> bossOfSet;
    for (const auto& set : challenge["stageSetDatas"])
        bossOfSet.push_back(set["stageDatas"].back()["bossTemplateKey"].get<std::string>());
    // The loop further down reads up to bossOfSet[14]. A shorter asset has to stop the case here,
    // before an index runs past the end.
    ASSERT_GE(bossOfSet.size(), 15u);
    // Builds a report without its gameId, which the report helper adds. The level is that of the
    // set's boss stage, five stages to a set: 5 for set 0, 10 for set 1, 75 for set 14.
    auto result = [&](int coin, int level, const std::string& boss) {
        return Json{{"challengeId", id},
                    {"coin", coin},
                    {"clearedStageLv", level},
                    {"clearedBossId", boss},
                    {"addExpRatio", 0}};
    };

    Player p = NewPlayer(*api, "challenge");
    // Each report names a game begun at a set, played a minute.
    auto game = [&](int set) {
        const std::string g = StartGame(*api, p, {{"mode", 1}, {"challengeId", id}, {"set", set}});
        AgeGame(*backend->direct, g, 60);
        return g;
    };
    // Opens a new game at the given set for every report, since a reported game cannot be used
    // again. The set must already be open to the player, or the start itself is refused.
    auto report = [&](int set, Json args) {
        args["gameId"] = game(set);
        return api->Call(p.ticket, "gameResultProc_challenge", args);
    };
    // The second set cannot be reached before the first is cleared, nor
    // reported by a game begun at the first.
    ExpectError(api->Call(p.ticket, "startGame", {{"mode", 1}, {"challengeId", id}, {"set", 1}}), 400,
                "CloudScriptRefused", "reached");
    // The boss and level match each other, but they belong to the second set while the game began
    // at the first. One game reports no further than the boss of the set it started at.
    ExpectError(report(0, result(0, 10, bossOfSet[1])), 400, "CloudScriptRefused", "past the boss stage");
    // Clearing the first set opens the second, which the cases below need. One boss gives 1 + 40 =
    // 41 experience, and 3 coins make 503.
    Reply r = report(0, result(3, 5, bossOfSet[0]));
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.data()["FunctionResult"]["curExp"], 41);
    EXPECT_EQ(r.data()["FunctionResult"]["coin"], 503);

    // These rows are reported from set 1, which is open by now, so each is refused for its own
    // fault and not for being out of reach. Should the first two sets end with the same boss, the
    // row with the wrong boss falls back to another id, as it would otherwise be a correct report.
    // The 8 coins are one above the 7 accepted next.
    struct Case {
        Json args;
        const char* error;
        const char* mentions;
    } cases[] = {
        {{{"challengeId", "challenge_9"}, {"coin", 0}, {"clearedStageLv", 5}, {"clearedBossId", bossOfSet[0]}},
         "InvalidParams",
         "challengeId"},
        {{{"challengeId", id}, {"coin", 0}, {"clearedStageLv", 4}, {"clearedBossId", bossOfSet[0]}},
         "InvalidParams",
         "boss stage"},
        {{{"challengeId", id}, {"coin", 0}, {"clearedStageLv", 11}, {"clearedBossId", bossOfSet[1]}},
         "InvalidParams",
         "clearedStageLv"},
        {{{"challengeId", id},
          {"coin", 0},
          {"clearedStageLv", 10},
          {"clearedBossId", bossOfSet[0] == bossOfSet[1] ? "boss_ch_1_9" : bossOfSet[0]}},
         "InvalidParams",
         "clearedBossId"},
        {{{"challengeId", id}, {"coin", 8}, {"clearedStageLv", 10}, {"clearedBossId", bossOfSet[1]}},
         "CloudScriptRefused",
         "8 coins"},
    };
    for (const auto& c : cases) ExpectError(report(1, c.args), 400, c.error, c.mentions);

    Reply second = report(1, result(7, 10, bossOfSet[1]));
    ASSERT_EQ(second.status, 200) << second.body.dump();
    // The sets on to the fifteenth, whose boss gives the challenge's first item.
    Json unlocked = Json::array();
    // Set indexes 2 to 14 stand for the third to the fifteenth set, with levels 15 to 75. They
    // have to go in order, because each cleared set opens the next. A failure stops the case, as
    // the sets after it could not be started.
    for (size_t set = 2; set < 15; ++set) {
        Reply next = report(static_cast<int>(set), result(0, static_cast<int>(5 * (set + 1)), bossOfSet[set]));
        ASSERT_EQ(next.status, 200) << "set " << set + 1 << ": " << next.body.dump();
        // The new items of all these reports are gathered in one list, so an item given too early,
        // twice or not at all changes the comparison after the loop.
        for (const auto& item : next.data()["FunctionResult"]["newItems"]) unlocked.push_back(item);
    }
    EXPECT_EQ(unlocked, Json::array({"PROJ_CH_1"}));
    // Replaying the first set keeps the progress and unlocks nothing new.
    Reply replay = report(0, result(0, 5, bossOfSet[0]));
    ASSERT_EQ(replay.status, 200) << replay.body.dump();
    EXPECT_EQ(replay.data()["FunctionResult"]["newItems"], Json::array());
    // The progress is JSON text inside a string value, so it is parsed and compared as data, not
    // letter by letter. The last report was for level 5, yet clearedLv stays at 15 x 5 = 75: the
    // highest level is kept, not the latest.
    const Json ro = Relogin(*api, p)["UserReadOnlyData"];
    EXPECT_EQ(Json::parse(ro["user_ch_infos"]["Value"].get<std::string>()),
              Json::array({{{"id", id}, {"clearedLv", 75}}}));
    // 500 + 3 + 7; the other accepted reports carried 0 coins.
    EXPECT_EQ(Coins(*api, p), 510);
}

TEST_P(ApiTest, ABoosterRunsOnTheServerInEveryDateFormTheGameReads) {
    struct Case {
        const char* end;
        bool running;  // as the game sees it: "Experience +50%" on the screen
    } cases[] = {
        {"2099-01-01", true},
        {"2099-01-01T12:30:00", true},
        {"2099-01-01 12:30:00.250Z", true},
        {"2099-01-01T12:30:00+09:00", true},
        {"01/01/2099 12:30:00", true},
        {"1/1/2099 1:30:00 PM", true},
        {"2099/01/01 12:30:00", true},
        {"2099-01-01 12:30", true},
        {"2020-01-01", false},
        {"01/01/2020 00:00:00", false},
        {"soon", false},
    };
    // Two readers of the same date are checked against one expected value: the game's own class
    // first, then the server through the experience it pays. If they disagreed, the screen would
    // promise a bonus that is not paid. Text that is no date, like "soon", counts as no booster
    // and not as an error.
    for (const auto& c : cases) {
        // The game's own reading of the booster.
        quorvane::ExpBoosterInfo booster;
        booster.utcEndDate = c.end;
        booster.incExpRatio = 0.5f;
        std::chrono::system_clock::duration left{};
        // left only receives the remaining time and is not looked at. The assertion comes before
        // the server's part, so a row the game itself reads differently ends the case there.
        ASSERT_EQ(booster.CheckIsRemainedTime(std::chrono::system_clock::now(), left), c.running) << c.end;
        // The server holds the same booster; a game that cleared one boss.
        Player p = NewPlayer(*api, "booster");
        // The booster is written straight into the player's column as JSON text, an array of one
        // entry. A new player per row keeps the sum simple, since experience starts at 1 each
        // time.
        backend->direct->Transaction([&](qvserver::DbConn& db) {
            db.Exec(
                "UPDATE players SET exp_booster_infos = ? WHERE id = ?",
                {Json::array({{{"utcStartDate", "2020-01-01"}, {"utcEndDate", c.end}, {"incExpRatio", 0.5}}}).dump(),
                 p.id});
        });
        const std::string game = StartGame(*api, p);
        AgeGame(*backend->direct, game, 60);
        Reply r =
            api->Call(p.ticket, "gameResultProc",
                      {{"coin", 0}, {"bossIds", {"boss_1_7"}}, {"addExpRatio", c.running ? 0.5 : 0}, {"gameId", game}});
        ASSERT_EQ(r.status, 200) << c.end << ": " << r.body.dump();
        // 40 experience a boss at level 1, half as much again while the booster runs.
        EXPECT_EQ(r.data()["FunctionResult"]["curExp"], 1 + (c.running ? 60 : 40)) << c.end;
    }
}

TEST_P(ApiTest, UserDataTakesTheGameKeysInTheirForms) {
    Player p = NewPlayer(*api, "userdata");
    ASSERT_EQ(
        api->Post("/Client/UpdateUserData", {{"Data", {{"tutorial_flag", "5"}, {"user_event_flag", "1"}}}}, p.ticket)
            .status,
        200);
    // A new player owns PROJ_1, so it may be equipped. The first row below tries PROJ_2, a real
    // item the player has not unlocked, and is refused.
    ASSERT_EQ(api->Post("/Client/UpdateUserData", {{"Data", {{"user_cur_equip_proj_id", "PROJ_1"}}}}, p.ticket).status,
              200);
    // The values are strings even where they hold numbers, so a plain 3 is refused although "5"
    // was taken. user_level is the server's own and cannot be written by a client, and an update
    // with no keys at all is refused as well.
    struct Case {
        Json data;
        const char* mentions;
    } cases[] = {
        {{{"user_cur_equip_proj_id", "PROJ_2"}}, "does not own"},
        {{{"user_cur_equip_proj_id", "NOPE"}}, "not a projectile item"},
        {{{"tutorial_flag", "16"}}, "tutorial_flag"},
        {{{"tutorial_flag", "-1"}}, "tutorial_flag"},
        {{{"tutorial_flag", 3}}, "tutorial_flag"},
        {{{"user_event_flag", "2"}}, "user_event_flag"},
        {{{"user_level", "99"}}, "user_level"},
        {Json::object(), "Data"},
    };
    for (const auto& c : cases)
        ExpectError(api->Post("/Client/UpdateUserData", {{"Data", c.data}}, p.ticket), 400, "InvalidParams",
                    c.mentions);
    // tutorial_flag is fine by itself here and would become 7 if the keys were written one after
    // another. The read below shows that an update is taken whole or not at all.
    ExpectError(
        api->Post("/Client/UpdateUserData", {{"Data", {{"tutorial_flag", "7"}, {"user_level", "9"}}}}, p.ticket), 400,
        "InvalidParams", "user_level");
    const Json ud = Relogin(*api, p)["UserData"];
    EXPECT_EQ(ud["tutorial_flag"]["Value"], "5");  // the refused pair wrote neither key
    EXPECT_EQ(ud["user_event_flag"]["Value"], "1");
    EXPECT_EQ(ud["user_cur_equip_proj_id"]["Value"], "PROJ_1");
    EXPECT_FALSE(ud.contains("user_level"));
}

TEST_P(ApiTest, DisplayNameAndServerTime) {
    Player p = NewPlayer(*api, "name");
    Reply r =
        api->Post("/Client/UpdateUserTitleDisplayName", {{"DisplayName", "Guest-" + p.id.substr(0, 6)}}, p.ticket);
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.data()["DisplayName"], "Guest-" + p.id.substr(0, 6));
    EXPECT_EQ(Relogin(*api, p)["PlayerProfile"]["DisplayName"], "Guest-" + p.id.substr(0, 6));
    // The three refused names are too short, too long and one with a control character in it.
    ExpectError(api->Post("/Client/UpdateUserTitleDisplayName", {{"DisplayName", "ab"}}, p.ticket), 400,
                "InvalidParams", "DisplayName");
    ExpectError(api->Post("/Client/UpdateUserTitleDisplayName", {{"DisplayName", std::string(26, 'n')}}, p.ticket), 400,
                "InvalidParams", "DisplayName");
    ExpectError(api->Post("/Client/UpdateUserTitleDisplayName", {{"DisplayName", "tab\there"}}, p.ticket), 400,
                "InvalidParams", "DisplayName");

    Reply t = api->Post("/Client/GetTime", Json::object(), p.ticket);
    ASSERT_EQ(t.status, 200);
    quorvane::DateTimeText::TimePoint server;
    // The time is read with the game's own parser, so this also proves that the client understands
    // the server's format. server holds a usable value only if parsing succeeded, hence the
    // assertion before it is compared.
    ASSERT_TRUE(quorvane::DateTimeText::TryParse(t.data()["Time"].get<std::string>(), server)) << t.body.dump();
    EXPECT_LE(std::abs(std::chrono::duration_cast<std::chrono::seconds>(server.time_since_epoch()).count() -
                       qvserver::NowSeconds()),
              5);
}

// Two sign-ins are chained: the game-services login gives a ServerAuthCode, and the client login
// exchanges that code for a player. The player belongs to the account behind the code, so later
// codes of the same account lead back to it.
TEST_P(ApiTest, GameServicesSignInLeadsToTheBackend) {
    // The remainder keeps the name short, at most eight digits, and differs from run to run; it
    // repeats only after 100,000 seconds, a little over a day.
    const std::string name = "gs" + std::to_string(NowMs() % 100000000);
    Json login = {{"Name", name}, {"Secret", "correct horse"}, {"CreateAccount", true}, {"DisplayName", "Hero"}};
    Reply gs = api->Post("/GameServices/Login", login);
    ASSERT_EQ(gs.status, 200) << gs.body.dump();
    EXPECT_EQ(gs.data()["DisplayName"], "Hero");
    const std::string code = gs.data()["ServerAuthCode"];
    // A wrong secret and an unknown name get the same status, error and kind of message, so the
    // answer does not tell whether a name is taken.
    ExpectError(api->Post("/GameServices/Login", {{"Name", name}, {"Secret", "wrong horse"}}), 401,
                "InvalidUsernameOrPassword", "secret");
    ExpectError(api->Post("/GameServices/Login", {{"Name", name + "x"}, {"Secret", "correct horse"}}), 401,
                "InvalidUsernameOrPassword", "secret");
    // Asking to create a name that exists is a sign-in to it: the secret decides.
    EXPECT_EQ(api->Post("/GameServices/Login", login).status, 200);
    // CreateAccount is still set in this request, so it shows that asking for creation neither
    // replaces the stored secret nor gets round it.
    login["Secret"] = "other horse";
    ExpectError(api->Post("/GameServices/Login", login), 401, "InvalidUsernameOrPassword", "secret");

    Json google = {{"TitleId", "QUORVANE"},
                   {"ServerAuthCode", code},
                   {"CreateAccount", true},
                   {"InfoRequestParameters", InfoRequest()}};
    Reply backendLogin = api->Post("/Client/LoginWithGoogleAccount", google);
    ASSERT_EQ(backendLogin.status, 200) << backendLogin.body.dump();
    EXPECT_TRUE(backendLogin.data()["NewlyCreated"].get<bool>());
    const std::string playerId = backendLogin.data()["PlayFabId"];
    // A code is good for one sign-in.
    ExpectError(api->Post("/Client/LoginWithGoogleAccount", google), 400, "InvalidServerAuthCode", "ServerAuthCode");
    // A new code of the same account signs in to the same player.
    Reply gs2 = api->Post("/GameServices/Login", {{"Name", name}, {"Secret", "correct horse"}});
    ASSERT_EQ(gs2.status, 200);
    // The request is reused with only the code replaced, since the old one is spent. CreateAccount
    // stays true, but the account already has its player, so none is created.
    google["ServerAuthCode"] = gs2.data()["ServerAuthCode"];
    Reply back = api->Post("/Client/LoginWithGoogleAccount", google);
    ASSERT_EQ(back.status, 200);
    EXPECT_EQ(back.data()["PlayFabId"], playerId);
    EXPECT_FALSE(back.data()["NewlyCreated"].get<bool>());

    // Linking: that account is claimed, so a guest cannot link it without force.
    Player guest = NewPlayer(*api, "link");
    Reply gs3 = api->Post("/GameServices/Login", {{"Name", name}, {"Secret", "correct horse"}});
    // The code is valid and the guest is signed in; the link is refused only because the account
    // already leads to the player made above. That is a conflict of state, hence 409.
    ExpectError(api->Post("/Client/LinkGoogleAccount",
                          {{"ServerAuthCode", gs3.data()["ServerAuthCode"]}, {"ForceLink", false}}, guest.ticket),
                409, "LinkedAccountAlreadyClaimed", "another player");
    // A fresh account links, and then signs in to the guest's player.
    const std::string other = name + "b";
    Reply gs4 =
        api->Post("/GameServices/Login", {{"Name", other}, {"Secret", "battery staple"}, {"CreateAccount", true}});
    ASSERT_EQ(
        api->Post("/Client/LinkGoogleAccount", {{"ServerAuthCode", gs4.data()["ServerAuthCode"]}}, guest.ticket).status,
        200);
    Reply gs5 = api->Post("/GameServices/Login", {{"Name", other}, {"Secret", "battery staple"}});
    google["ServerAuthCode"] = gs5.data()["ServerAuthCode"];
    // CreateAccount is true again, yet no second player appears: the link has made the guest's
    // player the one behind this account.
    Reply linked = api->Post("/Client/LoginWithGoogleAccount", google);
    ASSERT_EQ(linked.status, 200);
    EXPECT_EQ(linked.data()["PlayFabId"], guest.id);
}

TEST_P(ApiTest, LeaderboardsKeepTheBestAndOrderTiesByTime) {
    const std::string tag = std::to_string(NowMs() % 100000000);
    std::vector<std::string> tickets;
    for (const char* who : {"a", "b", "c"}) {
        Reply r =
            api->Post("/GameServices/Login",
                      {{"Name", std::string("lb") + who + tag}, {"Secret", "leaderboard"}, {"CreateAccount", true}});
        ASSERT_EQ(r.status, 200) << r.body.dump();
        // These are game-services tickets, kept in the order a, b, c, so submit(0, ...) speaks for
        // a. The client tickets of the logins below are not kept, as the leaderboard calls do not
        // take them.
        tickets.push_back(r.data()["SessionTicket"]);
        // Each account's player has had a stage of 40 confirmed by a result.
        Reply login = api->Post(
            "/Client/LoginWithGoogleAccount",
            {{"TitleId", "QUORVANE"}, {"ServerAuthCode", r.data()["ServerAuthCode"]}, {"CreateAccount", true}});
        ASSERT_EQ(login.status, 200) << login.body.dump();
        // The confirmed stage is set directly in the database, because a result sent without its
        // replay would confirm nothing. It allows each account to post values up to 40.
        backend->direct->Transaction([&](qvserver::DbConn& c) {
            c.Exec("UPDATE players SET best_stage = 40 WHERE id = ?", {login.data()["PlayFabId"].get<std::string>()});
        });
    }
    const std::string board = "top_stage";
    // A fresh board for this case: the other backends' cases use high_score.
    backend->direct->Transaction(
        [&](qvserver::DbConn& c) { c.Exec("DELETE FROM leaderboard_entries WHERE board = 'top_stage'"); });
    // Returns the value the board holds for the account after the call, which is the best so far
    // and not necessarily the one just sent.
    auto submit = [&](size_t who, int64_t v) {
        // The time a value was reached is kept to the millisecond: the
        // submissions of this case are a millisecond apart at least, so the
        // order of ties is theirs.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Reply r = api->Post("/GameServices/SubmitScore", {{"Leaderboard", board}, {"Value", v}}, tickets[who]);
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return r.data()["Value"].get<int64_t>();
    };
    EXPECT_EQ(submit(1, 30), 30);
    EXPECT_EQ(submit(1, 10), 30);  // the best stays
    EXPECT_EQ(submit(0, 30), 30);  // same value, later
    EXPECT_EQ(submit(2, 31), 31);
    EXPECT_EQ(submit(1, 30), 30);  // an equal value keeps its earlier time
    Reply lb = api->Post("/GameServices/GetLeaderboard", {{"Leaderboard", board}, {"MaxResultsCount", 10}}, tickets[0]);
    ASSERT_EQ(lb.status, 200) << lb.body.dump();
    const Json& list = lb.data()["Leaderboard"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["StatValue"], 31);
    // b and a both stand at 30, and b comes first for reaching it earlier; had its last submission
    // renewed the time, a would be ahead. The accounts were made without a DisplayName, so their
    // names are shown.
    EXPECT_EQ(list[1]["DisplayName"], "lbb" + tag);
    EXPECT_EQ(list[2]["DisplayName"], "lba" + tag);
    // The caller's own row comes along, in the same order, also when it is beyond the rows asked for.
    Reply own = api->Post("/GameServices/GetLeaderboard", {{"Leaderboard", board}, {"MaxResultsCount", 1}}, tickets[0]);
    ASSERT_EQ(own.status, 200) << own.body.dump();
    EXPECT_EQ(own.data()["Leaderboard"].size(), 1u);
    // Positions count from 0, so the third of three accounts is at 2 even though only one row was
    // asked for.
    EXPECT_EQ(own.data()["PlayerEntry"]["Position"], 2);
    EXPECT_EQ(own.data()["PlayerEntry"]["StatValue"], 30);
    EXPECT_EQ(own.data()["PlayerEntry"]["DisplayName"], "lba" + tag);
    Reply second = api->Post("/GameServices/GetLeaderboard", {{"Leaderboard", board}}, tickets[1]);
    EXPECT_EQ(second.data()["PlayerEntry"]["Position"], 1);
    // This account has neither posted a value nor signed in to the backend. It may still read the
    // board, with a null entry of its own, but further down even a value of 1 is refused, since no
    // result stands behind it.
    Reply none =
        api->Post("/GameServices/Login", {{"Name", "lbd" + tag}, {"Secret", "leaderboard"}, {"CreateAccount", true}});
    Reply absent = api->Post("/GameServices/GetLeaderboard", {{"Leaderboard", board}},
                             none.data()["SessionTicket"].get<std::string>());
    ASSERT_EQ(absent.status, 200) << absent.body.dump();
    EXPECT_TRUE(absent.data()["PlayerEntry"].is_null()) << absent.body.dump();
    ExpectError(api->Post("/GameServices/SubmitScore", {{"Leaderboard", "best"}, {"Value", 1}}, tickets[0]), 400,
                "InvalidParams", "Leaderboard");
    ExpectError(api->Post("/GameServices/SubmitScore", {{"Leaderboard", board}, {"Value", -1}}, tickets[0]), 400,
                "InvalidParams", "Value");
    // Nothing above what results confirmed is taken.
    ExpectError(api->Post("/GameServices/SubmitScore", {{"Leaderboard", board}, {"Value", 41}}, tickets[0]), 400,
                "ValueNotConfirmed", "40");
    ExpectError(api->Post("/GameServices/SubmitScore", {{"Leaderboard", board}, {"Value", 1}},
                          none.data()["SessionTicket"].get<std::string>()),
                400, "ValueNotConfirmed", "Value");
    // A client ticket is not a game-services ticket.
    Player p = NewPlayer(*api, "board");
    // The player is signed in and the ticket is live, so the refusal shows that the two kinds of
    // session are kept apart.
    ExpectError(api->Post("/GameServices/SubmitScore", {{"Leaderboard", board}, {"Value", 1}}, p.ticket), 401,
                "NotAuthenticated", "ticket");
}

// The bests a played replay confirmed are posted (tests/e2e/online_replay_test.cpp);
// a result without its replay is paid on the bounds but moves no board.
TEST_P(ApiTest, AResultWithoutItsReplayIsPaidButPostsNoBest) {
    const std::string name = "conf" + std::to_string(NowMs() % 100000000);
    Reply gs = api->Post("/GameServices/Login", {{"Name", name}, {"Secret", "confirmed"}, {"CreateAccount", true}});
    ASSERT_EQ(gs.status, 200) << gs.body.dump();
    const std::string gsTicket = gs.data()["SessionTicket"];
    Reply login = api->Post("/Client/LoginWithGoogleAccount", {{"TitleId", "QUORVANE"},
                                                               {"ServerAuthCode", gs.data()["ServerAuthCode"]},
                                                               {"CreateAccount", true},
                                                               {"InfoRequestParameters", InfoRequest()}});
    ASSERT_EQ(login.status, 200) << login.body.dump();
    Player p{login.data()["PlayFabId"], login.data()["SessionTicket"], ""};
    // The balance is noted before the result, so the payment is checked as a difference and does
    // not depend on the starting amount.
    const int64_t coinsBefore = login.data()["InfoResultPayload"]["UserVirtualCurrency"]["CO"].get<int64_t>();
    // Before any result the board takes nothing above zero.
    ExpectError(api->Post("/GameServices/SubmitScore", {{"Leaderboard", "high_score"}, {"Value", 17}}, gsTicket), 400,
                "ValueNotConfirmed", "17");
    const std::string game = StartGame(*api, p);
    // Two minutes are enough for one boss, and stage 9 lies in the 7 to 12 that one boss means.
    // The result therefore passes every bound and is paid, which leaves the missing replay as the
    // reason why nothing is posted.
    AgeGame(*backend->direct, game, 120);
    Reply paid = api->Call(p.ticket, "gameResultProc",
                           {{"coin", 3}, {"bossIds", {"boss_1_7"}}, {"score", 17}, {"stage", 9}, {"gameId", game}});
    ASSERT_EQ(paid.status, 200) << paid.body.dump();
    EXPECT_EQ(paid.data()["FunctionResult"]["coin"], coinsBefore + 3);
    // Gives the account's own row on a board, or null when it has none. It reads with the
    // game-services ticket, not the player's.
    auto own = [&](const char* board) {
        Reply r = api->Post("/GameServices/GetLeaderboard", {{"Leaderboard", board}}, gsTicket);
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return r.data()["PlayerEntry"];
    };
    EXPECT_TRUE(own("high_score").is_null()) << own("high_score").dump();
    EXPECT_TRUE(own("top_stage").is_null()) << own("top_stage").dump();
    // The same submission was refused before the result and is refused again after it. Being paid
    // for a score of 17 does not confirm it, and the stage of 9 fares no better.
    ExpectError(api->Post("/GameServices/SubmitScore", {{"Leaderboard", "high_score"}, {"Value", 17}}, gsTicket), 400,
                "ValueNotConfirmed", "17");
    ExpectError(api->Post("/GameServices/SubmitScore", {{"Leaderboard", "top_stage"}, {"Value", 9}}, gsTicket), 400,
                "ValueNotConfirmed", "9");
}

TEST_P(ApiTest, HealthRoutesAndSizeLimit) {
    Reply h = api->Get("/healthz");
    EXPECT_EQ(h.status, 200);
    EXPECT_EQ(h.body["status"], "ok");
    // The call carries no ticket and still gets 404, not 401: an unknown path is answered as such
    // before any sign-in is asked for.
    ExpectError(api->Post("/Client/NoSuchCall", Json::object()), 404, "NotFound", "/Client/NoSuchCall");
    // 70 x 1024 = 71,680 spaces are no JSON object either, so the 413 instead of a 400 shows that
    // the size is checked before the body is read as JSON.
    ExpectError(api->PostRaw("/Client/LoginWithCustomID", std::string(70 * 1024, ' ')), 413, "RequestTooLarge",
                "size limit");
    // The server still answers after turning the large body away.
    EXPECT_EQ(api->Get("/healthz").status, 200);
}

// Two instantiations with one value each, instead of one with both, give the tests the prefixes
// SQLite/ and Postgres/, so a test filter can pick one database. The value is the backend name the
// fixture receives as its parameter.
INSTANTIATE_TEST_SUITE_P(SQLite, ApiTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, ApiTest, ::testing::Values("postgresql"));

}  // namespace
}  // namespace qvtest
