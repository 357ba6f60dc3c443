// The seam between NetworkManager and the game backend: the few operations of
// the backend's client library that the game uses (sign-ins with the combined
// player information, display-name update, user-data writes, cloud functions
// and the server clock). A real client (HTTP to the game server) implements it
// and wires itself with NetworkManager::SetBackendClient; callers of
// NetworkManager never see it.
//
// Every completion is called exactly once, on the main thread, from the frame
// loop, after the call that started it has returned (post it through
// MainThreadDispatcher::Post when the answer comes from another thread).
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane {

// What the backend reported when a call failed.
struct BackendError {
    BackendError(std::string message = "", std::string fullReport = "", int httpStatus = 0, std::string name = "")
        : errorMessage(std::move(message)),
          report(std::move(fullReport)),
          status(httpStatus),
          errorName(std::move(name)) {}
    std::string errorMessage;  // short text
    std::string report;        // the full error report, for the error log
    int status = 0;            // the answer's HTTP status; 0 when no answer came
    std::string errorName;     // the server's name of the error ("NotAuthenticated", ...), "" when none
};

// The answer of a sign-in: the player id, whether the account was made now,
// and the combined information that was asked for (as the backend's JSON:
// "PlayerProfile", "TitleData", "UserData", "UserInventory",
// "UserReadOnlyData", "UserVirtualCurrency"), absent when none came back.
struct BackendLoginResult {
    std::string PlayFabId;
    bool NewlyCreated = false;
    std::optional<nlohmann::json> InfoResultPayload;
};

// Which parts of the combined player information a sign-in asks for.
struct PlayerInfoRequestParams {
    bool GetPlayerProfile = false;
    bool GetTitleData = false;
    std::vector<std::string> TitleDataKeys;
    bool GetUserData = false;
    bool GetUserInventory = false;
    bool GetUserReadOnlyData = false;
    bool GetUserVirtualCurrency = false;
};

class IBackendClient {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using LoginCallback = std::function<void(const BackendLoginResult* result, const BackendError* error)>;
    using SimpleCallback = std::function<void(const BackendError* error)>;
    using DisplayNameCallback = std::function<void(const std::string* displayName, const BackendError* error)>;
    // `functionResult` is the function's return value; null JSON when it returned nothing.
    using CloudScriptCallback = std::function<void(const nlohmann::json* functionResult, const BackendError* error)>;
    using TimeCallback = std::function<void(const TimePoint* time, const BackendError* error)>;

    virtual ~IBackendClient() = default;

    // Whether a player is signed in (the client library's own state).
    virtual bool IsClientLoggedIn() const = 0;
    // Forgets the session of the last sign-in: its answer could not be taken
    // (a member of the wrong type), so nobody counts as signed in through it.
    virtual void SignOut() {}

    virtual void LoginWithAndroidDeviceID(const std::string& androidDeviceId, const std::string& os,
                                          const std::string& androidDevice, const PlayerInfoRequestParams& info,
                                          LoginCallback callback) = 0;
    virtual void LoginWithCustomID(const std::string& customId, const PlayerInfoRequestParams& info,
                                   LoginCallback callback) = 0;
    virtual void LoginWithGoogleAccount(const std::string& serverAuthCode, const PlayerInfoRequestParams& info,
                                        LoginCallback callback) = 0;
    virtual void LinkGoogleAccount(const std::string& serverAuthCode, bool forceLink, SimpleCallback callback) = 0;
    virtual void UpdateUserTitleDisplayName(const std::string& displayName, DisplayNameCallback callback) = 0;

    // Writes these keys of the player's user data (values are text).
    virtual void UpdateUserData(const std::map<std::string, std::string>& data, SimpleCallback callback) = 0;
    // Runs a server-side cloud function with its argument object.
    virtual void ExecuteCloudScript(const std::string& functionName, const nlohmann::json& functionParameter,
                                    CloudScriptCallback callback) = 0;
    // The server's clock (UTC).
    virtual void GetTime(TimeCallback callback) = 0;
};

}  // namespace quorvane
