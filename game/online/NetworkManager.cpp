/*
 * Connects the player's profile with the game backend: sign-in, game results, coins, unlocks,
 * equipment, flags and time. An operation asks IsClientLoggedIn first; signed in, it calls the
 * server and carries the answer into UserInfo, otherwise it works locally and answers
 * RESULT_LOCAL_PROC. Server calls go through Execute, WriteUserData or ServerTime, which renew an
 * expired session with SignInAgain and repeat the call once. StartGame opens the game held in
 * s_game, whose id is handed out for one report only. Reports the server could not take wait in
 * the profile until SendPendingReports sends them, after a sign-in or a successful StartGame. This
 * state is static and has no lock here.
 */
#include "game/online/NetworkManager.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/core/GLOBAL.h"
#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/online/GPGSManager.h"
#include "game/profile/DateTimeText.h"
#include "game/profile/UserInfo.h"

namespace quorvane {

namespace {
// A bit set as its flags' names joined by ", " ("None" for none), as the log reads it.
template <class E>
std::string FlagNames(E value, const std::vector<std::pair<E, const char*>>& names) {
    const int bits = static_cast<int>(value);
    if (bits == 0) return "None";
    std::string out;
    int named = 0;
    for (auto [flag, name] : names) {
        if ((bits & static_cast<int>(flag)) == 0) continue;
        out += (out.empty() ? "" : ", ") + std::string(name);
        named |= static_cast<int>(flag);
    }
    // A bit without a name makes the log show the number instead of an incomplete list: if only
    // bit 1 has a name, the value 3 leaves named at 1 and is printed as "3".
    return named == bits ? out : std::to_string(bits);
}

std::string Names(ETutorialFlag f) {
    return FlagNames(f, {{ETutorialFlag::IngameTutorial_1, "IngameTutorial_1"},
                         {ETutorialFlag::IngameTutorial_2, "IngameTutorial_2"},
                         {ETutorialFlag::IngameTutorial_3, "IngameTutorial_3"},
                         {ETutorialFlag::IngameTutorial_4, "IngameTutorial_4"}});
}
std::string Names(EUserEventFlag f) { return FlagNames(f, {{EUserEventFlag::ReviewReward, "ReviewReward"}}); }

// Callbacks are optional throughout, and calling an empty std::function throws, so results are
// answered through this test.
void Answer(const NetworkManager::ResultCallback& callback, const char* result) {
    if (callback) callback(result);
}

// A usable function result: a JSON object.
bool IsUsable(const nlohmann::json* result) { return result && result->is_object(); }

// The reward projectile of a boss of the boss table, when it has one the player lacks.
bool TryGetNewReward(const std::string& bossId, std::string& projectileId) {
    DataManager* data = DataManager::Instance();
    UserInfo* user = UserInfo::Instance();
    if (!data || !user) return false;
    const BossInfo* info = data->AllBossInfos().Find(bossId);
    if (!info || info->projectileID.empty()) return false;
    // The callers add the projectile to the profile right after a true answer, so the same boss
    // met again in one list fails here and its reward is not listed twice.
    if (user->projectileItemInfos().count(info->projectileID) != 0) return false;
    projectileId = info->projectileID;
    return true;
}

// The boss of the last stage of the set that a cleared challenge stage level belongs to; empty when missing.
std::string ClearedChallengeBossId(const std::string& challengeId, int clearedStageLv) {
    DataManager* data = DataManager::Instance();
    if (!data) return "";
    const ChallengeDefinition* challenge = data->challengeDatas().Find(challengeId);
    // Stage levels count from 1 and set indexes from 0. If a set had 5 stages, level 5 would give
    // (5 - 1) / 5 = 0 and level 6 would give 5 / 5 = 1, so the last stage of a set still belongs
    // to it.
    const int setIdx = (clearedStageLv - 1) / GLOBAL::ChallengeNomberOfStagesPerSet;
    const ChallengeStageSetData* set = nullptr;
    if (!challenge || !challenge->TryStageSetData(setIdx, set) || !set || set->stageDatas.empty()) return "";
    return set->stageDatas.back().bossTemplateKey;
}

void RaiseChallengeProgress(const std::string& challengeId, int clearedStageLv) {
    UserInfo* user = UserInfo::Instance();
    if (!user) return;
    // Progress only rises: with level 12 recorded, clearing level 8 changes nothing. The count
    // test lets a challenge played for the first time get its entry whatever level is cleared.
    if (user->challengeInfos().count(challengeId) == 0 || user->GetClearedStageLevel(challengeId) < clearedStageLv)
        user->SetChallengeInfo(challengeId, clearedStageLv);
}

// The coin display shows the balance (after an unlock).
void ShowCoinOnDisplay() {
    if (const UserInfo* user = UserInfo::Instance()) UserInfo::CoinTotalSettled().Invoke(user->Coin());
}

float TotalExpRatio(NetworkManager::TimePoint utcNow) {
    UserInfo* user = UserInfo::Instance();
    return user ? user->GetTotalIncExpRatio(utcNow) : 0.f;
}
}  // namespace

// --- the backend --------------------------------------------------------------------

void NetworkManager::SetBackendClient(std::unique_ptr<IBackendClient> client) {
    s_backend = std::move(client);
    // The raised serial makes a startGame answer that is still on its way from the old backend
    // miss its game, and the reported mark makes TakeGameIdForReport answer an empty id until
    // StartGame runs again.
    s_game = {s_game.serial + 1, EGameMode::Classic, "", true};  // no game of the new backend is in progress
}

IBackendClient* NetworkManager::BackendClient() { return s_backend.get(); }

// A replay being watched plays offline: nothing of it reaches the player's account.
bool NetworkManager::IsClientLoggedIn() {
    // The operations below branch on this one test, so playback also holds back the kept reports,
    // and a true answer is what lets them use s_backend without testing it again.
    return s_backend && s_backend->IsClientLoggedIn() && !(s_replays && s_replays->IsPlayingBack());
}

// --- sign-in ----------------------------------------------------------------------

namespace {
// Tolerates a null pointer, a value that is not an object and a missing key, so lookups can be
// chained without tests in between. A member that is present but JSON null is still returned;
// callers that treat it as absent must ask is_null. The pointer leads into obj and lives no longer
// than it does.
const nlohmann::json* Member(const nlohmann::json* obj, const char* key) {
    if (!obj || !obj->is_object()) return nullptr;
    auto it = obj->find(key);
    return it == obj->end() ? nullptr : &*it;
}

// A decimal integer; 0 when the text does not read.
int ParseIntOrZero(const std::string& text) {
    try {
        size_t used = 0;
        const int v = std::stoi(text, &used);
        // The whole text must be used up: "12" gives 12 but "12a" gives 0. Empty text and numbers
        // beyond int make stoi throw and end up as 0 too.
        return used == text.size() ? v : 0;
    } catch (...) { return 0; }
}

// A JSON integer that fits the profile's whole numbers.
bool IsInt(const nlohmann::json& v) {
    if (!v.is_number_integer()) return false;
    // The library holds large positive integers as unsigned; read as int64_t they could turn
    // negative and pass the range test below. 3000000000 is refused here, and 3.0 already above
    // because it is a floating-point number.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
    const int64_t n = v.get<int64_t>();
    return n >= INT32_MIN && n <= INT32_MAX;
}

void LogLoginError(const BackendError* error) {
    if (error) engine::Log::Error(error->report.empty() ? error->errorMessage : error->report);
}

// A sign-in that failed: not linked, the error logged, RESULT_ERROR answered.
// False when there is a result to go on with.
bool AnsweredLoginFailure(const BackendLoginResult* result, const BackendError* error,
                          const NetworkManager::ResultCallback& callback) {
    // A missing result counts as a failure even without an error; it is then answered but nothing
    // is logged, since LogLoginError ignores null. A true return means the callback has had its
    // answer and the caller must stop.
    if (!error && result) return false;
    if (UserInfo* user = UserInfo::Instance()) user->IsLinkedSocial = false;
    LogLoginError(error);
    Answer(callback, NetworkManager::RESULT_ERROR);
    return true;
}
}  // namespace

// Only fills v and touches no profile. It stops at the first member of a wrong type, names it in
// fault and may leave v half filled, so v is usable only after a true return. Absent members are
// no fault: they stay unset, and SucceedLoginResultProcess decides what that means. A new member
// read here must also be asked for in CreateLoginPlayerInfoRequestParams.
bool NetworkManager::ReadLoginPayload(const BackendLoginResult& result, LoginValues& v, std::string& fault) {
    const nlohmann::json* payload = result.InfoResultPayload ? &*result.InfoResultPayload : nullptr;
    auto wrong = [&](const std::string& what) {
        fault = "the sign-in answer's " + what;
        return false;
    };
    // Treats JSON null like an absent member, leaving out null with a true return; only a present
    // value of another type is false.
    auto object = [&](const char* key, const nlohmann::json*& out) {
        out = Member(payload, key);
        if (out && out->is_null()) out = nullptr;
        return !out || out->is_object();
    };
    const nlohmann::json *title, *profile, *currency, *readOnly, *userData;
    if (!object("TitleData", title)) return wrong("TitleData is not an object");
    if (!object("PlayerProfile", profile)) return wrong("PlayerProfile is not an object");
    if (!object("UserVirtualCurrency", currency)) return wrong("UserVirtualCurrency is not an object");
    if (!object("UserReadOnlyData", readOnly)) return wrong("UserReadOnlyData is not an object");
    if (!object("UserData", userData)) return wrong("UserData is not an object");
    // 1. the lowest app version the backend accepts, and its review page
    if (const nlohmann::json* min = Member(title, GLOBAL::DATA_KEY_MIN_APP_VERSION)) {
        if (!min->is_string()) return wrong("TitleData.min_app_version is not a text");
        v.minAppVersion = min->get<std::string>();
    }
    if (const nlohmann::json* review = Member(title, "review_url")) {
        if (!review->is_string()) return wrong("TitleData.review_url is not a text");
        // Another scheme does not fail the sign-in: reviewUrl stays unset and titleReviewUrl
        // becomes empty.
        const std::string url = review->get<std::string>();
        // Only a web address is taken: the server does not choose what else the desktop opens.
        if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) v.reviewUrl = url;
    }
    // 3. the display name
    if (profile) {
        const nlohmann::json* name = Member(profile, "DisplayName");
        if (name && !name->is_string() && !name->is_null()) return wrong("PlayerProfile.DisplayName is not a text");
        // A profile without a name gives an empty text, while no profile at all leaves displayName
        // unset. LoginWithGuest and SucceedLoginResultProcess tell the two apart.
        v.displayName = name && name->is_string() ? name->get<std::string>() : "";
    }
    // 4. the coins
    if (const nlohmann::json* co = Member(currency, GLOBAL::DATA_KEY_COIN)) {
        if (!IsInt(*co)) return wrong("UserVirtualCurrency.CO is not a whole number");
        v.coin = co->get<int>();
    }
    // 6. the items owned
    if (const nlohmann::json* inventory = Member(payload, "UserInventory"); inventory && !inventory->is_null()) {
        if (!inventory->is_array()) return wrong("UserInventory is not a list");
        for (size_t i = 0; i < inventory->size(); ++i) {
            const nlohmann::json* id = Member(&(*inventory)[i], "ItemId");
            if (!id || !id->is_string()) return wrong("UserInventory[" + std::to_string(i) + "].ItemId is not a text");
            v.items.push_back(id->get<std::string>());
        }
    }
    // The user-data records: {"Value": text}.
    auto value = [&](const nlohmann::json* records, const char* where, const char* key,
                     std::optional<std::string>& out) {
        // An absent or null record is accepted and leaves out unset. A record that is not an
        // object yields no "Value", so it ends in the same fault as a Value of the wrong type.
        const nlohmann::json* record = Member(records, key);
        if (!record || record->is_null()) return true;
        const nlohmann::json* text = Member(record, "Value");
        if (!record->is_object() || !text || !text->is_string()) {
            fault = std::string("the sign-in answer's ") + where + "." + key + ".Value is not a text";
            return false;
        }
        out = text->get<std::string>();
        return true;
    };
    // The chain stops at the first bad record, so fault names that one. The last three are looked
    // up in UserData, the others in UserReadOnlyData; the three are the records this class writes
    // itself through WriteUserData.
    if (!value(readOnly, "UserReadOnlyData", GLOBAL::DATA_KEY_USER_LEVEL, v.level) ||
        !value(readOnly, "UserReadOnlyData", GLOBAL::DATA_KEY_USER_EXP, v.exp) ||
        !value(readOnly, "UserReadOnlyData", GLOBAL::DATA_KEY_LAST_REWARDED_TIME, v.lastRewardedTime) ||
        !value(readOnly, "UserReadOnlyData", GLOBAL::DATA_KEY_EXP_BOOSTER_INFOS, v.boostersText) ||
        !value(readOnly, "UserReadOnlyData", GLOBAL::DATA_KEY_USER_CH_INFOS, v.challengesText) ||
        !value(userData, "UserData", GLOBAL::DATA_KEY_USER_CUR_EQUIP_PROJECTILE_ID, v.equipped) ||
        !value(userData, "UserData", GLOBAL::DATA_KEY_TUTORIAL_FLAG, v.tutorialFlag) ||
        !value(userData, "UserData", GLOBAL::DATA_KEY_USER_EVENT_FLAG, v.userEventFlag))
        return false;
    // 10. the boosters, each member of its type
    if (v.boostersText && !v.boostersText->empty()) {
        // The record's Value is a text that itself holds JSON, hence a second parse. With
        // exceptions turned off, bad text comes back as a discarded value, which must be tested
        // before any other use.
        const nlohmann::json list = nlohmann::json::parse(*v.boostersText, nullptr, false);
        if (list.is_discarded()) return wrong("exp_booster_infos is not JSON");
        if (!list.is_null() && !list.is_array()) return wrong("exp_booster_infos is not a list");
        if (list.is_array())
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string where = "exp_booster_infos[" + std::to_string(i) + "]";
                const nlohmann::json& b = list[i];
                const nlohmann::json* startDate = Member(&b, "utcStartDate");
                const nlohmann::json* endDate = Member(&b, "utcEndDate");
                const nlohmann::json* ratio = Member(&b, "incExpRatio");
                // The lookups above may come before this test because Member gives null for
                // anything that is not an object.
                if (!b.is_object()) return wrong(where + " is not an object");
                if (startDate && !startDate->is_string()) return wrong(where + ".utcStartDate is not a text");
                if (endDate && !endDate->is_string()) return wrong(where + ".utcEndDate is not a text");
                if (ratio && !ratio->is_number()) return wrong(where + ".incExpRatio is not a number");
                ExpBoosterInfo info;
                // Missing dates become empty texts and a missing ratio 0; only a wrong type fails
                // the sign-in.
                info.utcStartDate = startDate ? startDate->get<std::string>() : "";
                info.utcEndDate = endDate ? endDate->get<std::string>() : "";
                info.incExpRatio = ratio ? ratio->get<float>() : 0.f;
                v.boosters.push_back(info);
            }
    }
    // 11. the challenge progress
    if (v.challengesText && !v.challengesText->empty()) {
        const nlohmann::json list = nlohmann::json::parse(*v.challengesText, nullptr, false);
        // Stricter than the boosters: a JSON null is refused here, and both members of an entry
        // are required. [{"id": "a", "clearedLv": 3}] is read as the pair ("a", 3).
        if (list.is_discarded() || !list.is_array()) return wrong("user_ch_infos is not a JSON list");
        for (size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json* id = Member(&list[i], "id");
            const nlohmann::json* lv = Member(&list[i], "clearedLv");
            if (!id || !id->is_string() || !lv || !IsInt(*lv))
                return wrong("user_ch_infos[" + std::to_string(i) +
                             "] is not {\"id\": text, \"clearedLv\": whole number}");
            v.challenges.emplace_back(id->get<std::string>(), lv->get<int>());
        }
    }
    return true;
}

