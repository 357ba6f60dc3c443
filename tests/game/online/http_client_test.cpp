// The game's client of quorvane-server, without a server: the addresses and
// the config file it accepts, the game-services account text, and what a
// request does when the other end never answers (it returns at once, reports
// the error after its time limit from the frame loop, and a client destroyed
// meanwhile calls nothing).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/online/DesktopGameServicesProvider.h"
#include "game/online/HttpBackendClient.h"
#include "game/online/HttpWorker.h"
#include "game/online/MainThreadDispatcher.h"
#include "game/online/NetworkManager.h"
#include "game/online/OnlineServices.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;

namespace {

using Clock = std::chrono::steady_clock;

// A loopback port that takes connections (the system completes them) and never answers.
class SilentServer {
public:
    // Nothing here calls accept: listen alone lets the system finish the handshake and hold the
    // request unread, so a client gets past connecting and then waits. The backlog of 8 leaves
    // room for a test that sends several requests.
    SilentServer() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free port. getsockname below writes the chosen one back
        // into addr, which is why m_port is read after it.
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        // The chain stops at the first step that fails. ADD_FAILURE records the failure without
        // leaving the constructor, so the object is still completed.
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_fd, 8) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "no loopback listener";
        m_port = ntohs(addr.sin_port);
    }
    ~SilentServer() { close(m_fd); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A loopback server that answers every request with one fixed HTTP response
// and closes the connection; it keeps the last request it read.
class CannedServer {
public:
    // Wraps the text in a list of one, so the index taken in Serve is 0 for each request.
    explicit CannedServer(std::string response) : CannedServer(std::vector<std::string>{std::move(response)}) {}
    // The responses in turn, one a connection; the last one for every request after.
    explicit CannedServer(std::vector<std::string> responses) : m_responses(std::move(responses)) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_fd, 8) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "no loopback listener";
        m_port = ntohs(addr.sin_port);
        // Started last, because Serve calls accept on m_fd at once and the socket has to be
        // listening by then. The thread holds `this`, so the object must stay where it is until
        // the join in the destructor.
        m_thread = std::thread([this] { Serve(); });
    }
    // shutdown comes first because it wakes the accept that Serve is blocked in; closing the
    // descriptor alone would leave that thread waiting on Linux, and the join would hang. The join
    // then ends the thread before the members it uses are destroyed.
    ~CannedServer() {
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // Copies under the lock, since Serve appends from its own thread. Before the first request the
    // answer is an empty text.
    std::string LastRequest() {
        std::lock_guard lock(m_mutex);
        return m_requests.empty() ? "" : m_requests.back();
    }
    std::vector<std::string> Requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // Content-Length is the byte count of the body, so an empty body gives 0 and the client knows
    // the response is complete. "Connection: close" announces what Serve does after each response.
    static std::string Http(int status, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(status) +
               " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    // Takes one connection at a time on m_thread: read a request, record it, answer, close. A
    // second client waits in the listen backlog meanwhile.
    void Serve() {
        for (;;) {
            const int c = accept(m_fd, nullptr, nullptr);
            // The way out of the loop: accept fails once the destructor has shut the listener
            // down.
            if (c < 0) return;
            // Read the head and as much body as Content-Length says.
            std::string in;
            char buf[4096];
            for (;;) {
                // Searched from the start on each pass, because the blank line that ends the head
                // may arrive split over two reads.
                const size_t head = in.find("\r\n\r\n");
                if (head != std::string::npos) {
                    const size_t at = in.find("Content-Length: ");
                    // 16 is the length of "Content-Length: ", so the text from there starts with
                    // the digits, and stoul stops at the line end after them. A request without
                    // that header counts as having no body.
                    const size_t want = at == std::string::npos ? 0 : std::stoul(in.substr(at + 16));
                    // The 4 is the blank line itself. With the head ending at 100 and a body of
                    // 20, the request is complete at 124 bytes.
                    if (in.size() >= head + 4 + want) break;
                }
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                // The client closed or the read failed. What has arrived so far is still recorded
                // and answered.
                if (n <= 0) break;
                in.append(buf, static_cast<size_t>(n));
            }
            std::string response;
            {
                std::lock_guard lock(m_mutex);
                // Recorded before the response goes out, so a test that has seen the answer finds
                // its request in LastRequest and Requests.
                m_requests.push_back(in);
                // The request was just added, so the size is at least 1. With four responses the
                // first request takes min(1, 4) - 1 = 0, and a fifth would take min(5, 4) - 1 = 3,
                // the last again. The list must hold at least one response.
                response = m_responses[std::min(m_requests.size(), m_responses.size()) - 1];
            }
            (void)!send(c, response.data(), response.size(), MSG_NOSIGNAL);
            close(c);
        }
    }
    // Filled before the thread starts and not changed afterwards.
    std::vector<std::string> m_responses;
    int m_fd = -1;
    int m_port = 0;
    // Guards m_requests, which Serve writes on its thread and the tests read on theirs.
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// Runs the main-thread queue until `done` or `limit` passes; answers whether done.
template <class F>
bool PumpUntil(F done, std::chrono::milliseconds limit) {
    // The callbacks run inside RunPending on the calling thread, so they may write a test's local
    // variables without a lock. The limit is measured on the steady clock, which a change of the
    // system time does not move.
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        MainThreadDispatcher::RunPending();
        // Checked after each run of the queue, so the callback that fulfils the condition ends the
        // wait in the same pass.
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(ServerUrl, HttpsOrHttpToThisMachineWithAHostAndAnOptionalPortIsAccepted) {
    struct Case {
        const char* url;
        bool ok;
    };
    for (const Case& c :
         {Case{"http://127.0.0.1:8787", true}, Case{"https://games.example", true},
          Case{"http://localhost:8787/", true}, Case{"http://[::1]:8787", true}, Case{"http://127.1.2.3:80", true},
          Case{"https://[2001:db8::1]:443", true},
          // the sign-in's secrets never travel in the clear beyond this machine
          Case{"http://games.example:8787", false}, Case{"http://192.168.1.5:8787", false},
          Case{"http://127.0.0.1.example.com", false}, Case{"http://[::2]:8787", false}, Case{"ftp://127.0.0.1", false},
          Case{"127.0.0.1:8787", false}, Case{"http://", false}, Case{"http://:8787", false},
          Case{"http://host:", false}, Case{"http://host:0", false}, Case{"http://host:65536", false},
          Case{"http://host:80a", false}, Case{"http://host/Client", false}, Case{"http://user@host", false},
          Case{"http://host?x=1", false}, Case{"http://[::1", false}, Case{"http://ho st", false}}) {
        std::string why;
        EXPECT_EQ(IsUsableServerUrl(c.url, &why), c.ok) << c.url << ": " << why;
        if (!c.ok) { EXPECT_NE(why.find(c.url), std::string::npos) << "the message names the address"; }
    }
}

TEST(OnlineSettings, ConfigJsonIsReadAndWhatIsWrongInItIsNamed) {
    struct Case {
        const char* file;  // nullptr: no config.json
        const char* option;
        bool ok;
        const char* server;   // when ok
        const char* message;  // part of the error when not
    };
    const std::string account = "qv-0123456789:" + std::string(64, 'a');
    // A named variable because a case below keeps only its c_str() pointer; the string has to
    // outlive the loop.
    const std::string withAccount = "{\"gameServicesAccount\":\"" + account + "\"}";
    for (const Case& c : {
             // Neither a file nor an option is a valid state: reading succeeds and the server
             // stays empty. An empty option means that none was given, and in the fourth case a
             // given one wins over the file's address.
             Case{nullptr, "", true, "", nullptr},
             Case{nullptr, "http://127.0.0.1:1234", true, "http://127.0.0.1:1234", nullptr},
             Case{"{\"server\":\"http://127.0.0.1:8787\"}", "", true, "http://127.0.0.1:8787", nullptr},
             Case{"{\"server\":\"http://127.0.0.1:8787\"}", "https://[::1]:9", true, "https://[::1]:9", nullptr},
             Case{withAccount.c_str(), "", true, "", nullptr},
             Case{"{}", "", true, "", nullptr},
             // The player's other settings share the file (PlayerSettings checks them).
             Case{"{\"language\":\"ko\",\"window\":{},\"server\":\"http://127.0.0.1:8787\"}", "", true,
                  "http://127.0.0.1:8787", nullptr},
             Case{"{\"server\":", "", false, nullptr, "is not a JSON object"},
             Case{"[1]", "", false, nullptr, "is not a JSON object"},
             Case{"{\"sever\":\"http://a\"}", "", false, nullptr, "unknown member \"sever\""},
             Case{"{\"server\":\"http://games.example\"}", "", false, nullptr, "another host needs https://"},
             Case{"{\"server\":8787}", "", false, nullptr, "\"server\" must be a text"},
             Case{"{\"server\":\"127.0.0.1:8787\"}", "", false, nullptr, "\"server\""},
             Case{"{\"titleId\":\"\"}", "", false, nullptr, "\"titleId\""},
             Case{"{\"gameServicesAccount\":\"no-secret\"}", "", false, nullptr, "\"gameServicesAccount\""},
             Case{nullptr, "localhost", false, nullptr, "--server"},
         }) {
        // A new directory for each case, so a case without a file cannot find the config.json of
        // the one before.
        testing_support::TempDir dir;
        // The stream is a temporary that ends with this statement, which flushes and closes the
        // file before ReadSettings opens it.
        if (c.file) std::ofstream(dir.path() / "config.json") << c.file;
        OnlineSettings settings;
        std::string error;
        const bool ok = OnlineServices::ReadSettings(dir.path(), c.option, settings, &error);
        const std::string what = std::string(c.file ? c.file : "(no file)") + " / " + c.option;
        // ASSERT rather than EXPECT, because the branches below use c.server or c.message, and the
        // one that does not belong to the expected outcome is a null pointer.
        ASSERT_EQ(ok, c.ok) << what << ": " << error;
        if (ok) {
            EXPECT_EQ(settings.server, c.server) << what;
        } else {
            EXPECT_NE(error.find(c.message), std::string::npos) << what << ": " << error;
            // The error of a bad option names --server instead, so the file name is looked for
            // only where the case has a file.
            if (c.file) { EXPECT_NE(error.find("config.json"), std::string::npos) << error; }
        }
    }
}

TEST(GameServicesAccount, ANewAccountIsARandomNameAndALongRandomSecretThatReadBack) {
    const std::string a = DesktopGameServicesProvider::NewAccount();
    const std::string b = DesktopGameServicesProvider::NewAccount();
    EXPECT_NE(a, b);
    std::string name, secret;
    ASSERT_TRUE(DesktopGameServicesProvider::TryParseAccount(a, name, secret)) << a;
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(name.rfind("qv-", 0), 0u);
    EXPECT_EQ(secret.size(), 64u);
    // 64 hexadecimal digits of 4 bits each make room for a 256-bit secret.
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
    struct Case {
        const char* text;
        bool ok;
    };
    // The first three cases sit on the length limits: a name of 3 characters passes and 2 do not,
    // a secret of 8 passes and 7 do not. The others lack the colon, have a space in either half,
    // or are empty.
    for (const Case& c :
         {Case{"abc:12345678", true}, Case{"ab:12345678", false}, Case{"abc:1234567", false},
          Case{"abc12345678", false}, Case{"a b:12345678", false}, Case{"abc:1234 5678", false}, Case{"", false}}) {
        EXPECT_EQ(DesktopGameServicesProvider::TryParseAccount(c.text, name, secret), c.ok) << c.text;
    }
}

TEST(HttpBackendClient, ARequestThatIsNeverAnsweredReportsAnErrorAfterItsTimeLimitFromTheFrameLoop) {
    SilentServer silent;
    HttpBackendClient client(silent.Url(), "QUORVANE", std::chrono::milliseconds(300));
    std::optional<std::string> report;
    const auto start = Clock::now();
    client.GetTime([&](const IBackendClient::TimePoint* time, const BackendError* error) {
        EXPECT_EQ(time, nullptr);
        report = error ? error->report : "no error";
    });
    // Checked before the queue is run: GetTime has returned and its callback has not been called
    // yet.
    EXPECT_FALSE(report);
    EXPECT_EQ(HttpWorker::Pending(), 1);
    ASSERT_TRUE(PumpUntil([&] { return report.has_value(); }, std::chrono::seconds(5)));
    // 10 ms less than the limit of 300 ms, to allow for timer rounding. A report well before that
    // would mean some other failure than the time limit.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
    EXPECT_NE(report->find("/Client/GetTime"), std::string::npos) << *report;
    EXPECT_NE(report->find("no answer"), std::string::npos) << *report;
    EXPECT_EQ(HttpWorker::Pending(), 0);
    EXPECT_FALSE(client.IsClientLoggedIn());
}

TEST(HttpBackendClient, ASignInThatTimesOutIsAnErrorOfTheSignInAndNobodyIsSignedIn) {
    SilentServer silent;
    NetworkManager::CreateInstance();
    NetworkManager::SetBackendClient(
        std::make_unique<HttpBackendClient>(silent.Url(), "QUORVANE", std::chrono::milliseconds(200)));
    std::optional<std::string> result;
    NetworkManager::LoginWithGuest([&](const std::string& r) { result = r; });
    EXPECT_FALSE(result);
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, std::chrono::seconds(5)));
    EXPECT_EQ(*result, NetworkManager::RESULT_ERROR);
    EXPECT_FALSE(NetworkManager::IsClientLoggedIn());
    // offline again: the operations work on the local profile
    std::optional<std::string> gold;
    NetworkManager::AddGold(0, [&](const std::string& r) { gold = r; });
    // There is no PumpUntil between the call and this check, so the local answer has to come
    // within AddGold itself.
    EXPECT_EQ(gold, NetworkManager::RESULT_LOCAL_PROC);
    // The backend client lives in NetworkManager's shared state, so it is taken out here lest a
    // later test start with it.
    NetworkManager::SetBackendClient(nullptr);
    NetworkManager::DestroyInstance();
}

TEST(HttpBackendClient, AClientDestroyedWhileARequestIsOnTheWireCallsNothingAndLeavesNothingPending) {
    SilentServer silent;
    // Declared outside the block below, so a callback arriving after the client is gone would
    // still write to a live variable and be noticed.
    bool called = false;
    const auto start = Clock::now();
    {
        HttpBackendClient client(silent.Url(), "QUORVANE", std::chrono::seconds(5));
        client.GetTime([&](const IBackendClient::TimePoint*, const BackendError*) { called = true; });
        client.UpdateUserData({{"tutorial_flag", "1"}}, [&](const BackendError*) { called = true; });
        // Time for the worker to put a request on the wire, so that the client is destroyed in the
        // middle of one and not merely with a full queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(HttpWorker::Pending(), 2);
    }
    // Well inside the 5 s limit: neither the calls nor the teardown waited for an answer.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << "the request on the wire is cut, not waited for";
    // The condition is never true, so this runs the queue for the full 100 ms and gives a stray
    // callback its chance to show.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(called);
    EXPECT_EQ(HttpWorker::Pending(), 0);
}

TEST(HttpBackendClient, ASignInAnswerIsReadOrRefusedAsAWhole) {
    struct Case {
        std::string response;
        bool signedIn;
        const char* message;  // part of the error when not signed in
    };
    const std::string ok = R"({"code":200,"status":"OK","data":{"PlayFabId":"0123456789ABCDEF","SessionTicket":"t1",)"
                           R"("NewlyCreated":true,"InfoResultPayload":{"UserVirtualCurrency":{"CO":5}}}})";
    for (const Case& c : {
             Case{CannedServer::Http(200, ok), true, nullptr},
             Case{CannedServer::Http(200, R"({"code":200,"data":{"PlayFabId":"0123456789ABCDEF"}})"), false,
                  "SessionTicket"},
             Case{CannedServer::Http(200, R"({"code":200,"data":{"SessionTicket":"t1"}})"), false, "PlayFabId"},
             Case{CannedServer::Http(200, "<html>gateway</html>"), false, "not a JSON object"},
             Case{CannedServer::Http(400, R"({"code":400,"error":"InvalidTitleId","errorCode":1004,)"
                                          R"("errorMessage":"TitleId: not this server's title"})"),
                  false, "not this server's title"},
             Case{CannedServer::Http(502, ""), false, "HTTP 502"},
         }) {
        // Declared before the client, so the client is destroyed first and the server outlives its
        // connection.
        CannedServer server(c.response);
        HttpBackendClient client(server.Url(), "MYTITLE", std::chrono::seconds(5));
        std::optional<BackendLoginResult> result;
        std::optional<BackendError> error;
        client.LoginWithCustomID("someone", NetworkManager::CreateLoginPlayerInfoRequestParams(),
                                 [&](const BackendLoginResult* r, const BackendError* e) {
                                     if (r) result = *r;
                                     if (e) error = *e;
                                 });
        // Either outcome ends the wait, so a sign-in that comes out the wrong way fails at the
        // checks below instead of running into the 5 s limit.
        ASSERT_TRUE(PumpUntil([&] { return result || error; }, std::chrono::seconds(5))) << c.response;
        EXPECT_EQ(client.IsClientLoggedIn(), c.signedIn) << c.response;
        if (c.signedIn) {
            EXPECT_EQ(result->PlayFabId, "0123456789ABCDEF");
            EXPECT_TRUE(result->NewlyCreated);
            ASSERT_TRUE(result->InfoResultPayload);
            EXPECT_EQ((*result->InfoResultPayload)["UserVirtualCurrency"]["CO"], 5);
        } else {
            ASSERT_TRUE(error) << c.response;
            EXPECT_NE(error->errorMessage.find(c.message), std::string::npos) << error->errorMessage;
            EXPECT_NE(error->report.find("/Client/LoginWithCustomID"), std::string::npos) << error->report;
        }
        // What was sent: the title, the id, and the combined information asked for.
        const std::string sent = server.LastRequest();
        // The body starts 4 characters after the beginning of the blank line. The last argument
        // turns exceptions off, so text that is not JSON parses to a discarded value instead of
        // throwing.
        const nlohmann::json body = nlohmann::json::parse(sent.substr(sent.find("\r\n\r\n") + 4), nullptr, false);
        EXPECT_EQ(body.value("TitleId", ""), "MYTITLE");
        EXPECT_EQ(body.value("CustomId", ""), "someone");
        EXPECT_EQ(body["InfoRequestParameters"]["TitleDataKeys"],
                  nlohmann::json::array({"min_app_version", "review_url"}));
    }
}

TEST(HttpBackendClient, ACloudFunctionThatReturnedNothingAnswersNullAndTheTicketGoesWithEveryCall) {
    // Responses go out by order of connection, not by what was asked. The checks below therefore
    // also depend on the client sending its calls one after another in the order they were made.
    CannedServer server(
        {CannedServer::Http(200, R"({"code":200,"data":{"PlayFabId":"0123456789ABCDEF","SessionTicket":"ticket-1"}})"),
         CannedServer::Http(200, R"({"code":200,"data":{"FunctionName":"AddCoin","Revision":1}})"),
         CannedServer::Http(200, R"({"code":200,"data":{"FunctionResult":{"coin":5}}})"),
         CannedServer::Http(200, R"({"code":200,"data":{"Time":"2026-12-24T13:00:00.123Z"}})")});
    HttpBackendClient client(server.Url(), "QUORVANE", std::chrono::seconds(5));
    bool signedIn = false;
    client.LoginWithAndroidDeviceID("device-1", "Linux", "Desktop",
                                    NetworkManager::CreateLoginPlayerInfoRequestParams(),
                                    [&](const BackendLoginResult* r, const BackendError*) { signedIn = r != nullptr; });
    // The other calls wait for this, because the ticket they must carry comes with the sign-in's
    // answer.
    ASSERT_TRUE(PumpUntil([&] { return signedIn; }, std::chrono::seconds(5)));
    std::vector<nlohmann::json> results;
    auto onResult = [&](const nlohmann::json* r, const BackendError* e) {
        EXPECT_EQ(e, nullptr);
        // Keeps two cases apart: a pointer to a JSON null is stored as null, a missing pointer as
        // a text, which would fail the is_null check below.
        results.push_back(r ? *r : nlohmann::json("no result pointer"));
    };
    client.ExecuteCloudScript("AddCoin", {{"coin", 0}}, onResult);
    client.ExecuteCloudScript("AddCoin", {{"coin", 5}}, onResult);
    std::optional<IBackendClient::TimePoint> time;
    client.GetTime([&](const IBackendClient::TimePoint* t, const BackendError*) {
        if (t) time = *t;
    });
    // GetTime was called last, so waiting for it covers both cloud functions. The size check that
    // follows guards the indexing of results.
    ASSERT_TRUE(PumpUntil([&] { return time.has_value(); }, std::chrono::seconds(5)));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].is_null()) << results[0].dump();  // the function returned nothing
    EXPECT_EQ(results[1], (nlohmann::json{{"coin", 5}}));
    // The cast to whole seconds drops the .123: midnight UTC of that day is 1798070400, and 13
    // hours add 46800.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(time->time_since_epoch()).count(), 1798117200);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].find("X-Authorization"), std::string::npos) << "a sign-in carries no ticket";
    // Starts at 1 to leave out the sign-in, which was sent before there was a ticket.
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_NE(requests[i].find("X-Authorization: ticket-1"), std::string::npos) << requests[i];
    EXPECT_NE(requests[1].find("\"FunctionName\":\"AddCoin\""), std::string::npos) << requests[1];
}

