/*
 * Loads and checks the online settings of a run, then installs or removes the two providers that
 * talk to the server. ReadSettings only fills an OnlineSettings; the wiring happens when that is
 * passed to Start. The address in use and the session listener are statics shared by the methods,
 * and a non-empty address doubles as the mark that Start has wired something, which Stop goes by.
 * When the wiring changes, the listener is told last, so ServerUrl already agrees with what it
 * hears.
 */
#include "game/online/OnlineServices.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "game/core/PlayerSettings.h"
#include "game/online/DesktopGameServicesProvider.h"
#include "game/online/GPGSManager.h"
#include "game/online/HttpBackendClient.h"
#include "game/online/HttpWorker.h"
#include "game/online/NetworkManager.h"

namespace quorvane {

namespace {
std::string& CurrentUrl() {
    static std::string url;
    return url;
}
OnlineServices::SessionListener& Listener() {
    static OnlineServices::SessionListener listener;
    return listener;
}
void Tell(const std::string& url, const std::string& ticket) {
    if (Listener()) Listener()(url, ticket);
}
}  // namespace

bool OnlineServices::ReadSettings(const std::filesystem::path& dataDir, const std::string& serverOption,
                                  OnlineSettings& out, std::string* error) {
    // Starting from the defaults means a missing file still gives a usable titleId. After a false
    // return `out` may be partly filled.
    out = OnlineSettings{};
    const std::filesystem::path file = dataDir / CONFIG_FILE;
    const std::string where = file.string();
    auto fail = [&](const std::string& why) {
        if (error) *error = where + ": " + why;
        return false;
    };
    std::error_code ec;
    // With `ec`, a path that cannot be examined counts as a missing file instead of throwing.
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in && !in.eof()) return fail("cannot be read");
        // Exceptions are off here: bad syntax, an empty file included, comes back as a discarded
        // value and is refused below.
        const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
            return fail("is not a JSON object such as {\"server\": \"http://127.0.0.1:8787\"}");
        // The same file holds the player's other settings (game/core/PlayerSettings), checked there.
        const std::vector<std::string>& others = PlayerSettings::OwnMembers();
        for (const auto& [key, value] : doc.items()) {
            if (std::find(others.begin(), others.end(), key) != others.end()) continue;
            // Member names are case-sensitive, so "Server" is reported as unknown rather than
            // passed over.
            if (key != "server" && key != "titleId" && key != "gameServicesAccount") {
                std::string known = "server, titleId, gameServicesAccount";
                for (const std::string& o : others) known += ", " + o;
                return fail("unknown member \"" + key + "\" (known: " + known + ")");
            }
            if (!value.is_string()) return fail("\"" + key + "\" must be a text");
        }
        // The loop has already refused values that are not text, on which value() would throw. An
        // absent titleId keeps the default, while one given as "" is refused below.
        out.server = doc.value("server", "");
        out.titleId = doc.value("titleId", out.titleId);
        out.gameServicesAccount = doc.value("gameServicesAccount", "");
        std::string why;
        if (!out.server.empty() && !IsUsableServerUrl(out.server, &why)) return fail("\"server\": " + why);
        if (out.titleId.empty()) return fail("\"titleId\" must not be empty");
        std::string name, secret;
        if (!out.gameServicesAccount.empty() &&
            !DesktopGameServicesProvider::TryParseAccount(out.gameServicesAccount, name, secret))
            return fail("\"gameServicesAccount\" must be NAME:SECRET as prefs.json keeps it under \"" +
                        std::string(DesktopGameServicesProvider::ACCOUNT_KEY) + "\"");
    }
    // The option is looked at after the file, so a faulty file fails the call even when the option
    // would replace its server. `fail` is not used because it would blame the file.
    if (!serverOption.empty()) {
        std::string why;
        if (!IsUsableServerUrl(serverOption, &why)) {
            if (error) *error = "--server: " + why;
            return false;
        }
        out.server = serverOption;
    }
    return true;
}

void OnlineServices::Start(const OnlineSettings& settings, std::function<void()> showLeaderboards) {
    // With no server the providers are left as they are (none, or what a test wired).
    if (settings.server.empty()) return;
    // Must come before the new address is stored, since Stop clears it. On a restart the listener
    // hears ("", "") and then the new address.
    Stop();
    CurrentUrl() = settings.server;
    auto client = std::make_unique<HttpBackendClient>(settings.server, settings.titleId);
    // The callback keeps its own copy of the address, because `settings` belongs to the caller and
    // may be gone when a ticket arrives.
    client->onSessionTicket = [url = settings.server](const std::string& ticket) { Tell(url, ticket); };
    NetworkManager::SetBackendClient(std::move(client));
    GPGSManager::SetProvider(std::make_unique<DesktopGameServicesProvider>(settings.server, std::move(showLeaderboards),
                                                                           settings.gameServicesAccount));
    Tell(settings.server, "");
}

void OnlineServices::Stop() {
    if (CurrentUrl().empty()) return;  // nothing of ours is wired
    NetworkManager::SetBackendClient(nullptr);
    GPGSManager::SetProvider(nullptr);
    CurrentUrl().clear();
    Tell("", "");
}

// The new listener is not told the present state, so it has to be set before Start to hear (url,
// ""). An empty one ends the reports.
void OnlineServices::SetSessionListener(SessionListener listener) { Listener() = std::move(listener); }

const std::string& OnlineServices::ServerUrl() { return CurrentUrl(); }

}  // namespace quorvane