// Expects values that TakeLoginAnswer has accepted. The profile is filled before the callback
// runs, so the callback already sees the new account. The kind and custom id are remembered for
// SignInAgain, which has to repeat the same way of signing in once the session expires.
void NetworkManager::FinishLogin(const BackendLoginResult& result, const LoginValues& values, SignInKind kind,
                                 const std::string& customId, bool isLinkedSocial, const ResultCallback& callback) {
    if (UserInfo* user = UserInfo::Instance()) user->IsLinkedSocial = isLinkedSocial;
    s_lastSignIn = {kind, customId};
    SucceedLoginResultProcess(result, values);
    Answer(callback, RESULT_SUCCESS);
    // The reports an earlier session could not deliver go now.
    SendPendingReports();
}

// Lists what the full sign-in wants back. SignInAgain passes default parameters instead, because
// it ignores the payload.
PlayerInfoRequestParams NetworkManager::CreateLoginPlayerInfoRequestParams() {
    PlayerInfoRequestParams p;
    p.GetPlayerProfile = true;
    p.GetTitleData = true;
    p.TitleDataKeys = {GLOBAL::DATA_KEY_MIN_APP_VERSION, "review_url"};
    p.GetUserData = true;
    p.GetUserInventory = true;
    p.GetUserReadOnlyData = true;
    p.GetUserVirtualCurrency = true;
    return p;
}