TEST(OnlineServices, OtherClientsOfTheServerAreToldItsAddressAndEachSignInsTicket) {
    CannedServer server(
        CannedServer::Http(200, R"({"code":200,"data":{"PlayFabId":"0123456789ABCDEF","SessionTicket":"ticket-7"}})"));
    std::vector<std::pair<std::string, std::string>> told;
    // Set before Start, because the first notice expected below, the address with an empty ticket,
    // comes before any sign-in.
    OnlineServices::SetSessionListener(
        [&](const std::string& url, const std::string& ticket) { told.emplace_back(url, ticket); });
    OnlineSettings settings;
    settings.server = server.Url();
    OnlineServices::Start(settings);
    EXPECT_EQ(OnlineServices::ServerUrl(), server.Url());
    ASSERT_NE(NetworkManager::BackendClient(), nullptr);
    std::optional<std::string> result;
    NetworkManager::LoginWithCustomID("someone", [&](const std::string& r) { result = r; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, std::chrono::seconds(5)));
    EXPECT_EQ(*result, NetworkManager::RESULT_SUCCESS);
    OnlineServices::Stop();
    EXPECT_EQ(NetworkManager::BackendClient(), nullptr);
    // The whole sequence is compared, so a missing, repeated or reordered notice fails: the
    // address without a ticket, the address with the sign-in's ticket, then both empty.
    EXPECT_EQ(told, (std::vector<std::pair<std::string, std::string>>{
                        {server.Url(), ""}, {server.Url(), "ticket-7"}, {"", ""}}));
    // The listener refers to the local `told`, so it must not stay registered after the test
    // returns.
    OnlineServices::SetSessionListener(nullptr);
}

