// The game backend of the tests, in place of the HTTP client of quorvane-server
// behind NetworkManager::SetBackendClient. It keeps every call the game makes,
// in order, and answers each as the test set it up (by default: it worked and
// returned nothing). Like a real client it answers only after the call has
// returned, through the main-thread queue: the frame loop delivers it where the
// engine runs a MainThreadDispatcher, Deliver() where the test has none. A
// backend that holds its answers keeps each call until the test answers it.
//
//   auto owned = std::make_unique<testing_support::FakeBackend>();
//   testing_support::FakeBackend* backend = owned.get();
//   quorvane::NetworkManager::SetBackendClient(std::move(owned));
//   backend->answers["AddCoin"] = FakeBackend::Answer::Ok({{"coin", 250}});
//   quorvane::NetworkManager::AddGold(40, callback);
//   backend->Deliver();  // the answer arrives
//   EXPECT_EQ(backend->Last().args, (nlohmann::json{{"coin", 40}}));
//
// Header only: the engine's suites link the test support without the game.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/online/BackendClient.h"
#include "game/online/MainThreadDispatcher.h"

namespace testing_support {

class FakeBackend : public quorvane::IBackendClient {
public:
    // One call of the game: a cloud function's name and its argument object, or
    // the client operation's name and its arguments as JSON:
    //   LoginWithAndroidDeviceID {androidDeviceId, os, androidDevice}, LoginWithCustomID {customId},
    //   LoginWithGoogleAccount {serverAuthCode}, LinkGoogleAccount {serverAuthCode, forceLink},
    //   UpdateUserTitleDisplayName {displayName}, UpdateUserData {key: value ...}, GetTime {}.
    struct Call {
        std::string function;
        nlohmann::json args = nlohmann::json::object();
        quorvane::PlayerInfoRequestParams info;  // what a sign-in asked for
    };

    // What the backend answers to a call.
    struct Answer {
        // 200: it worked; 0: no answer came (the client's time limit); anything
        // else: the server refused with that HTTP status.
        int status = 200;
        // A cloud function's return value (null: it returned nothing); a
        // sign-in's combined player information (null: none came back).
        nlohmann::json result;
        std::string errorMessage = "refused";  // a failed call's message and report
        std::string errorName;                 // the server's name of the refusal
        TimePoint time = ServerTime();         // GetTime's clock
        std::string playFabId = "ABCDEF123";   // a sign-in's player id
        bool newlyCreated = false;             // a sign-in that made the account

        static Answer Ok(nlohmann::json result = nullptr) {
            Answer a;
            a.result = std::move(result);
            return a;
        }
        static Answer Refused(std::string message = "refused", int status = 400, std::string name = "") {
            Answer a;
            a.status = status;
            a.errorMessage = std::move(message);
            a.errorName = std::move(name);
            return a;
        }
        static Answer NoAnswer() { return Refused("no answer", 0); }
        static Answer At(TimePoint time) {
            Answer a;
            a.time = time;
            return a;
        }
        static Answer SignedIn(std::string playFabId, nlohmann::json info = nullptr) {
            Answer a = Ok(std::move(info));
            a.playFabId = std::move(playFabId);
            return a;
        }
        bool Worked() const { return status == 200; }
    };

    // The server's clock unless an answer says otherwise: 5 March 2024, 07:00 UTC.
    static TimePoint ServerTime() {
        return std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours{7};
    }

    // Whether a player is signed in: set by a sign-in that worked, cleared by SignOut.
    bool loggedIn = true;
    // The answer to each call by its name, kept until changed; a call not named gets `otherwise`.
    std::map<std::string, Answer> answers;
    Answer otherwise;
    // When set, decides every answer instead (answers that follow a script of the test's own).
    std::function<Answer(const Call&)> decide;
    // True: each call waits in `held` until the test answers it with Respond.
    bool holdAnswers = false;