// The sign-in does not wait for this: FinishLogin first shows the name from the sign-in answer,
// and the new one replaces it when the server confirms. On failure the old name stays. Called only
// from sign-in callbacks, because s_backend is used without a test.
void NetworkManager::UpdateDisplayName(const std::string& displayName) {
    s_backend->UpdateUserTitleDisplayName(displayName, [](const std::string* name, const BackendError* error) {
        if (error || !name) return LogLoginError(error);
        if (UserInfo* user = UserInfo::Instance()) user->DisplayID = *name;
    });
}

// Carries the checked values into the profile. Items, boosters and challenge progress are replaced
// as a whole, so nothing of an earlier account remains in them, and an absent level, equipped item
// or flag set gets its default. Coins, display name and the minimum app version differ: when the
// answer lacks them, the values held so far stay.
void NetworkManager::SucceedLoginResultProcess(const BackendLoginResult& result, const LoginValues& v) {
    UserInfo* user = UserInfo::Instance();
    NetworkManager* self = Instance();
    if (!user) return;
    // 1. the lowest app version and the review page
    if (v.minAppVersion && self) self->minServerAppVersion = *v.minAppVersion;
    if (self) self->titleReviewUrl = v.reviewUrl.value_or("");
    // 2. the backend id
    user->PlayfabID = result.PlayFabId;
    // 3. the display name
    if (v.displayName) {
        user->DisplayID = *v.displayName;
        engine::Log::Info("LOGIN SUCCESS PROC 2 - PlayfabID(" + user->PlayfabID + ") DisplayID(" + user->DisplayID +
                          ")");
    } else {
        engine::Log::Info("LOGIN SUCCESS PROC 2 - PlayfabID(" + user->PlayfabID +
                          "), PlayerProfile is null reference.");
    }
    // 4. the coins
    if (v.coin) user->SetCoin(*v.coin);
    // 5. and 6. the projectile items
    user->ClearProjectileItemInfos();
    // Added whatever the inventory says, since PROJ_1 is also what gets equipped when the server
    // names no item.
    user->AddProjectileItemInfo("PROJ_1", false);
    // Compares the part before the first "_": "PROJ_12" gives "PROJ" and is taken, "PROJECTILE_1"
    // gives "PROJECTILE" and is not. Other kinds of items in the inventory are passed over.
    for (const std::string& itemId : v.items)
        if (itemId.substr(0, itemId.find('_')) == "PROJ") user->AddProjectileItemInfo(itemId, false);
    // 7. and 8. the level and the experience
    user->SetCurLevel(v.level ? ParseIntOrZero(*v.level) : 1);
    user->SetCurExp(v.exp ? ParseIntOrZero(*v.exp) : 1);
    // 9. the last time reward
    user->SetLastRewardedTime(v.lastRewardedTime.value_or(""));
    // 10. the experience boosters
    user->SetExpBoosterInfos(v.boosters);
    // 11. the challenge progress
    user->ClearChallengeInfos();
    for (const auto& [id, lv] : v.challenges) user->SetChallengeInfo(id, lv);
    // 12. to 14. the equipped item, the tutorial and event flags
    user->SetCurEquipedProjectileID(v.equipped.value_or("PROJ_1"));
    // The flags travel as one decimal number, in the form SetTutorialFlag writes: the text "5"
    // stands for the bits 4 and 1 together.
    user->SetTutorialFlag(
        static_cast<ETutorialFlag>(v.tutorialFlag && !v.tutorialFlag->empty() ? ParseIntOrZero(*v.tutorialFlag) : 0));
    user->SetUserEventFlag(static_cast<EUserEventFlag>(
        v.userEventFlag && !v.userEventFlag->empty() ? ParseIntOrZero(*v.userEventFlag) : 0));
}

// A sign-in's answer, read whole before anything is taken from it; a member
// of the wrong type makes it a failed sign-in with the profile untouched.
bool NetworkManager::TakeLoginAnswer(const BackendLoginResult* result, const BackendError* error, LoginValues& values,
                                     const ResultCallback& callback) {
    if (AnsweredLoginFailure(result, error, callback)) return false;
    std::string fault;
    if (ReadLoginPayload(*result, values, fault)) return true;
    // The backend itself accepted this sign-in, so it is ended here; the game must not go on
    // signed in with a profile that was never filled from the answer.
    if (s_backend) s_backend->SignOut();
    // Wrapping the fault as a backend error lets it be logged and answered exactly like a refusal
    // by the server.
    const BackendError wrong{fault, fault};
    AnsweredLoginFailure(nullptr, &wrong, callback);
    return false;
}