// An HTTPS server whose certificate no authority signed (openssl s_server on a loopback port).
class SelfSignedTlsServer {
public:
    SelfSignedTlsServer() {
        const std::string d = dir.path().string();
        // -nodes leaves the key without a passphrase, so the server can start unattended. The
        // alternative name matches the address the client connects to, which leaves the unknown
        // issuer as the reason to refuse the certificate, not a wrong host name.
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            d + "/key.pem' -out '" + d + "/cert.pem' >/dev/null 2>&1";
        // Leaves m_ready false and m_pid at -1, so the test skips itself and the destructor has no
        // process to stop.
        if (std::system(make.c_str()) != 0) return;
        // A free port: taken from the system, then let go for the server.
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        close(probe);
        m_pid = fork();
        if (m_pid == 0) {
            const std::string accept = "127.0.0.1:" + std::to_string(m_port);
            const std::string cert = d + "/cert.pem", key = d + "/key.pem";
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            // Returns only if openssl could not be started; on success the child becomes the
            // server and the lines after this never run.
            execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key",
                   key.c_str(), "-www", "-quiet", static_cast<char*>(nullptr));
            // _exit and not exit, so the child does not run the exit handlers it inherited from
            // the test process.
            _exit(127);
        }
        // Up once it takes connections.
        for (int i = 0; i < 200 && !m_ready; ++i) {
            const int c = socket(AF_INET, SOCK_STREAM, 0);
            m_ready = connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            close(c);
            if (!m_ready) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~SelfSignedTlsServer() {
        // The guard matters: kill with -1 would signal every process this user may signal. It also
        // covers a failed fork, which returns -1.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // Waits until the server is gone and leaves no zombie. The directory with its key and
            // certificate is removed after this body, when the members are destroyed.
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Ready() const { return m_ready; }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_port); }

private:
    testing_support::TempDir dir;
    pid_t m_pid = -1;
    int m_port = 0;
    bool m_ready = false;
};

TEST(HttpBackendClient, AnHttpsServerWhoseCertificateNoAuthoritySignedIsNotTalkedTo) {
    SelfSignedTlsServer server;
    if (!server.Ready()) GTEST_SKIP() << "openssl could not run a TLS server here";
    HttpBackendClient client(server.Url(), "QUORVANE", std::chrono::seconds(5));
    std::optional<BackendError> error;
    bool answered = false;
    client.LoginWithCustomID("someone", NetworkManager::CreateLoginPlayerInfoRequestParams(),
                             [&](const BackendLoginResult* r, const BackendError* e) {
                                 // Set on either outcome, so an answer without an error ends the
                                 // wait too and then fails the check on `error`.
                                 answered = true;
                                 if (e) error = *e;
                                 EXPECT_EQ(r, nullptr);
                             });
    ASSERT_TRUE(PumpUntil([&] { return answered; }, std::chrono::seconds(10)));
    ASSERT_TRUE(error);
    // Tells a failed TLS handshake from a time limit or a refused connection, which would also
    // leave nobody signed in.
    EXPECT_NE(error->report.find("SSL"), std::string::npos) << error->report;
    EXPECT_FALSE(client.IsClientLoggedIn());
}

}  // namespace