    // Every call so far, in order.
    std::vector<Call> calls;
    std::vector<Call> CallsOf(const std::string& function) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.function == function) out.push_back(c);
        return out;
    }
    std::vector<std::string> CallNames() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.function);
        return out;
    }
    // The last call (of that name); an empty call when there is none.
    Call Last(const std::string& function = "") const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (function.empty() || it->function == function) return *it;
        return {};
    }

    // The calls waiting for the test's answer (holdAnswers), oldest first.
    std::vector<Call> Held() const {
        std::vector<Call> out;
        for (const Pending& p : held) out.push_back(p.call);
        return out;
    }
    // Answers the oldest held call of that name, at once; false when none waits.
    bool Respond(const std::string& function, const Answer& answer) {
        for (auto it = held.begin(); it != held.end(); ++it) {
            if (it->call.function != function) continue;
            Pending p = std::move(*it);
            held.erase(it);
            p.respond(answer);
            return true;
        }
        return false;
    }
    // Answers every held call, oldest first, as `answers` and `otherwise` say.
    void RespondToAll() {
        while (!held.empty()) {
            Pending p = std::move(held.front());
            held.erase(held.begin());
            p.respond(Decide(p.call));
        }
    }
    // Runs the main-thread queue until every answer sent so far has arrived
    // (answers to calls made by those answers included).
    void Deliver() {
        // (bounded: answers dropped by MainThreadDispatcher::Clear never arrive)
        for (int pass = 0; *inFlight > 0 && pass < 1000; ++pass) quorvane::MainThreadDispatcher::RunPending();
    }

    // --- IBackendClient ---
    bool IsClientLoggedIn() const override { return loggedIn; }
    void SignOut() override { loggedIn = false; }
    void LoginWithAndroidDeviceID(const std::string& androidDeviceId, const std::string& os,
                                  const std::string& androidDevice, const quorvane::PlayerInfoRequestParams& info,
                                  LoginCallback callback) override {
        SignIn({"LoginWithAndroidDeviceID",
                {{"androidDeviceId", androidDeviceId}, {"os", os}, {"androidDevice", androidDevice}},
                info},
               std::move(callback));
    }
    void LoginWithCustomID(const std::string& customId, const quorvane::PlayerInfoRequestParams& info,
                           LoginCallback callback) override {
        SignIn({"LoginWithCustomID", {{"customId", customId}}, info}, std::move(callback));
    }
    void LoginWithGoogleAccount(const std::string& serverAuthCode, const quorvane::PlayerInfoRequestParams& info,
                                LoginCallback callback) override {
        SignIn({"LoginWithGoogleAccount", {{"serverAuthCode", serverAuthCode}}, info}, std::move(callback));
    }
    void LinkGoogleAccount(const std::string& serverAuthCode, bool forceLink, SimpleCallback callback) override {
        Send({"LinkGoogleAccount", {{"serverAuthCode", serverAuthCode}, {"forceLink", forceLink}}, {}},
             [callback](const Answer& a) { Simple(callback, a); });
    }
    void UpdateUserTitleDisplayName(const std::string& displayName, DisplayNameCallback callback) override {
        Send({"UpdateUserTitleDisplayName", {{"displayName", displayName}}, {}},
             [callback, displayName](const Answer& a) {
                 if (!callback) return;
                 if (!a.Worked()) return callback(nullptr, ErrorOf(a).get());
                 callback(&displayName, nullptr);
             });
    }
    void UpdateUserData(const std::map<std::string, std::string>& data, SimpleCallback callback) override {
        Send({"UpdateUserData", nlohmann::json(data), {}}, [callback](const Answer& a) { Simple(callback, a); });
    }
    void ExecuteCloudScript(const std::string& functionName, const nlohmann::json& functionParameter,
                            CloudScriptCallback callback) override {
        Send({functionName, functionParameter, {}}, [callback](const Answer& a) {
            if (!callback) return;
            if (!a.Worked()) return callback(nullptr, ErrorOf(a).get());
            callback(&a.result, nullptr);
        });
    }
    void GetTime(TimeCallback callback) override {
        Send({"GetTime", nlohmann::json::object(), {}}, [callback](const Answer& a) {
            if (!callback) return;
            if (!a.Worked()) return callback(nullptr, ErrorOf(a).get());
            callback(&a.time, nullptr);
        });
    }

private:
    struct Pending {
        Call call;
        std::function<void(const Answer&)> respond;
    };
    std::vector<Pending> held;
    // Answers posted and not yet run; shared with them, so that one arriving
    // after the backend was replaced still counts itself off.
    std::shared_ptr<int> inFlight = std::make_shared<int>(0);
    // Lives as long as this backend: a sign-in answered after it was replaced signs nobody in.
    std::shared_ptr<FakeBackend*> self = std::make_shared<FakeBackend*>(this);

    Answer Decide(const Call& call) const {
        if (decide) return decide(call);
        auto it = answers.find(call.function);
        return it != answers.end() ? it->second : otherwise;
    }
    static std::unique_ptr<quorvane::BackendError> ErrorOf(const Answer& a) {
        return std::make_unique<quorvane::BackendError>(a.errorMessage, a.errorMessage, a.status, a.errorName);
    }
    static void Simple(const SimpleCallback& callback, const Answer& a) {
        if (!callback) return;
        if (!a.Worked()) return callback(ErrorOf(a).get());
        callback(nullptr);
    }
    void SignIn(Call call, LoginCallback callback) {
        std::weak_ptr<FakeBackend*> backend = self;
        Send(std::move(call), [callback, backend](const Answer& a) {
            if (!a.Worked()) {
                if (callback) callback(nullptr, ErrorOf(a).get());
                return;
            }
            if (auto alive = backend.lock()) (*alive)->loggedIn = true;
            quorvane::BackendLoginResult result;
            result.PlayFabId = a.playFabId;
            result.NewlyCreated = a.newlyCreated;
            if (!a.result.is_null()) result.InfoResultPayload = a.result;
            if (callback) callback(&result, nullptr);
        });
    }
    void Send(Call call, std::function<void(const Answer&)> respond) {
        calls.push_back(call);
        if (holdAnswers) {
            held.push_back({std::move(call), std::move(respond)});
            return;
        }
        const Answer answer = Decide(call);
        ++*inFlight;
        quorvane::MainThreadDispatcher::Post([respond = std::move(respond), answer, count = inFlight] {
            --*count;
            respond(answer);
        });
    }
};

}  // namespace testing_support