void NetworkManager::LoginWithGuest(ResultCallback callback) {
    if (!s_backend) return Answer(callback, RESULT_ERROR);
    const engine::Platform* platform = engine::Platform::Current();
    // The platform object may be missing; its two texts are then empty and the sign-in still goes
    // ahead. A name built in the callback takes the first six characters of the id: "ABCDEF123"
    // becomes "Guest-ABCDEF".
    s_backend->LoginWithAndroidDeviceID(
        GLOBAL::GetDeviceId(), platform ? platform->OperatingSystem() : "", platform ? platform->DeviceModel() : "",
        CreateLoginPlayerInfoRequestParams(), [callback](const BackendLoginResult* result, const BackendError* error) {
            LoginValues values;
            if (!TakeLoginAnswer(result, error, values, callback)) return;
            if (values.displayName &&
                (result->NewlyCreated || values.displayName->empty() || *values.displayName != "Guest"))
                UpdateDisplayName("Guest-" + result->PlayFabId.substr(0, 6));
            FinishLogin(*result, values, SignInKind::Guest, "", false, callback);
        });
}

void NetworkManager::LoginWithCustomID(const std::string& customID, ResultCallback callback) {
    if (!s_backend) return Answer(callback, RESULT_ERROR);
    // The id is copied into the callback because the answer comes after this call has returned,
    // and FinishLogin stores it for a later renewal of the session.
    s_backend->LoginWithCustomID(customID, CreateLoginPlayerInfoRequestParams(),
                                 [callback, customID](const BackendLoginResult* result, const BackendError* error) {
                                     LoginValues values;
                                     if (!TakeLoginAnswer(result, error, values, callback)) return;
                                     const std::string current = values.displayName.value_or("");
                                     if (result->NewlyCreated || current.empty() || current != "CGuest")
                                         UpdateDisplayName("Guest-" + result->PlayFabId.substr(0, 6));
                                     FinishLogin(*result, values, SignInKind::CustomID, customID, false, callback);
                                 });
}

void NetworkManager::LoginWithGoogle(const std::string& serverAuthCode, const std::string& displayName,
                                     ResultCallback callback) {
    if (!s_backend) return Answer(callback, RESULT_ERROR);
    s_backend->LoginWithGoogleAccount(
        serverAuthCode, CreateLoginPlayerInfoRequestParams(),
        [callback, displayName](const BackendLoginResult* result, const BackendError* error) {
            LoginValues values;
            if (!TakeLoginAnswer(result, error, values, callback)) return;
            const std::string current = values.displayName.value_or("");
            // The server is asked to rename only when a name was given and it differs from the
            // stored one, so a returning player with an unchanged name causes no extra request.
            if (!displayName.empty() && (result->NewlyCreated || current.empty() || current != displayName))
                UpdateDisplayName(displayName);
            // The auth code is not remembered: it works once, so SignInAgain fetches a new one
            // from the game services.
            FinishLogin(*result, values, SignInKind::Google, "", true, callback);
        });
}

void NetworkManager::LinkWithGoogle(const std::string& serverAuthCode, ResultCallback callback) {
    if (!s_backend) return Answer(callback, RESULT_ERROR);
    // Adds the account to the session already open. s_lastSignIn is left alone, so an expired
    // session is still renewed the way it was first opened.
    s_backend->LinkGoogleAccount(serverAuthCode, false, [callback](const BackendError* error) {
        if (UserInfo* user = UserInfo::Instance()) user->IsLinkedSocial = error == nullptr;
        if (error) LogLoginError(error);
        Answer(callback, error ? RESULT_ERROR : RESULT_SUCCESS);
    });
}

// --- an expired session: signed in again once, and the call made again -------------

namespace {
// The server no longer knows the session (it expired, or a later sign-in replaced it).
bool SessionExpired(const BackendError* error) {
    // A null error, meaning success, is not an expiry, so the wrappers below can pass every answer
    // through this test first.
    return error && (error->status == 401 || error->errorName == "NotAuthenticated");
}
}  // namespace

// Queues done and starts a sign-in unless one is running. If three calls find the session expired
// at the same time, the first starts the sign-in, the other two only wait, and then all three are
// told the outcome in the order they came. done runs exactly once per sign-in outcome, so each
// caller must answer its own callback from it.
void NetworkManager::SignInAgain(std::function<void(bool signedIn)> done) {
    s_signInWaiters.push_back(std::move(done));
    if (s_signingInAgain) return;  // one sign-in serves every call that waits
    s_signingInAgain = true;
    auto finish = [](bool ok) {
        s_signingInAgain = false;
        // The flag is lowered and the list taken out before any waiter runs, because a waiter may
        // lead to another SignInAgain; that one must start a sign-in of its own and must not add
        // to the list being walked. The clear is needed since a moved-from vector has no
        // guaranteed content.
        auto waiters = std::move(s_signInWaiters);
        s_signInWaiters.clear();
        engine::Log::Info(std::string("the session had expired; signing in again ") + (ok ? "succeeded" : "failed"));
        for (auto& w : waiters) w(ok);
        if (ok) SendPendingReports();
    };
    // Only the session is renewed: the profile stays as the game holds it.
    const PlayerInfoRequestParams none;
    auto onLogin = [finish](const BackendLoginResult* result, const BackendError* error) { finish(result && !error); };
    // Tested only after done has been queued, so that finish can still tell the waiters of the
    // failure.
    if (!s_backend) return finish(false);
    switch (s_lastSignIn.kind) {
        case SignInKind::Guest: {
            const engine::Platform* platform = engine::Platform::Current();
            s_backend->LoginWithAndroidDeviceID(GLOBAL::GetDeviceId(), platform ? platform->OperatingSystem() : "",
                                                platform ? platform->DeviceModel() : "", none, onLogin);
            return;
        }
        case SignInKind::CustomID: s_backend->LoginWithCustomID(s_lastSignIn.customId, none, onLogin); return;
        case SignInKind::Google: {
            // The game services give a new one-time code for the backend.
            IGameServicesProvider* services = GPGSManager::Provider();
            if (!services) return finish(false);
            // Authentication answers later, so the provider and the backend are looked up again
            // inside the callback instead of being kept from before. Without a code there is
            // nothing to sign in with, and the waiters get false.
            services->Authenticate([finish, onLogin, none](bool ok) {
                IGameServicesProvider* provider = GPGSManager::Provider();
                const std::string code = ok && provider ? provider->GetServerAuthCode() : "";
                if (code.empty() || !s_backend) return finish(false);
                s_backend->LoginWithGoogleAccount(code, none, onLogin);
            });
            return;
        }
        case SignInKind::None: break;
    }
    // Reached when no sign-in has succeeded yet, so there is none to repeat.
    finish(false);
}

