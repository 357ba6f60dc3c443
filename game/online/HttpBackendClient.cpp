/*
 * Turns each backend operation into one JSON POST through HttpWorker and its answer into a typed
 * result or a BackendError. The three sign-ins share Login, which stores the session ticket that
 * the other requests send with them. Where an operation needs a member of the answer, a missing or
 * wrongly typed one becomes an error even if the request itself went through. Results and errors
 * are locals of the completion, so callbacks get pointers that are valid only while they run.
 */
#include "game/online/HttpBackendClient.h"

#include <utility>

#include "game/profile/DateTimeText.h"

namespace quorvane {

namespace {

using Response = HttpWorker::Response;

// Gathers the short message, the longer report with the path, the HTTP status and the server's
// error name. The name is read from the top of the body, as data() holds nothing for a failed
// request; it stays empty when "error" is absent or not text.
BackendError ErrorOf(const Response& r, const std::string& path) {
    BackendError e{r.ErrorMessage(), r.ErrorReport(path), r.status, ""};
    if (r.body.is_object())
        if (auto it = r.body.find("error"); it != r.body.end() && it->is_string()) e.errorName = it->get<std::string>();
    return e;
}

// A member of the answer's data, or null when it is missing.
const nlohmann::json* Member(const nlohmann::json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// The six flags are sent whether set or not, but the key list goes along only when title data is
// asked for.
nlohmann::json InfoRequestJson(const PlayerInfoRequestParams& info) {
    nlohmann::json j = {{"GetPlayerProfile", info.GetPlayerProfile},
                        {"GetTitleData", info.GetTitleData},
                        {"GetUserData", info.GetUserData},
                        {"GetUserInventory", info.GetUserInventory},
                        {"GetUserReadOnlyData", info.GetUserReadOnlyData},
                        {"GetUserVirtualCurrency", info.GetUserVirtualCurrency}};
    if (info.GetTitleData) j["TitleDataKeys"] = info.TitleDataKeys;
    return j;
}

}  // namespace

HttpBackendClient::HttpBackendClient(const std::string& serverUrl, std::string titleId,
                                     std::chrono::milliseconds timeout)
    : m_titleId(std::move(titleId)), m_http(serverUrl, timeout) {}

// `body` brings the fields of one kind of sign-in and must be a JSON object, as the shared fields
// are added to it by name. No ticket is sent, even when an earlier sign-in left one.
void HttpBackendClient::Login(const std::string& path, nlohmann::json body, const PlayerInfoRequestParams& info,
                              LoginCallback callback) {
    body["TitleId"] = m_titleId;
    body["CreateAccount"] = true;
    body["InfoRequestParameters"] = InfoRequestJson(info);
    m_http.Post(path, std::move(body), "", [this, path, callback](const Response& r) {
        if (!callback) return;
        if (!r.ok()) {
            const BackendError error = ErrorOf(r, path);
            return callback(nullptr, &error);
        }
        const nlohmann::json& data = r.data();
        const nlohmann::json* id = Member(data, "PlayFabId");
        const nlohmann::json* ticket = Member(data, "SessionTicket");
        // The order matters: null, then type, then content, since get_ref throws on a value that
        // is not a string. An empty id or ticket is refused too; an empty ticket would read as
        // signed out in IsClientLoggedIn.
        if (!id || !id->is_string() || id->get_ref<const std::string&>().empty() || !ticket || !ticket->is_string() ||
            ticket->get_ref<const std::string&>().empty()) {
            const BackendError error{"the sign-in answer lacks PlayFabId or SessionTicket",
                                     path + ": the sign-in answer lacks PlayFabId or SessionTicket"};
            return callback(nullptr, &error);
        }
        // Every member is read with its type checked: a wrongly typed one is a failed sign-in.
        const nlohmann::json* created = Member(data, "NewlyCreated");
        const nlohmann::json* payload = Member(data, "InfoResultPayload");
        // Both members may be missing. A null payload counts as missing, but a null NewlyCreated
        // is of the wrong type and fails the sign-in. These checks come before the ticket is
        // stored, so a refused answer leaves the earlier sign-in state alone.
        if ((created && !created->is_boolean()) || (payload && !payload->is_object() && !payload->is_null())) {
            const BackendError error{
                "the sign-in answer's NewlyCreated or InfoResultPayload is of the wrong type",
                path + ": the sign-in answer's NewlyCreated or InfoResultPayload is of the wrong type"};
            return callback(nullptr, &error);
        }
        // From here on the player is signed in, for the rest of the run.
        m_sessionTicket = ticket->get<std::string>();
        // Told before the callback runs, so other clients of the server hold the ticket by the
        // time the caller goes on.
        if (onSessionTicket) onSessionTicket(m_sessionTicket);
        BackendLoginResult result;
        result.PlayFabId = id->get<std::string>();
        // A missing NewlyCreated reads as false, that is, an account that existed before.
        result.NewlyCreated = created && created->get<bool>();
        if (payload && payload->is_object()) result.InfoResultPayload = *payload;
        callback(&result, nullptr);
    });
}

void HttpBackendClient::LoginWithAndroidDeviceID(const std::string& androidDeviceId, const std::string& os,
                                                 const std::string& androidDevice, const PlayerInfoRequestParams& info,
                                                 LoginCallback callback) {
    Login("/Client/LoginWithAndroidDeviceID",
          {{"AndroidDeviceId", androidDeviceId}, {"OS", os}, {"AndroidDevice", androidDevice}}, info,
          std::move(callback));
}

void HttpBackendClient::LoginWithCustomID(const std::string& customId, const PlayerInfoRequestParams& info,
                                          LoginCallback callback) {
    // The doubled braces make an object with one member; single braces would make an array of two
    // strings.
    Login("/Client/LoginWithCustomID", {{"CustomId", customId}}, info, std::move(callback));
}

void HttpBackendClient::LoginWithGoogleAccount(const std::string& serverAuthCode, const PlayerInfoRequestParams& info,
                                               LoginCallback callback) {
    Login("/Client/LoginWithGoogleAccount", {{"ServerAuthCode", serverAuthCode}}, info, std::move(callback));
}

void HttpBackendClient::LinkGoogleAccount(const std::string& serverAuthCode, bool forceLink, SimpleCallback callback) {
    const std::string path = "/Client/LinkGoogleAccount";
    m_http.Post(path, {{"ServerAuthCode", serverAuthCode}, {"ForceLink", forceLink}}, m_sessionTicket,
                [path, callback](const Response& r) {
                    if (!callback) return;
                    if (r.ok()) return callback(nullptr);
                    const BackendError error = ErrorOf(r, path);
                    callback(&error);
                });
}

void HttpBackendClient::UpdateUserTitleDisplayName(const std::string& displayName, DisplayNameCallback callback) {
    const std::string path = "/Client/UpdateUserTitleDisplayName";
    m_http.Post(path, {{"DisplayName", displayName}}, m_sessionTicket, [path, callback](const Response& r) {
        if (!callback) return;
        // `name` is null both for a failed request and for an answer without the member; r.ok()
        // below tells the two apart for the message. The caller gets the name the server answers,
        // not the one it sent.
        const nlohmann::json* name = r.ok() ? Member(r.data(), "DisplayName") : nullptr;
        if (name && name->is_string()) {
            const std::string text = name->get<std::string>();
            return callback(&text, nullptr);
        }
        const BackendError error =
            r.ok() ? BackendError{"the answer lacks DisplayName", path + ": the answer lacks DisplayName"}
                   : ErrorOf(r, path);
        callback(nullptr, &error);
    });
}

void HttpBackendClient::UpdateUserData(const std::map<std::string, std::string>& data, SimpleCallback callback) {
    const std::string path = "/Client/UpdateUserData";
    m_http.Post(path, {{"Data", data}}, m_sessionTicket, [path, callback](const Response& r) {
        if (!callback) return;
        if (r.ok()) return callback(nullptr);
        const BackendError error = ErrorOf(r, path);
        callback(&error);
    });
}

void HttpBackendClient::ExecuteCloudScript(const std::string& functionName, const nlohmann::json& functionParameter,
                                           CloudScriptCallback callback) {
    const std::string path = "/Client/ExecuteCloudScript";
    m_http.Post(path, {{"FunctionName", functionName}, {"FunctionParameter", functionParameter}}, m_sessionTicket,
                [path, functionName, callback](const Response& r) {
                    if (!callback) return;
                    if (!r.ok()) {
                        // The functions share one path, so the report names the function as well.
                        const BackendError error = ErrorOf(r, path + " " + functionName);
                        return callback(nullptr, &error);
                    }
                    // A function that returned nothing answers null.
                    const nlohmann::json* result = Member(r.data(), "FunctionResult");
                    // An absent FunctionResult and a null one reach the caller alike, as a JSON
                    // null with no error, so the caller must check the type before reading
                    // members.
                    const nlohmann::json value = result ? *result : nlohmann::json();
                    callback(&value, nullptr);
                });
}

void HttpBackendClient::GetTime(TimeCallback callback) {
    const std::string path = "/Client/GetTime";
    // An explicit empty object is sent because a default-constructed json would go out as null.
    m_http.Post(path, nlohmann::json::object(), m_sessionTicket, [path, callback](const Response& r) {
        if (!callback) return;
        if (!r.ok()) {
            const BackendError error = ErrorOf(r, path);
            return callback(nullptr, &error);
        }
        const nlohmann::json* text = Member(r.data(), "Time");
        TimePoint time;
        // A missing, wrongly typed or unreadable Time falls through to the error below.
        if (text && text->is_string() && DateTimeText::TryParse(text->get<std::string>(), time))
            return callback(&time, nullptr);
        const BackendError error{"the answer's Time does not read as a UTC time",
                                 path + ": the answer's Time does not read as a UTC time"};
        callback(nullptr, &error);
    });
}

}  // namespace quorvane
