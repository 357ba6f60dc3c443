// The online part of the automation protocol:
//   state:   "online" = {"signedIn", "playFabId", "displayName", "isLinkedSocial",
//            "pending", "results"}: whether the backend has a signed-in player,
//            the profile's backend id, display name and Google link, the
//            requests to the server (backend and game services) whose completion
//            has not run yet, and the answers of the `network` requests so far.
//            The stored game-services account shows in "prefs" as "NAME:(secret)".
//   network: {"cmd":"network","call":NAME, ...arguments} starts one operation of
//            NetworkManager as the game's screens do and answers {"ok":true,"id":N}
//            at once; its answer shows later in "results" as {"id","call","result"}
//            (plus "itemId" of an unlock). NAME and arguments:
//              AddGold {"takeGold"}, EquipProjectileItem {"itemId"},
//              UnlockProjectileItem {"itemId"}, UnlockProjectileItem1000 {"itemId"},
//              SetTutorialFlag {"flag"}, SetUserEventFlag {"flag"}, GetTime {},
//              TakeTimeReward {"takeCoin"} (the claim time is the device's clock now).
//   wait_online: {"cmd":"wait_online","seconds":S} runs frames, a millisecond of
//            real time apart, until no request is pending (at least one frame; at
//            most S real seconds, 10 by default) and answers as `step` does plus
//            "pending" (0 unless the time ran out). For scripts of `shot`, whose
//            frames would otherwise outrun the server's answers.
// Requests run on their own threads while `step` runs frames, so a test waits
// for completions by stepping until "pending" is 0.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"

#include "game/online/DesktopGameServicesProvider.h"
#include "game/online/HttpWorker.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

// The answers of this run's network requests, in the order they came.
std::vector<nlohmann::json>& Results() {
    static std::vector<nlohmann::json> results;
    return results;
}
int g_nextId = 1;

void WriteOnlineState(nlohmann::json& state) {
    const UserInfo* user = UserInfo::Instance();
    state["online"] = {{"signedIn", NetworkManager::IsClientLoggedIn()},
                       {"playFabId", user ? user->PlayfabID : ""},
                       {"displayName", user ? user->DisplayID : ""},
                       {"isLinkedSocial", user && user->IsLinkedSocial},
                       {"pending", HttpWorker::Pending()},
                       {"results", Results()}};
    // The game-services secret stays in prefs.json; the snapshot shows the account's name only.
    if (auto prefs = state.find("prefs"); prefs != state.end() && prefs->is_object()) {
        auto account = prefs->find(DesktopGameServicesProvider::ACCOUNT_KEY);
        if (account != prefs->end() && account->is_string()) {
            const std::string text = account->get<std::string>();
            const size_t colon = text.find(':');
            *account = (colon == std::string::npos ? text : text.substr(0, colon)) + ":(secret)";
        }
    }
}

bool TryGetInt(const nlohmann::json& req, const char* key, int& out, std::string& error) {
    auto it = req.find(key);
    if (it == req.end() || !it->is_number_integer() || it->get<long long>() < INT32_MIN ||
        it->get<long long>() > INT32_MAX) {
        error = std::string("network: \"") + key + "\" must be a whole number";
        return false;
    }
    out = it->get<int>();
    return true;
}

bool TryGetText(const nlohmann::json& req, const char* key, std::string& out, std::string& error) {
    auto it = req.find(key);
    if (it == req.end() || !it->is_string()) {
        error = std::string("network: \"") + key + "\" must be a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

nlohmann::json Network(const nlohmann::json& req) {
    std::string call;
    std::string error;
    if (!TryGetText(req, "call", call, error)) return SimHooks::Error(error);
    if (!NetworkManager::Instance()) return SimHooks::Error("network: the game is not running");
    const int id = g_nextId;
    auto answer = [id, call](const std::string& result) {
        Results().push_back({{"id", id}, {"call", call}, {"result", result}});
    };
    auto itemAnswer = [id, call](const std::string& result, const std::string& itemId) {
        Results().push_back({{"id", id}, {"call", call}, {"result", result}, {"itemId", itemId}});
    };
    int number = 0;
    std::string text;
    if (call == "AddGold") {
        if (!TryGetInt(req, "takeGold", number, error)) return SimHooks::Error(error);
        ++g_nextId;
        NetworkManager::AddGold(number, answer);
    } else if (call == "EquipProjectileItem" || call == "UnlockProjectileItem" || call == "UnlockProjectileItem1000") {
        if (!TryGetText(req, "itemId", text, error)) return SimHooks::Error(error);
        ++g_nextId;
        if (call == "EquipProjectileItem") NetworkManager::EquipProjectileItem(text, answer);
        else if (call == "UnlockProjectileItem") NetworkManager::UnlockProjectileItem(text, itemAnswer);
        else NetworkManager::UnlockProjectileItem1000(text, itemAnswer);
    } else if (call == "SetTutorialFlag" || call == "SetUserEventFlag") {
        if (!TryGetInt(req, "flag", number, error)) return SimHooks::Error(error);
        const int all = call == "SetTutorialFlag" ? 15 : 1;
        if (number < 0 || (number & ~all) != 0)
            return SimHooks::Error("network: \"flag\" must be a bit set within " + std::to_string(all));
        ++g_nextId;
        if (call == "SetTutorialFlag") NetworkManager::SetTutorialFlag(static_cast<ETutorialFlag>(number), answer);
        else NetworkManager::SetUserEventFlag(static_cast<EUserEventFlag>(number), answer);
    } else if (call == "GetTime") {
        ++g_nextId;
        NetworkManager::GetTime(NetworkManager::ResultCallback(answer));
    } else if (call == "TakeTimeReward") {
        if (!TryGetInt(req, "takeCoin", number, error)) return SimHooks::Error(error);
        ++g_nextId;
        NetworkManager::TakeTimeReward(number, NetworkManager::DeviceUtcNow(), answer);
    } else {
        return SimHooks::Error("network: unknown call \"" + call +
                               "\" (AddGold, EquipProjectileItem, UnlockProjectileItem, UnlockProjectileItem1000, "
                               "SetTutorialFlag, SetUserEventFlag, GetTime, TakeTimeReward)");
    }
    return {{"ok", true}, {"id", id}};
}

nlohmann::json WaitOnline(const nlohmann::json& req) {
    double seconds = 10;
    if (auto it = req.find("seconds"); it != req.end()) {
        if (!it->is_number() || !(it->get<double>() >= 0) || it->get<double>() > 600)
            return SimHooks::Error("wait_online: \"seconds\" must be a number from 0 to 600");
        seconds = it->get<double>();
    }
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return SimHooks::Error("wait_online: the game is not running");
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        engine->RunFrame();
        if (HttpWorker::Pending() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
    nlohmann::json response = SimHooks::Progress();
    response["pending"] = HttpWorker::Pending();
    return response;
}

const bool registered = SimHooks::AddStateWriter("online", WriteOnlineState) &&
                        SimHooks::AddCommand("network", Network) && SimHooks::AddCommand("wait_online", WaitOnline);

}  // namespace

}  // namespace quorvane