// Runs a cloud function; callers make sure that a backend is set. The repeat after a renewed
// sign-in goes straight to s_backend and not through Execute, so a second expiry reaches done as
// an ordinary error instead of starting an endless round of sign-ins.
void NetworkManager::Execute(const std::string& function, const nlohmann::json& args,
                             IBackendClient::CloudScriptCallback done) {
    s_backend->ExecuteCloudScript(function, args,
                                  [function, args, done](const nlohmann::json* result, const BackendError* error) {
                                      if (!SessionExpired(error)) return done(result, error);
                                      // Copied because the renewal finishes after this callback
                                      // has returned. When it fails, done gets this first error,
                                      // which WorthSendingAgain recognises by its status 401, so a
                                      // game report can still be kept.
                                      const BackendError first = *error;
                                      SignInAgain([function, args, done, first](bool signedIn) {
                                          if (!signedIn || !s_backend) return done(nullptr, &first);
                                          s_backend->ExecuteCloudScript(function, args, done);
                                      });
                                  });
}

void NetworkManager::WriteUserData(const std::map<std::string, std::string>& data,
                                   IBackendClient::SimpleCallback done) {
    // Same pattern as Execute: the data is captured by value because the write may have to be made
    // a second time, long after the caller's map is gone.
    s_backend->UpdateUserData(data, [data, done](const BackendError* error) {
        if (!SessionExpired(error)) return done(error);
        const BackendError first = *error;
        SignInAgain([data, done, first](bool signedIn) {
            if (!signedIn || !s_backend) return done(&first);
            s_backend->UpdateUserData(data, done);
        });
    });
}

void NetworkManager::ServerTime(IBackendClient::TimeCallback done) {
    // If the renewal fails, done gets a null time together with the first error, so callers must
    // test before reading the time.
    s_backend->GetTime([done](const TimePoint* time, const BackendError* error) {
        if (!SessionExpired(error)) return done(time, error);
        const BackendError first = *error;
        SignInAgain([done, first](bool signedIn) {
            if (!signedIn || !s_backend) return done(nullptr, &first);
            s_backend->GetTime(done);
        });
    });
}

// --- cloud functions ----------------------------------------------------------------

namespace {
int DeviceSeed() {
    std::random_device device;
    // Clearing the top bit keeps the seed from 0 to 2147483647: 0xffffffff becomes 2147483647, not
    // -1. StartGame likewise refuses a negative seed from the server.
    return static_cast<int>(device() & 0x7fffffff);
}

// A game's report carries its replay ("replay", the file as Base64), which the
// server plays to confirm what the game earned; none when the game was not
// recorded to its end (or is not the one the server opened).
void AttachReplay(nlohmann::json& args, const std::string& gameId) {
    const IGameReplays* replays = NetworkManager::Replays();
    if (gameId.empty() || !replays) return;
    // With no replay the member is left out altogether instead of being sent empty.
    if (std::string replay = replays->ReplayOf(gameId); !replay.empty()) args["replay"] = std::move(replay);
}

// A whole-number member of an answer that fits the profile's numbers; false
// when it is missing or of another type.
bool ReadInt(const nlohmann::json* obj, const char* key, int& out) {
    const nlohmann::json* v = Member(obj, key);
    if (!v || !IsInt(*v)) return false;
    out = v->get<int>();
    return true;
}

bool ReadText(const nlohmann::json* obj, const char* key, std::string& out) {
    const nlohmann::json* v = Member(obj, key);
    if (!v || !v->is_string()) return false;
    out = v->get<std::string>();
    return true;
}

// A game result's members, each of its type; false (nothing read) when one is
// missing or of another type.
struct GameResultValues {
    int coin = 0, level = 0, curExp = 0;
    std::vector<std::string> newItems;
};
bool ReadGameResult(const nlohmann::json* result, GameResultValues& out) {
    // Reads into a local first, so that a bad entry late in newItems leaves out as it was and no
    // half-read result can be applied.
    GameResultValues v;
    if (!IsUsable(result) || !ReadInt(result, "coin", v.coin) || !ReadInt(result, "level", v.level) ||
        !ReadInt(result, "curExp", v.curExp))
        return false;
    const nlohmann::json* items = Member(result, "newItems");
    if (!items || !items->is_array()) return false;
    for (const auto& id : *items) {
        if (!id.is_string()) return false;
        v.newItems.push_back(id.get<std::string>());
    }
    out = std::move(v);
    return true;
}

// A report the server could not take now (no answer, its own fault, a limit,
// an expired session) is kept for later; one it refused is not.
bool WorthSendingAgain(const BackendError* error) {
    // Status 0 means that no answer came. For example 503 is worth another try and 400 is not. A
    // null error gives false as well, so an answer that arrived but could not be read counts as
    // refused.
    return error && (error->status == 0 || error->status >= 500 || error->status == 401 || error->status == 429);
}
}  // namespace

void NetworkManager::Tell(const char* termKey) {
    // Only the newest waiting notice is compared: the same key twice in a row is queued once,
    // while A, B, A keeps all three. This stops a series of failures from repeating one message.
    if (s_notices.empty() || s_notices.back() != termKey) s_notices.push_back(termKey);
}

// Gives the oldest notice and removes it; an empty text means that none is waiting.
std::string NetworkManager::TakeNotice() {
    if (s_notices.empty()) return "";
    std::string key = s_notices.front();
    s_notices.pop_front();
    return key;
}

void NetworkManager::StartGame(EGameMode mode, const std::string& challengeId, int setIdx, StartGameCallback callback) {
    s_game = {s_game.serial + 1, mode, "", false};
    // Ties the answer to its game. If game 4 starts while the answer for game 3 is under way, 3 no
    // longer equals 4 and the late id is not stored. An id that arrives after the game's result
    // was reported is dropped too.
    const int serial = s_game.serial;
    if (!IsClientLoggedIn()) {
        // Without a session the callback runs before StartGame returns, with an empty id and a
        // seed made on the device.
        if (callback) callback(RESULT_LOCAL_PROC, "", DeviceSeed());
        return;
    }
    nlohmann::json args = {{"mode", static_cast<int>(mode)}};
    if (mode == EGameMode::Challenge) {
        args["challengeId"] = challengeId;
        args["set"] = setIdx;
    }
    Execute("startGame", args, [serial, callback](const nlohmann::json* result, const BackendError* error) {
        std::string id;
        int seed = 0;
        if (error || !ReadText(result, "gameId", id) || id.empty() || !ReadInt(result, "seed", seed) || seed < 0) {
            if (error) engine::Log::Error("startGame: " + error->errorMessage);
            // A failed opening still hands over a usable seed, so the caller can start a game;
            // having no id, its report cannot be kept for later.
            if (callback) callback(RESULT_ERROR, "", DeviceSeed());
            return;
        }
        // A later game has begun meanwhile: this id is no longer the game in progress.
        if (serial == s_game.serial && !s_game.reported) s_game.id = id;
        if (callback) callback(RESULT_SUCCESS, id, seed);
        // The server answers again: what it could not take before goes now.
        SendPendingReports();
    });
}

std::string NetworkManager::TakeGameIdForReport() {
    if (s_game.reported) return "";
    // Marked even when the id is still empty, so an id arriving later is not stored for a game
    // whose result has already gone out.
    s_game.reported = true;
    std::string id = std::move(s_game.id);
    s_game.id.clear();
    return id;
}

