// The game's client of quorvane-server, without a server: the addresses and
// the config file it accepts, the game-services account text, and what a
// request does when the other end never answers (it returns at once, reports
// the error after its time limit from the frame loop, and a client destroyed
// meanwhile calls nothing).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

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
    SilentServer() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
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

// Runs the main-thread queue until `done` or `limit` passes; answers whether done.
template <class F>
bool PumpUntil(F done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        MainThreadDispatcher::RunPending();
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
    for (const Case& c : {Case{"http://127.0.0.1:8787", true}, Case{"https://games.example", true},
                          Case{"http://localhost:8787/", true}, Case{"http://[::1]:8787", true},
                          Case{"http://127.1.2.3:80", true}, Case{"https://[2001:db8::1]:443", true},
                          // the sign-in's secrets never travel in the clear beyond this machine
                          Case{"http://games.example:8787", false}, Case{"http://192.168.1.5:8787", false},
                          Case{"http://127.0.0.1.example.com", false}, Case{"http://[::2]:8787", false},
                          Case{"ftp://127.0.0.1", false}, Case{"127.0.0.1:8787", false}, Case{"http://", false},
                          Case{"http://:8787", false}, Case{"http://host:", false}, Case{"http://host:0", false},
                          Case{"http://host:65536", false}, Case{"http://host:80a", false},
                          Case{"http://host/Client", false}, Case{"http://user@host", false},
                          Case{"http://host?x=1", false}, Case{"http://[::1", false}, Case{"http://ho st", false}}) {
        std::string why;
        EXPECT_EQ(IsUsableServerUrl(c.url, &why), c.ok) << c.url << ": " << why;
        if (!c.ok) {
            EXPECT_NE(why.find(c.url), std::string::npos) << "the message names the address";
        }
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
    const std::string withAccount = "{\"gameServicesAccount\":\"" + account + "\"}";
    for (const Case& c : {
             Case{nullptr, "", true, "", nullptr},
             Case{nullptr, "http://127.0.0.1:1234", true, "http://127.0.0.1:1234", nullptr},
             Case{"{\"server\":\"http://127.0.0.1:8787\"}", "", true, "http://127.0.0.1:8787", nullptr},
             Case{"{\"server\":\"http://127.0.0.1:8787\"}", "https://[::1]:9", true, "https://[::1]:9", nullptr},
             Case{withAccount.c_str(), "", true, "", nullptr},
             Case{"{}", "", true, "", nullptr},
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
        testing_support::TempDir dir;
        if (c.file) std::ofstream(dir.path() / "config.json") << c.file;
        OnlineSettings settings;
        std::string error;
        const bool ok = OnlineServices::ReadSettings(dir.path(), c.option, settings, &error);
        const std::string what = std::string(c.file ? c.file : "(no file)") + " / " + c.option;
        ASSERT_EQ(ok, c.ok) << what << ": " << error;
        if (ok) {
            EXPECT_EQ(settings.server, c.server) << what;
        } else {
            EXPECT_NE(error.find(c.message), std::string::npos) << what << ": " << error;
            if (c.file) {
                EXPECT_NE(error.find("config.json"), std::string::npos) << error;
            }
        }
    }
}

TEST(GameServicesAccount, ANewAccountIsARandomNameAndALongRandomSecretThatReadBack) {
    const std::string a = DesktopGameServicesProvider::NewAccount();
    const std::string b = DesktopGameServicesProvider::NewAccount();
    EXPECT_NE(a, b);
    std::string name, secret;
    ASSERT_TRUE(DesktopGameServicesProvider::TryParseAccount(a, name, secret)) << a;
    EXPECT_EQ(name.rfind("qv-", 0), 0u);
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case& c : {Case{"abc:12345678", true}, Case{"ab:12345678", false}, Case{"abc:1234567", false},
                          Case{"abc12345678", false}, Case{"a b:12345678", false}, Case{"abc:1234 5678", false},
                          Case{"", false}}) {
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
    EXPECT_FALSE(report);
    EXPECT_EQ(HttpWorker::Pending(), 1);
    ASSERT_TRUE(PumpUntil([&] { return report.has_value(); }, std::chrono::seconds(5)));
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
    EXPECT_EQ(gold, NetworkManager::RESULT_LOCAL_PROC);
    NetworkManager::SetBackendClient(nullptr);
    NetworkManager::DestroyInstance();
}

TEST(HttpBackendClient, AClientDestroyedWhileARequestIsOnTheWireCallsNothingAndLeavesNothingPending) {
    SilentServer silent;
    bool called = false;
    const auto start = Clock::now();
    {
        HttpBackendClient client(silent.Url(), "QUORVANE", std::chrono::seconds(5));
        client.GetTime([&](const IBackendClient::TimePoint*, const BackendError*) { called = true; });
        client.UpdateUserData({{"tutorial_flag", "1"}}, [&](const BackendError*) { called = true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(HttpWorker::Pending(), 2);
    }
    // Well inside the 5 s limit: neither the calls nor the teardown waited for an answer.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << "the request on the wire is cut, not waited for";
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(called);
    EXPECT_EQ(HttpWorker::Pending(), 0);
}

}  // namespace
