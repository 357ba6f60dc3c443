// The game's client of quorvane-server: IBackendClient over HTTP(S), one
// request per operation (the server speaks the hosted backend's client API:
// /Client/LoginWithAndroidDeviceID, /Client/ExecuteCloudScript, ...). The
// requests run on a worker thread and their completions come back in the
// frame loop; each has a time limit and none is retried. A player counts as
// signed in from the first sign-in the server accepted (its session ticket)
// for the rest of the run, as with the hosted backend's library.
#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "game/online/BackendClient.h"
#include "game/online/HttpWorker.h"

namespace quorvane {

class HttpBackendClient : public IBackendClient {
public:
    static constexpr const char* kDefaultTitleId = "QUORVANE";

    // `serverUrl` is http(s)://HOST:PORT; `titleId` the title the sign-ins name.
    HttpBackendClient(const std::string& serverUrl, std::string titleId,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));

    bool IsClientLoggedIn() const override { return !m_sessionTicket.empty(); }
    void SignOut() override { m_sessionTicket.clear(); }
    // Called on the main thread with the session ticket of each accepted sign-in
    // (other clients of the same server, such as an ad network, sign their calls with it).
    std::function<void(const std::string& sessionTicket)> onSessionTicket;
    const std::string& ServerUrl() const { return m_http.BaseUrl(); }

    void LoginWithAndroidDeviceID(const std::string& androidDeviceId, const std::string& os,
                                  const std::string& androidDevice, const PlayerInfoRequestParams& info,
                                  LoginCallback callback) override;
    void LoginWithCustomID(const std::string& customId, const PlayerInfoRequestParams& info,
                           LoginCallback callback) override;
    void LoginWithGoogleAccount(const std::string& serverAuthCode, const PlayerInfoRequestParams& info,
                                LoginCallback callback) override;
    void LinkGoogleAccount(const std::string& serverAuthCode, bool forceLink, SimpleCallback callback) override;
    void UpdateUserTitleDisplayName(const std::string& displayName, DisplayNameCallback callback) override;
    void UpdateUserData(const std::map<std::string, std::string>& data, SimpleCallback callback) override;
    void ExecuteCloudScript(const std::string& functionName, const nlohmann::json& functionParameter,
                            CloudScriptCallback callback) override;
    void GetTime(TimeCallback callback) override;

private:
    void Login(const std::string& path, nlohmann::json body, const PlayerInfoRequestParams& info,
               LoginCallback callback);

    std::string m_titleId;
    std::string m_sessionTicket;  // set on the main thread by a sign-in's completion
    HttpWorker m_http;
};

}  // namespace quorvane