// Decides what becomes of a game report that failed: kept with a notice when a later try can
// succeed, silently dropped when the server already has it, otherwise announced as refused. A null
// error means the answer could not be read, and ends as refused.
void NetworkManager::KeepReport(const std::string& function, const nlohmann::json& args, const BackendError* error) {
    UserInfo* user = UserInfo::Instance();
    // A report that names no game cannot be taken by the server later either.
    if (user && user->data && args.contains("gameId") && WorthSendingAgain(error)) {
        // The function name and its full arguments, replay included, are stored as one text, so
        // the entry can be sent later without anything of the game in memory.
        // SendNextPendingReport expects just these two members.
        user->data->pendingReports.push_back(nlohmann::json{{"function", function}, {"args", args}}.dump());
        engine::Log::Info(function + ": kept to be sent again (" + (error ? error->errorMessage : "") + ")");
        Tell("Message/ResultKept");
        return;
    }
    if (error && error->errorName == "GameAlreadyReported") return;  // taken already
    Tell("Message/ResultRefused");
}

void NetworkManager::SendPendingReports() {
    UserInfo* user = UserInfo::Instance();
    // One run at a time: several events can trigger this, and a second run would send the front
    // entry twice. The counters start at zero for each run because the closing notices describe
    // that run only.
    if (s_sendingPending || !IsClientLoggedIn() || !user || !user->data || user->data->pendingReports.empty()) return;
    s_sendingPending = true;
    s_pendingConfirmed = s_pendingRefused = 0;
    SendNextPendingReport();
}

// Sends the oldest entry and calls itself again from the answer, so reports go one after the other
// in the order they were kept. Every way out must pass through finish or the next call; otherwise
// s_sendingPending would stay set and no later run could begin.
void NetworkManager::SendNextPendingReport() {
    UserInfo* user = UserInfo::Instance();
    auto finish = [] {
        s_sendingPending = false;
        // One notice for each kind of outcome, however many reports there were: three confirmed
        // and one refused give two notices.
        if (s_pendingConfirmed > 0) Tell("Message/KeptResultsConfirmed");
        if (s_pendingRefused > 0) Tell("Message/ResultRefused");
        if (UserInfo* u = UserInfo::Instance(); u && (s_pendingConfirmed > 0 || s_pendingRefused > 0)) u->SaveToLocal();
    };
    if (!user || !user->data || user->data->pendingReports.empty() || !IsClientLoggedIn()) return finish();
    const std::string text = user->data->pendingReports.front();
    const nlohmann::json report = nlohmann::json::parse(text, nullptr, false);
    std::string function;
    const nlohmann::json* args = Member(&report, "args");
    if (!ReadText(&report, "function", function) || !args || !args->is_object()) {
        // A damaged entry is dropped, not sent.
        engine::Log::Error("a kept report is not {\"function\", \"args\"} and is dropped");
        user->data->pendingReports.erase(user->data->pendingReports.begin());
        ++s_pendingRefused;
        // The erase shortens the list on every such step, so a list of nothing but damaged entries
        // still comes to an end.
        return SendNextPendingReport();
    }
    // args points into the local report, which is gone when the answer arrives; the callback needs
    // a copy of its own.
    const nlohmann::json argsCopy = *args;
    Execute(
        function, argsCopy,
        [function, argsCopy, text, finish](const nlohmann::json* result, const BackendError* error) {
            UserInfo* u = UserInfo::Instance();
            if (!u || !u->data) return finish();
            // The entry stays at the front and the run ends here, so an unreachable server is not
            // asked again for every remaining report.
            if (error && WorthSendingAgain(error)) return finish();  // still not taken: kept for the next time
            auto& list = u->data->pendingReports;
            // Found by its text and not by position, because the list may have changed while the
            // request was out. Taking it off before the answer is applied makes sure the next step
            // sends another entry.
            if (auto it = std::find(list.begin(), list.end(), text); it != list.end()) list.erase(it);
            GameResultValues values;
            int coin = 0;
            // AddCoin answers a balance alone and would fail ReadGameResult, which also requires a
            // level, experience and items.
            if (!error && function == "AddCoin" && ReadInt(result, "coin", coin)) {
                u->SetCoin(coin);
                ++s_pendingConfirmed;
            } else if (!error && ReadGameResult(result, values)) {
                // The answer does not carry the cleared level, so it is taken from the arguments
                // that were sent. RaiseChallengeProgress keeps a higher level reached in the
                // meantime.
                if (function == "gameResultProc_challenge") {
                    std::string challengeId;
                    int level = 0;
                    if (ReadText(&argsCopy, "challengeId", challengeId) && ReadInt(&argsCopy, "clearedStageLv", level))
                        RaiseChallengeProgress(challengeId, level);
                }
                // These are totals from the server that replace the local ones, not amounts to
                // add. NewItems is left alone, as it belongs to the result of the game just
                // played.
                u->SetCurLevel(values.level);
                u->SetCurExp(values.curExp);
                u->SetCoin(values.coin);
                for (const auto& id : values.newItems) u->AddProjectileItemInfo(id, false);
                ++s_pendingConfirmed;
            } else if (!(error && error->errorName == "GameAlreadyReported")) {
                // A report the server had already taken counts as neither confirmed nor refused,
                // so it leaves the list without a notice.
                ++s_pendingRefused;
            }
            SendNextPendingReport();
        });
}

void NetworkManager::AddGold(int takeGold, ResultCallback callback) {
    UserInfo* user = UserInfo::Instance();
    // 1. signed in: the server adds the coins and answers the balance
    if (IsClientLoggedIn()) {
        nlohmann::json args = {{"coin", takeGold}};
        // In a challenge game the coins are that game's report, so they carry its id and replay,
        // and taking the id uses it up. In a classic game the id is left for
        // GameResultProc_Classic, and these coins go without one.
        if (!s_game.reported && s_game.mode == EGameMode::Challenge)
            if (const std::string gameId = TakeGameIdForReport(); !gameId.empty()) {
                args["gameId"] = gameId;
                AttachReplay(args, gameId);
            }
        // args is captured so that a failed report can be stored exactly as it was sent.
        Execute("AddCoin", args, [callback, args](const nlohmann::json* result, const BackendError* error) {
            int coin = 0;
            if (!error && ReadInt(result, "coin", coin)) {
                // The answer is the new balance: after adding 50 to 100 it reads 150, and that is
                // stored as it stands.
                if (UserInfo* u = UserInfo::Instance()) u->SetCoin(coin);
                return Answer(callback, RESULT_SUCCESS);
            }
            if (error) engine::Log::Error(error->errorMessage);
            // A game's report is kept for later; a reward refused is told.
            if (args.contains("gameId")) KeepReport("AddCoin", args, error);
            else Tell(WorthSendingAgain(error) ? "Message/14" : "Message/RewardRefused");
            Answer(callback, RESULT_ERROR);
        });
        return;
    }
    // 2. offline
    if (user) user->AddCoin(takeGold);
    Answer(callback, RESULT_LOCAL_PROC);
}

