// The HTTP layer as an attacker and a crowd meet it: slow and idle
// connections that must not hold anyone else up, connection limits per
// address, refusals that leave the connection readable, bodies too large or
// nested too deep, and a log that carries neither bodies nor secrets.
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/server/ServerFixture.h"

namespace qvtest {
namespace {

std::unique_ptr<ServerProcess> Start(const std::vector<std::string>& extra) {
    std::string why;
    return StartServer(FreshDatabase("sqlite", &why), TestTitleConfig(), extra);
}

TEST(HttpLayerTest, SlowAndIdleConnectionsDoNotHoldUpThePlayers) {
    // Two workers only: a connection that held one would stop the server.
    auto server = Start({"--threads", "2", "--rate-ip", "0", "--rate-player", "0", "--rate-new-accounts", "0",
                         "--max-connections-per-ip", "0", "--request-timeout", "30"});
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<RawConnection>> idle, drips;
    for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<RawConnection>(server->Port()));
    const std::string request = HttpPost("/Client/GetTime", "{}");
    for (int i = 0; i < 20; ++i) {
        drips.push_back(std::make_unique<RawConnection>(server->Port()));
        ASSERT_TRUE(drips.back()->Send(request.substr(0, 10)));  // the rest never comes
    }
    // Players come and go meanwhile, and every one of them is answered.
    ApiClient api(server->Port(), 5);
    for (int i = 0; i < 30; ++i) {
        Player p = NewPlayer(api, "crowd");
        ASSERT_FALSE(p.ticket.empty());
        Reply t = api.Post("/Client/GetTime", Json::object(), p.ticket);
        ASSERT_EQ(t.status, 200) << "request " << i << ": " << t.body.dump();
        for (auto& d : drips) d->Send(std::string(1, request[10]));  // a byte now and then keeps nothing alive
    }
    for (const auto& c : idle) EXPECT_TRUE(c->Connected());
}

TEST(HttpLayerTest, ARequestHasOneDeadlineHoweverItsBytesTrickle) {
    auto server = Start({"--request-timeout", "1", "--idle-timeout", "2"});
    ASSERT_TRUE(server);
    // One header byte every 100 ms would take seconds; the deadline of one
    // second from the first byte closes the connection first.
    RawConnection drip(server->Port());
    const std::string request = HttpPost("/Client/GetTime", "{}");
    size_t sent = 0;
    bool closed = false;
    while (sent < request.size() && !closed) {
        if (!drip.Send(request.substr(sent, 1))) break;
        ++sent;
        closed = drip.ClosedByServer(100);
    }
    EXPECT_TRUE(closed || sent < request.size()) << "the whole request trickled in";
    EXPECT_LT(sent, request.size());
    // An idle connection goes at its idle deadline; a request within it is answered.
    RawConnection quiet(server->Port());
    EXPECT_TRUE(quiet.ClosedByServer(10000));
    RawConnection ok(server->Port());
    ASSERT_TRUE(ok.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(ok.ReadAnswer().status, 200);
}

TEST(HttpLayerTest, AnAddressHasOnlySoManyConnectionsAtOnce) {
    auto server = Start({"--max-connections-per-ip", "4"});
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server->Port()));
        ASSERT_TRUE(held.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(held.back()->ReadAnswer().status, 200) << "connection " << i;
    }
    RawConnection fifth(server->Port());
    EXPECT_TRUE(fifth.ClosedByServer(5000)) << "a fifth connection of the address is closed at once";
    held.pop_back();
    // A connection closed makes room for another, once the server has seen it go.
    int status = 0;
    for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
        RawConnection again(server->Port());
        if (again.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")) status = again.ReadAnswer(2000).status;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, 200);
}

TEST(HttpLayerTest, ARefusalReadsTheWholeRequestSoTheNextOneIsItsOwn) {
    std::string why;
    const std::string url = FreshDatabase("sqlite", &why);
    const std::string dir = MakeTempDir("qvhttp");
    std::ofstream(dir + "/title.json") << TestTitleConfig().dump();
    std::string error;
    auto server = ServerProcess::Start(
        {"--db", url, "--title-config", dir + "/title.json", "--rate-ip", "1", "--max-body", "4096"},
        dir + "/server.log", &error);
    ASSERT_TRUE(server) << error;
    const std::string secret = "Secret-7f3a91c2-never-logged";
    const std::string body = Json{{"Name", "someone"}, {"Secret", secret}, {"CreateAccount", false}}.dump();
    RawConnection c(server->Port());
    // A burst of two a second is allowed; the rest of the burst is refused
    // with 429, and each answer belongs to its own request.
    int limited = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(c.Send(HttpPost("/GameServices/Login", body)));
        Reply r = c.ReadAnswer();
        ASSERT_TRUE(r.status == 401 || r.status == 429) << i << ": " << r.status << " " << r.body.dump();
        if (r.status == 429) {
            ++limited;
            EXPECT_EQ(r.body["error"], "APIRequestsLimitExceeded");
        }
    }
    EXPECT_GE(limited, 2);
    // A body over the limit is answered 413 and the connection closes: its
    // bytes are never read as a request.
    RawConnection big(server->Port());
    ASSERT_TRUE(big.Send(HttpPost("/GameServices/Login", "{\"Secret\":\"" + secret + std::string(8000, 'x') + "\"}")));
    Reply r = big.ReadAnswer();
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(r.body["error"], "RequestTooLarge");
    EXPECT_TRUE(big.ClosedByServer(5000));
    // Bytes that are not HTTP are answered 400 and closed.
    RawConnection junk(server->Port());
    ASSERT_TRUE(junk.Send("{\"Name\":\"x\",\"Secret\":\"" + secret + "\"}POST / HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(junk.ReadAnswer().status, 400);
    EXPECT_TRUE(junk.ClosedByServer(5000));
    EXPECT_EQ(server->Terminate(), 0);

    // The log names routes and statuses only.
    const std::string log = ReadAll(dir + "/server.log");
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
    std::istringstream lines(log);
    std::string line;
    int requests = 0;
    while (std::getline(lines, line)) {
        const Json j = Json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        if (!j.contains("route")) continue;
        ++requests;
        EXPECT_TRUE(j["method"] == "POST" || j["method"] == "-") << line;
    }
    EXPECT_EQ(requests, 7);
    RemoveTree(dir);
}

TEST(HttpLayerTest, DeeplyNestedJsonIsRefusedOnEveryRouteWhateverTheSizeLimit) {
    auto server = Start({"--max-body", "16777216", "--rate-ip", "0", "--rate-player", "0"});
    ASSERT_TRUE(server);
    ApiClient api(server->Port());
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    Reply login = api.PostRaw("/Client/LoginWithAndroidDeviceID", "{\"TitleId\":" + deep + "}");
    EXPECT_EQ(login.status, 400);
    EXPECT_NE(login.body.value("errorMessage", "").find("deeper than"), std::string::npos) << login.body.dump();
    Player p = NewPlayer(api, "deep");
    Reply cloud = api.PostRaw("/Client/ExecuteCloudScript",
                              "{\"FunctionName\":\"AddCoin\",\"FunctionParameter\":{\"coin\":" + deep + "}}", p.ticket);
    EXPECT_EQ(cloud.status, 400);
    // Brackets inside a text are text, and a nesting the game uses is fine.
    Reply text = api.Post("/Client/UpdateUserTitleDisplayName", {{"DisplayName", std::string(20, '[')}}, p.ticket);
    EXPECT_EQ(text.status, 200) << text.body.dump();
    EXPECT_EQ(api.Get("/healthz").status, 200);
}

}  // namespace
}  // namespace qvtest