void NetworkManager::ReportLeaderboards(int score, int stage) {
    GPGSManager* gpgs = GPGSManager::Instance();
    if (!gpgs) return;
    // The outcome is only logged; no caller waits for it, and a failure does not affect the game
    // result.
    gpgs->ReportHighScore(score, [score](bool success) {
        engine::Log::Info("GPGSManager Report Hight Score (" + std::string(success ? "True" : "False") + ", " +
                          std::to_string(score) + ")");
    });
    gpgs->ReportTopStage(stage, [stage](bool success) {
        engine::Log::Info("GPGSManager Report Top Stage (" + std::string(success ? "True" : "False") + ", " +
                          std::to_string(stage) + ")");
    });
}

// Applying a game result: level, experience, coins, and the items it unlocked listed in NewItems.
bool NetworkManager::ApplyGameResult(const nlohmann::json* result) {
    UserInfo* user = UserInfo::Instance();
    GameResultValues v;
    // False means the answer was unusable and nothing was changed. Without a profile the result is
    // still true, because the server has taken the report and it must not be kept for sending
    // again.
    if (!ReadGameResult(result, v)) return false;
    if (!user) return true;
    user->SetCurLevel(v.level);
    user->SetCurExp(v.curExp);
    user->SetCoin(v.coin);
    // The list holds the unlocks of this result only, so those of the game before are removed
    // first.
    user->NewItems.clear();
    for (const auto& id : v.newItems) {
        user->NewItems.push_back(id);
        user->AddProjectileItemInfo(id, false);
    }
    return true;
}

void NetworkManager::GameResultProc_Classic(int takeCoin, int score, int stage, const std::vector<std::string>& bossIds,
                                            TimePoint utcNow, ResultCallback callback) {
    // 1. the leaderboards, signed in or not
    ReportLeaderboards(score, stage);
    // Taken before the branch, so a game that ends while signed out is closed as well and a late
    // startGame answer cannot give it an id.
    const std::string gameId = TakeGameIdForReport();
    // 2. signed in
    if (IsClientLoggedIn()) {
        nlohmann::json args = {{"coin", takeCoin}, {"bossIds", bossIds}, {"addExpRatio", TotalExpRatio(utcNow)}};
        // Added members: the game the result is of, and its score and stage for the leaderboards.
        if (!gameId.empty()) args["gameId"] = gameId;
        AttachReplay(args, gameId);
        args["score"] = score;
        args["stage"] = stage;
        Execute("gameResultProc", args, [callback, args](const nlohmann::json* result, const BackendError* error) {
            // ApplyGameResult runs only when there is no error. If it cannot read the answer,
            // KeepReport gets a null error and announces a refusal.
            if (!error && ApplyGameResult(result)) return Answer(callback, RESULT_SUCCESS);
            KeepReport("gameResultProc", args, error);
            Answer(callback, RESULT_ERROR);
        });
        return;
    }
    // 3. offline: each cleared boss's reward, once
    if (UserInfo* user = UserInfo::Instance()) {
        user->NewItems.clear();
        for (const std::string& bossId : bossIds) {
            std::string projectileId;
            // If a boss appears twice in bossIds, the first pass adds its projectile to the
            // profile and the second finds it owned and moves on.
            if (!TryGetNewReward(bossId, projectileId)) continue;
            user->NewItems.push_back(projectileId);
            user->AddProjectileItemInfo(projectileId, false);
        }
    }
    Answer(callback, RESULT_LOCAL_PROC);
}

void NetworkManager::GameResultProc_Challenge(const std::string& challengeId, int takeCoin, int clearedStageLv,
                                              TimePoint utcNow, ResultCallback callback) {
    // 1. and 2. the boss of the last stage of the cleared set
    const std::string clearedBossId = ClearedChallengeBossId(challengeId, clearedStageLv);
    // As in the classic result, the id is used up whether or not the player is signed in.
    const std::string gameId = TakeGameIdForReport();
    // 3. signed in
    if (IsClientLoggedIn()) {
        nlohmann::json args = {{"challengeId", challengeId},
                               {"coin", takeCoin},
                               {"clearedStageLv", clearedStageLv},
                               {"clearedBossId", clearedBossId},
                               {"addExpRatio", TotalExpRatio(utcNow)}};
        if (!gameId.empty()) args["gameId"] = gameId;
        AttachReplay(args, gameId);
        Execute("gameResultProc_challenge", args,
                [callback, challengeId, clearedStageLv, args](const nlohmann::json* result, const BackendError* error) {
                    GameResultValues values;
                    // The whole answer is checked before anything changes; otherwise the challenge
                    // progress could rise for a result that the server did not confirm.
                    if (error || !ReadGameResult(result, values)) {
                        KeepReport("gameResultProc_challenge", args, error);
                        return Answer(callback, RESULT_ERROR);
                    }
                    RaiseChallengeProgress(challengeId, clearedStageLv);
                    // Reads the same answer a second time, so its return value needs no test: it
                    // has just passed the same check.
                    ApplyGameResult(result);
                    Answer(callback, RESULT_SUCCESS);
                });
        return;
    }
    // 4. offline
    if (UserInfo* user = UserInfo::Instance()) {
        user->NewItems.clear();
        RaiseChallengeProgress(challengeId, clearedStageLv);
        std::string projectileId;
        // The boss id is empty when the challenge or its set is missing from the tables; the
        // progress is raised all the same, only the reward is left out.
        if (!clearedBossId.empty() && TryGetNewReward(clearedBossId, projectileId)) {
            user->NewItems.push_back(projectileId);
            user->AddProjectileItemInfo(projectileId, false);
        }
    }
    Answer(callback, RESULT_LOCAL_PROC);
}

void NetworkManager::EquipProjectileItem(const std::string& itemId, ResultCallback callback) {
    // 1. the diagnostic line
    engine::Log::Info("EQUIP PROJ ItemId(" + itemId + ")");
    // 2. signed in
    if (IsClientLoggedIn()) {
        WriteUserData({{GLOBAL::DATA_KEY_USER_CUR_EQUIP_PROJECTILE_ID, itemId}},
                      [callback, itemId](const BackendError* error) {
                          UserInfo* user = UserInfo::Instance();
                          // Signed in, the profile changes only once the server has answered. A
                          // failed write falls back to PROJ_1, the item a sign-in gives every
                          // profile.
                          if (user) user->SetCurEquipedProjectileID(error ? "PROJ_1" : itemId);
                          Answer(callback, error ? RESULT_ERROR : RESULT_SUCCESS);
                      });
        return;
    }
    // 3. offline
    if (UserInfo* user = UserInfo::Instance()) user->SetCurEquipedProjectileID(itemId);
    Answer(callback, RESULT_LOCAL_PROC);
}

void NetworkManager::UnlockProjectileItem(const std::string& itemId, ItemResultCallback callback) {
    // The price counts only in the offline branch of UnlockItem. The server is sent the item id
    // alone and answers the balance that remains.
    UnlockItem("unlockProjectileItem_v2", GameSettingManager::ItemRandomUnlockPrice(), itemId, std::move(callback));
}

void NetworkManager::UnlockProjectileItem1000(const std::string& itemId, ItemResultCallback callback) {
    UnlockItem("unlockProjectileItem1000", GameSettingManager::ItemRandomUnlockPrice1000(), itemId,
               std::move(callback));
}

// Shared by both unlock functions. Server codes become the game's own results: NOT_ENOUGHT_COIN
// gives RESULT_NOT_ENOUGH_COIN and ALREADY_OWNED gives RESULT_OVERCAPACITY. The id in the answer
// is filled only on success, so callers must look at the result before using it.
void NetworkManager::UnlockItem(const char* functionName, int offlinePrice, const std::string& itemId,
                                ItemResultCallback callback) {
    auto answer = [callback](const char* result, const std::string& id) {
        if (callback) callback(result, id);
    };
    // 1. signed in
    if (IsClientLoggedIn()) {
        Execute(functionName, {{"itemId", itemId}}, [answer](const nlohmann::json* result, const BackendError* error) {
            std::string code;
            if (error || !ReadText(result, "result", code)) return answer(RESULT_ERROR, "");
            int coin = 0;
            std::string id;
            // The item id is the one the server names, not the one asked for. A SUCCESS without
            // its coin or itemId matches none of the codes below either and ends as RESULT_ERROR,
            // with the profile unchanged.
            if (code == "SUCCESS" && ReadInt(result, "coin", coin) && ReadText(result, "itemId", id)) {
                if (UserInfo* user = UserInfo::Instance()) {
                    user->SetCoin(coin);
                    user->AddProjectileItemInfo(id, false);
                }
                ShowCoinOnDisplay();
                return answer(RESULT_SUCCESS, id);
            }
            if (code == "NOT_ENOUGHT_COIN") return answer(RESULT_NOT_ENOUGH_COIN, "");
            if (code == "ALREADY_OWNED") return answer(RESULT_OVERCAPACITY, "");
            answer(RESULT_ERROR, "");
        });
        return;
    }
    // 2. offline: the caller has compared the balance with the price
    if (UserInfo* user = UserInfo::Instance()) {
        // Relies on the caller's check, as nothing is compared here: 700 coins at a price of 500
        // leave 200, and a smaller balance would go below zero.
        user->SetCoin(user->Coin() - offlinePrice);
        user->AddProjectileItemInfo(itemId, false);
    }
    ShowCoinOnDisplay();
    answer(RESULT_LOCAL_PROC, itemId);
}

void NetworkManager::SetTutorialFlag(ETutorialFlag tutorialFlag, ResultCallback callback) {
    UserInfo* user = UserInfo::Instance();
    if (!user) return;
    // 1. the local change, whether or not anyone is signed in
    user->SetTutorialFlag(user->TutorialFlag() | tutorialFlag);
    // 2. the diagnostic line
    engine::Log::Info("TutorialFlag(" + Names(user->TutorialFlag()) + ") AddFlag(" + Names(tutorialFlag) + ") >> " +
                      std::to_string(static_cast<int>(user->TutorialFlag())));
    // 3. signed in: the whole set is written
    if (IsClientLoggedIn()) {
        // The record holds all flags as one number, so the joined set is sent and not just the new
        // flag: with bit 1 set, adding bit 2 writes "3". Sending "2" would erase the first. A
        // failed write is answered as an error, but the local flag stays set.
        WriteUserData(
            {{GLOBAL::DATA_KEY_TUTORIAL_FLAG, std::to_string(static_cast<int>(user->TutorialFlag()))}},
            [callback](const BackendError* error) { Answer(callback, error ? RESULT_ERROR : RESULT_SUCCESS); });
        return;
    }
    // 4. not signed in
    Answer(callback, RESULT_LOCAL_PROC);
}

void NetworkManager::SetUserEventFlag(EUserEventFlag userEventFlag, ResultCallback callback) {
    UserInfo* user = UserInfo::Instance();
    if (!user) return;
    // Flags are only ever added here, so setting one twice is harmless.
    user->SetUserEventFlag(user->UserEventFlag() | userEventFlag);
    engine::Log::Info("SetUserEventFlag(" + Names(user->UserEventFlag()) + ") AddFlag(" + Names(userEventFlag) +
                      ") >> " + std::to_string(static_cast<int>(user->UserEventFlag())));
    if (IsClientLoggedIn()) {
        WriteUserData(
            {{GLOBAL::DATA_KEY_USER_EVENT_FLAG, std::to_string(static_cast<int>(user->UserEventFlag()))}},
            [callback](const BackendError* error) { Answer(callback, error ? RESULT_ERROR : RESULT_SUCCESS); });
        return;
    }
    Answer(callback, RESULT_LOCAL_PROC);
}

void NetworkManager::GetTime(TimeResultCallback callback) {
    if (IsClientLoggedIn()) {
        ServerTime([callback](const TimePoint* time, const BackendError* error) {
            if (!callback) return;
            // The callback gets a time in any case; on an error it is the device's own clock, and
            // only the result tells the caller that the server did not supply it.
            if (error || !time) return callback(RESULT_ERROR, DeviceUtcNow());
            callback(RESULT_SUCCESS, *time);
        });
        return;
    }
    if (callback) callback(RESULT_LOCAL_PROC, DeviceUtcNow());
}

void NetworkManager::GetTime(ResultCallback callback) {
    // Naming the callback type selects the overload above. The time is stored in recvedUtcTime
    // before the callback runs, so the callback can read it there; after an error or offline it is
    // the device's time.
    GetTime(TimeResultCallback([callback](const std::string& result, TimePoint utcTime) {
        if (NetworkManager* self = Instance()) self->recvedUtcTime = utcTime;
        Answer(callback, result.c_str());
    }));
}

void NetworkManager::TakeTimeReward(int takeCoin, TimePoint takeTime, ResultCallback callback) {
    const std::string timeText = DateTimeText::Format(takeTime, GLOBAL::TimeFormat);
    // 1. signed in
    if (IsClientLoggedIn()) {
        Execute("takeTimeReward", {{"time", timeText}, {"coin", takeCoin}},
                [callback, timeText](const nlohmann::json* result, const BackendError* error) {
                    int coin = 0;
                    // The stamp the server kept (its own clock) is the one the game keeps;
                    // a text the game cannot read makes a failed answer.
                    std::string stamp = timeText;
                    const nlohmann::json* given = Member(result, "time");
                    DateTimeText::TimePoint parsed;
                    // The stamp is optional: without one the text sent with the request is kept.
                    // One that is present must be a readable date, and this is settled before the
                    // coins are set, so a bad answer changes neither the balance nor the stamp.
                    const bool stampOk =
                        !given || (given->is_string() && DateTimeText::TryParse(given->get<std::string>(), parsed));
                    if (error || !ReadInt(result, "coin", coin) || !stampOk) {
                        // The reward is not queued like a game report; the notice only tells a
                        // passing failure from a refusal, and the old stamp stays in the profile.
                        Tell(WorthSendingAgain(error) ? "Message/14" : "Message/RewardRefused");
                        return Answer(callback, RESULT_ERROR);
                    }
                    if (given) stamp = given->get<std::string>();
                    if (UserInfo* user = UserInfo::Instance()) {
                        user->SetCoin(coin);
                        user->SetLastRewardedTime(stamp);
                    }
                    Answer(callback, RESULT_SUCCESS);
                });
        return;
    }
    // 2. offline: the stamp only
    if (UserInfo* user = UserInfo::Instance()) user->SetLastRewardedTime(timeText);
    Answer(callback, RESULT_LOCAL_PROC);
}

}  // namespace quorvane
