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
#include "game/screens/UIManager_Game.h"
#include "game/screens/UserGoldUI.h"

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
    return named == bits ? out : std::to_string(bits);
}

std::string Names(ETutorialFlag f) {
    return FlagNames(f, {{ETutorialFlag::IngameTutorial_1, "IngameTutorial_1"},
                         {ETutorialFlag::IngameTutorial_2, "IngameTutorial_2"},
                         {ETutorialFlag::IngameTutorial_3, "IngameTutorial_3"},
                         {ETutorialFlag::IngameTutorial_4, "IngameTutorial_4"}});
}
std::string Names(EUserEventFlag f) { return FlagNames(f, {{EUserEventFlag::ReviewReward, "ReviewReward"}}); }

void Answer(const NetworkManager::ResultCallback& callback, const char* result) {
    if (callback) callback(result);
}

// An integer member of a function result, or false when it is missing or not an integer.
bool TryGetInt(const nlohmann::json& result, const char* key, int& out) {
    auto it = result.find(key);
    if (it == result.end() || !it->is_number_integer()) return false;
    out = it->get<int>();
    return true;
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
    if (user->projectileItemInfos().count(info->projectileID) != 0) return false;
    projectileId = info->projectileID;
    return true;
}

// The boss of the last stage of the set that a cleared challenge stage level belongs to; empty when missing.
std::string ClearedChallengeBossId(const std::string& challengeId, int clearedStageLv) {
    DataManager* data = DataManager::Instance();
    if (!data) return "";
    const ChallengeDefinition* challenge = data->challengeDatas().Find(challengeId);
    const int setIdx = (clearedStageLv - 1) / GLOBAL::ChallengeNomberOfStagesPerSet;
    const ChallengeStageSetData* set = nullptr;
    if (!challenge || !challenge->TryStageSetData(setIdx, set) || !set || set->stageDatas.empty()) return "";
    return set->stageDatas.back().bossTemplateKey;
}

void RaiseChallengeProgress(const std::string& challengeId, int clearedStageLv) {
    UserInfo* user = UserInfo::Instance();
    if (!user) return;
    if (user->challengeInfos().count(challengeId) == 0 || user->GetClearedStageLevel(challengeId) < clearedStageLv)
        user->SetChallengeInfo(challengeId, clearedStageLv);
}

// The coin display shows the balance (after an unlock).
void ShowCoinOnDisplay() {
    UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
    UserGoldUI* gold = ui ? ui->UserGoldUI() : nullptr;
    UserInfo* user = UserInfo::Instance();
    if (!gold || !user) return;
    gold->SetData(user->Coin());
    gold->UpdateUI(false);
}

float TotalExpRatio(NetworkManager::TimePoint utcNow) {
    UserInfo* user = UserInfo::Instance();
    return user ? user->GetTotalIncExpRatio(utcNow) : 0.f;
}
}  // namespace

// --- the backend --------------------------------------------------------------------

void NetworkManager::SetBackendClient(std::unique_ptr<IBackendClient> client) {
    s_backend = std::move(client);
    s_game = {s_game.serial + 1, EGameMode::Classic, "", true};  // no game of the new backend is in progress
}

IBackendClient* NetworkManager::BackendClient() { return s_backend.get(); }

bool NetworkManager::IsClientLoggedIn() { return s_backend && s_backend->IsClientLoggedIn(); }

// --- sign-in ----------------------------------------------------------------------

namespace {
const nlohmann::json* Member(const nlohmann::json* obj, const char* key) {
    if (!obj || !obj->is_object()) return nullptr;
    auto it = obj->find(key);
    return it == obj->end() ? nullptr : &*it;
}

// A user-data value (the backend keeps {"Value": "..."} records), or none.
std::optional<std::string> UserDataValue(const nlohmann::json* records, const char* key) {
    const nlohmann::json* record = Member(records, key);
    const nlohmann::json* value = Member(record, "Value");
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// A decimal integer; 0 when the text does not read.
int ParseIntOrZero(const std::string& text) {
    try {
        size_t used = 0;
        const int v = std::stoi(text, &used);
        return used == text.size() ? v : 0;
    } catch (...) {
        return 0;
    }
}

void LogLoginError(const BackendError* error) {
    if (error) engine::Log::Error(error->report.empty() ? error->errorMessage : error->report);
}

// A sign-in that failed: not linked, the error logged, RESULT_ERROR answered.
// False when there is a result to go on with.
bool AnsweredLoginFailure(const BackendLoginResult* result, const BackendError* error,
                          const NetworkManager::ResultCallback& callback) {
    if (!error && result) return false;
    if (UserInfo* user = UserInfo::Instance()) user->IsLinkedSocial = false;
    LogLoginError(error);
    Answer(callback, NetworkManager::RESULT_ERROR);
    return true;
}

// The display name the sign-in's player profile carries ("" without one);
// none when the answer holds no player profile at all.
std::optional<std::string> ProfileDisplayName(const BackendLoginResult& result) {
    const nlohmann::json* payload = result.InfoResultPayload ? &*result.InfoResultPayload : nullptr;
    const nlohmann::json* profile = Member(payload, "PlayerProfile");
    if (!profile || !profile->is_object()) return std::nullopt;
    const nlohmann::json* name = Member(profile, "DisplayName");
    return name && name->is_string() ? name->get<std::string>() : "";
}
}  // namespace

void NetworkManager::FinishLogin(const BackendLoginResult& result, bool isLinkedSocial, const ResultCallback& callback) {
    if (UserInfo* user = UserInfo::Instance()) user->IsLinkedSocial = isLinkedSocial;
    SucceedLoginResultProcess(result);
    Answer(callback, RESULT_SUCCESS);
}

PlayerInfoRequestParams NetworkManager::CreateLoginPlayerInfoRequestParams() {
    PlayerInfoRequestParams p;
    p.GetPlayerProfile = true;
    p.GetTitleData = true;
    p.TitleDataKeys = {GLOBAL::DATA_KEY_MIN_APP_VERSION};
    p.GetUserData = true;
    p.GetUserInventory = true;
    p.GetUserReadOnlyData = true;
    p.GetUserVirtualCurrency = true;
    return p;
}

void NetworkManager::UpdateDisplayName(const std::string& displayName) {
    s_backend->UpdateUserTitleDisplayName(displayName, [](const std::string* name, const BackendError* error) {
        if (error || !name) return LogLoginError(error);
        if (UserInfo* user = UserInfo::Instance()) user->DisplayID = *name;
    });
}

void NetworkManager::SucceedLoginResultProcess(const BackendLoginResult& result) {
    UserInfo* user = UserInfo::Instance();
    NetworkManager* self = Instance();
    if (!user) return;
    const nlohmann::json* payload = result.InfoResultPayload ? &*result.InfoResultPayload : nullptr;
    // 1.
    if (const nlohmann::json* v = Member(Member(payload, "TitleData"), GLOBAL::DATA_KEY_MIN_APP_VERSION);
        v && v->is_string() && self)
        self->minServerAppVersion = v->get<std::string>();
    // 2.
    user->PlayfabID = result.PlayFabId;
    // 3.
    const nlohmann::json* profile = Member(payload, "PlayerProfile");
    if (profile && profile->is_object()) {
        const nlohmann::json* name = Member(profile, "DisplayName");
        user->DisplayID = name && name->is_string() ? name->get<std::string>() : "";
        engine::Log::Info("LOGIN SUCCESS PROC 2 - PlayfabID(" + user->PlayfabID + ") DisplayID(" + user->DisplayID + ")");
    } else {
        engine::Log::Info("LOGIN SUCCESS PROC 2 - PlayfabID(" + user->PlayfabID + "), PlayerProfile is null reference.");
    }
    // 4.
    if (const nlohmann::json* co = Member(Member(payload, "UserVirtualCurrency"), GLOBAL::DATA_KEY_COIN);
        co && co->is_number_integer())
        user->SetCoin(co->get<int>());
    // 5. and 6. the projectile items
    user->ClearProjectileItemInfos();
    user->AddProjectileItemInfo("PROJ_1", false);
    if (const nlohmann::json* inventory = Member(payload, "UserInventory"); inventory && inventory->is_array()) {
        for (const auto& item : *inventory) {
            const nlohmann::json* id = Member(&item, "ItemId");
            if (!id || !id->is_string()) continue;
            const std::string itemId = id->get<std::string>();
            if (itemId.substr(0, itemId.find('_')) == "PROJ") user->AddProjectileItemInfo(itemId, false);
        }
    }
    const nlohmann::json* readOnly = Member(payload, "UserReadOnlyData");
    const nlohmann::json* userData = Member(payload, "UserData");
    // 7. and 8.
    const auto level = UserDataValue(readOnly, GLOBAL::DATA_KEY_USER_LEVEL);
    user->SetCurLevel(level ? ParseIntOrZero(*level) : 1);
    const auto exp = UserDataValue(readOnly, GLOBAL::DATA_KEY_USER_EXP);
    user->SetCurExp(exp ? ParseIntOrZero(*exp) : 1);
    // 9.
    user->SetLastRewardedTime(UserDataValue(readOnly, GLOBAL::DATA_KEY_LAST_REWARDED_TIME).value_or(""));
    // 10.
    std::vector<ExpBoosterInfo> boosters;
    if (const auto text = UserDataValue(readOnly, GLOBAL::DATA_KEY_EXP_BOOSTER_INFOS); text && !text->empty()) {
        const nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
        if (list.is_array())
            for (const auto& b : list) {
                if (!b.is_object()) continue;
                ExpBoosterInfo info;
                info.utcStartDate = b.value("utcStartDate", "");
                info.utcEndDate = b.value("utcEndDate", "");
                info.incExpRatio = b.value("incExpRatio", 0.f);
                boosters.push_back(info);
            }
    }
    user->SetExpBoosterInfos(boosters);
    // 11.
    user->ClearChallengeInfos();
    if (const auto text = UserDataValue(readOnly, GLOBAL::DATA_KEY_USER_CH_INFOS); text && !text->empty()) {
        const nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
        if (list.is_array())
            for (const auto& c : list) {
                const nlohmann::json* id = Member(&c, "id");
                const nlohmann::json* lv = Member(&c, "clearedLv");
                if (id && id->is_string() && lv && lv->is_number_integer())
                    user->SetChallengeInfo(id->get<std::string>(), lv->get<int>());
            }
    }
    // 12. to 14.
    user->SetCurEquipedProjectileID(
        UserDataValue(userData, GLOBAL::DATA_KEY_USER_CUR_EQUIP_PROJECTILE_ID).value_or("PROJ_1"));
    const auto tutorial = UserDataValue(userData, GLOBAL::DATA_KEY_TUTORIAL_FLAG);
    user->SetTutorialFlag(static_cast<ETutorialFlag>(tutorial && !tutorial->empty() ? ParseIntOrZero(*tutorial) : 0));
    const auto events = UserDataValue(userData, GLOBAL::DATA_KEY_USER_EVENT_FLAG);
    user->SetUserEventFlag(static_cast<EUserEventFlag>(events && !events->empty() ? ParseIntOrZero(*events) : 0));
}

void NetworkManager::LoginWithGuest(ResultCallback callback) {
    if (!s_backend) return Answer(callback, RESULT_ERROR);
    const engine::Platform* platform = engine::Platform::Current();
    s_backend->LoginWithAndroidDeviceID(
        GLOBAL::GetDeviceId(), platform ? platform->OperatingSystem() : "", platform ? platform->DeviceModel() : "",
        CreateLoginPlayerInfoRequestParams(),
        [callback](const BackendLoginResult* result, const BackendError* error) {
            if (AnsweredLoginFailure(result, error, callback)) return;
            if (const auto current = ProfileDisplayName(*result);
                current && (result->NewlyCreated || current->empty() || *current != "Guest"))
                UpdateDisplayName("Guest-" + result->PlayFabId.substr(0, 6));
            FinishLogin(*result, false, callback);
        });
}

void NetworkManager::LoginWithCustomID(const std::string& customID, ResultCallback callback) {
    if (!s_backend) return Answer(callback, RESULT_ERROR);
    s_backend->LoginWithCustomID(
        customID, CreateLoginPlayerInfoRequestParams(),
        [callback](const BackendLoginResult* result, const BackendError* error) {
            if (AnsweredLoginFailure(result, error, callback)) return;
            const std::string current = ProfileDisplayName(*result).value_or("");
            if (result->NewlyCreated || current.empty() || current != "CGuest")
                UpdateDisplayName("Guest-" + result->PlayFabId.substr(0, 6));
            FinishLogin(*result, false, callback);
        });
}

void NetworkManager::LoginWithGoogle(const std::string& serverAuthCode, const std::string& displayName,
                                     ResultCallback callback) {
    if (!s_backend) return Answer(callback, RESULT_ERROR);
    s_backend->LoginWithGoogleAccount(
        serverAuthCode, CreateLoginPlayerInfoRequestParams(),
        [callback, displayName](const BackendLoginResult* result, const BackendError* error) {
            if (AnsweredLoginFailure(result, error, callback)) return;
            const std::string current = ProfileDisplayName(*result).value_or("");
            if (!displayName.empty() && (result->NewlyCreated || current.empty() || current != displayName))
                UpdateDisplayName(displayName);
            FinishLogin(*result, true, callback);
        });
}

void NetworkManager::LinkWithGoogle(const std::string& serverAuthCode, ResultCallback callback) {
    if (!s_backend) return Answer(callback, RESULT_ERROR);
    s_backend->LinkGoogleAccount(serverAuthCode, false, [callback](const BackendError* error) {
        if (UserInfo* user = UserInfo::Instance()) user->IsLinkedSocial = error == nullptr;
        if (error) LogLoginError(error);
        Answer(callback, error ? RESULT_ERROR : RESULT_SUCCESS);
    });
}

// --- cloud functions ----------------------------------------------------------------

namespace {
int DeviceSeed() {
    std::random_device device;
    return static_cast<int>(device() & 0x7fffffff);
}
}  // namespace

void NetworkManager::StartGame(EGameMode mode, const std::string& challengeId, int setIdx, StartGameCallback callback) {
    s_game = {s_game.serial + 1, mode, "", false};
    const int serial = s_game.serial;
    if (!IsClientLoggedIn()) {
        if (callback) callback(RESULT_LOCAL_PROC, "", DeviceSeed());
        return;
    }
    nlohmann::json args = {{"mode", static_cast<int>(mode)}};
    if (mode == EGameMode::Challenge) {
        args["challengeId"] = challengeId;
        args["set"] = setIdx;
    }
    s_backend->ExecuteCloudScript("startGame", args, [serial, callback](const nlohmann::json* result, const BackendError* error) {
        const nlohmann::json* id = Member(result, "gameId");
        const nlohmann::json* seed = Member(result, "seed");
        const bool ok = !error && id && id->is_string() && !id->get_ref<const std::string&>().empty() && seed &&
                        seed->is_number_integer() && seed->get<int64_t>() >= 0 && seed->get<int64_t>() <= INT32_MAX;
        if (!ok) {
            if (error) engine::Log::Error("startGame: " + error->errorMessage);
            if (callback) callback(RESULT_ERROR, "", DeviceSeed());
            return;
        }
        // A later game has begun meanwhile: this id is no longer the game in progress.
        if (serial == s_game.serial && !s_game.reported) s_game.id = id->get<std::string>();
        if (callback) callback(RESULT_SUCCESS, id->get<std::string>(), seed->get<int>());
    });
}

std::string NetworkManager::TakeGameIdForReport() {
    if (s_game.reported) return "";
    s_game.reported = true;
    std::string id = std::move(s_game.id);
    s_game.id.clear();
    return id;
}

void NetworkManager::AddGold(int takeGold, ResultCallback callback) {
    UserInfo* user = UserInfo::Instance();
    // 1. signed in: the server adds the coins and answers the balance
    if (IsClientLoggedIn()) {
        nlohmann::json args = {{"coin", takeGold}};
        if (!s_game.reported && s_game.mode == EGameMode::Challenge)
            if (const std::string gameId = TakeGameIdForReport(); !gameId.empty()) args["gameId"] = gameId;
        s_backend->ExecuteCloudScript(
            "AddCoin", args, [callback](const nlohmann::json* result, const BackendError* error) {
                int coin = 0;
                if (error) {
                    engine::Log::Error(error->errorMessage);
                    Answer(callback, RESULT_ERROR);
                } else if (IsUsable(result) && TryGetInt(*result, "coin", coin)) {
                    if (UserInfo* u = UserInfo::Instance()) u->SetCoin(coin);
                    Answer(callback, RESULT_SUCCESS);
                } else {
                    Answer(callback, RESULT_ERROR);
                }
            });
        return;
    }
    // 2. offline
    if (user) user->SetCoin(user->Coin() + takeGold);
    Answer(callback, RESULT_LOCAL_PROC);
}

void NetworkManager::ReportLeaderboards(int score, int stage) {
    GPGSManager* gpgs = GPGSManager::Instance();
    if (!gpgs) return;
    gpgs->ReportHighScore(score, [score](bool success) {
        engine::Log::Info("GPGSManager Report Hight Score (" + std::string(success ? "True" : "False") + ", " +
                          std::to_string(score) + ")");
    });
    gpgs->ReportTopStage(stage, [stage](bool success) {
        engine::Log::Info("GPGSManager Report Top Stage (" + std::string(success ? "True" : "False") + ", " +
                          std::to_string(stage) + ")");
    });
}

void NetworkManager::ApplyGameResult(const nlohmann::json& result) {
    UserInfo* user = UserInfo::Instance();
    if (!user) return;
    int value = 0;
    if (TryGetInt(result, "level", value)) user->SetCurLevel(value);
    if (TryGetInt(result, "curExp", value)) user->SetCurExp(value);
    if (TryGetInt(result, "coin", value)) user->SetCoin(value);
    user->NewItems.clear();
    auto items = result.find("newItems");
    if (items == result.end() || !items->is_array()) return;
    for (const auto& id : *items) {
        if (!id.is_string()) continue;
        user->NewItems.push_back(id.get<std::string>());
        user->AddProjectileItemInfo(id.get<std::string>(), false);
    }
}

void NetworkManager::GameResultProc_Classic(int takeCoin, int score, int stage, const std::vector<std::string>& bossIds,
                                            TimePoint utcNow, ResultCallback callback) {
    // 1. the leaderboards, signed in or not
    ReportLeaderboards(score, stage);
    // 2. signed in
    if (IsClientLoggedIn()) {
        nlohmann::json args = {{"coin", takeCoin}, {"bossIds", bossIds}, {"addExpRatio", TotalExpRatio(utcNow)}};
        // Added members: the game the result is of, and its score and stage for the leaderboards.
        if (const std::string gameId = TakeGameIdForReport(); !gameId.empty()) args["gameId"] = gameId;
        args["score"] = score;
        args["stage"] = stage;
        s_backend->ExecuteCloudScript("gameResultProc", args,
                                      [callback](const nlohmann::json* result, const BackendError* error) {
                                          if (error || !IsUsable(result)) return Answer(callback, RESULT_ERROR);
                                          ApplyGameResult(*result);
                                          Answer(callback, RESULT_SUCCESS);
                                      });
        return;
    }
    // 3. offline: each cleared boss's reward, once
    TakeGameIdForReport();
    if (UserInfo* user = UserInfo::Instance()) {
        user->NewItems.clear();
        for (const std::string& bossId : bossIds) {
            std::string projectileId;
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
    // 3. signed in
    if (IsClientLoggedIn()) {
        nlohmann::json args = {{"challengeId", challengeId},
                               {"coin", takeCoin},
                               {"clearedStageLv", clearedStageLv},
                               {"clearedBossId", clearedBossId},
                               {"addExpRatio", TotalExpRatio(utcNow)}};
        if (const std::string gameId = TakeGameIdForReport(); !gameId.empty()) args["gameId"] = gameId;
        s_backend->ExecuteCloudScript(
            "gameResultProc_challenge", args,
            [callback, challengeId, clearedStageLv](const nlohmann::json* result, const BackendError* error) {
                if (error || !IsUsable(result)) return Answer(callback, RESULT_ERROR);
                RaiseChallengeProgress(challengeId, clearedStageLv);
                ApplyGameResult(*result);
                Answer(callback, RESULT_SUCCESS);
            });
        return;
    }
    // 4. offline
    TakeGameIdForReport();
    if (UserInfo* user = UserInfo::Instance()) {
        user->NewItems.clear();
        RaiseChallengeProgress(challengeId, clearedStageLv);
        std::string projectileId;
        if (!clearedBossId.empty() && TryGetNewReward(clearedBossId, projectileId)) {
            user->NewItems.push_back(projectileId);
            user->AddProjectileItemInfo(projectileId, false);
        }
    }
    Answer(callback, RESULT_LOCAL_PROC);
}

void NetworkManager::EquipProjectileItem(const std::string& itemId, ResultCallback callback) {
    // 1.
    engine::Log::Info("EQUIP PROJ ItemId(" + itemId + ")");
    // 2. signed in
    if (IsClientLoggedIn()) {
        s_backend->UpdateUserData({{GLOBAL::DATA_KEY_USER_CUR_EQUIP_PROJECTILE_ID, itemId}},
                                  [callback, itemId](const BackendError* error) {
                                      UserInfo* user = UserInfo::Instance();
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
    UnlockItem("unlockProjectileItem_v2", GameSettingManager::ItemRandomUnlockPrice(), itemId, std::move(callback));
}

void NetworkManager::UnlockProjectileItem1000(const std::string& itemId, ItemResultCallback callback) {
    UnlockItem("unlockProjectileItem1000", GameSettingManager::ItemRandomUnlockPrice1000(), itemId,
               std::move(callback));
}

void NetworkManager::UnlockItem(const char* functionName, int offlinePrice, const std::string& itemId,
                                ItemResultCallback callback) {
    auto answer = [callback](const char* result, const std::string& id) {
        if (callback) callback(result, id);
    };
    // 1. signed in
    if (IsClientLoggedIn()) {
        s_backend->ExecuteCloudScript(
            functionName, {{"itemId", itemId}}, [answer](const nlohmann::json* result, const BackendError* error) {
                if (error || !IsUsable(result)) return answer(RESULT_ERROR, "");
                const auto it = result->find("result");
                const std::string code = it != result->end() && it->is_string() ? it->get<std::string>() : "";
                int coin = 0;
                const auto idIt = result->find("itemId");
                if (code == "SUCCESS" && TryGetInt(*result, "coin", coin) && idIt != result->end() &&
                    idIt->is_string()) {
                    const std::string id = idIt->get<std::string>();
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
    // 2.
    engine::Log::Info("TutorialFlag(" + Names(user->TutorialFlag()) + ") AddFlag(" + Names(tutorialFlag) + ") >> " +
                      std::to_string(static_cast<int>(user->TutorialFlag())));
    // 3. signed in: the whole set is written
    if (IsClientLoggedIn()) {
        s_backend->UpdateUserData(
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
    user->SetUserEventFlag(user->UserEventFlag() | userEventFlag);
    engine::Log::Info("SetUserEventFlag(" + Names(user->UserEventFlag()) + ") AddFlag(" + Names(userEventFlag) +
                      ") >> " + std::to_string(static_cast<int>(user->UserEventFlag())));
    if (IsClientLoggedIn()) {
        s_backend->UpdateUserData(
            {{GLOBAL::DATA_KEY_USER_EVENT_FLAG, std::to_string(static_cast<int>(user->UserEventFlag()))}},
            [callback](const BackendError* error) { Answer(callback, error ? RESULT_ERROR : RESULT_SUCCESS); });
        return;
    }
    Answer(callback, RESULT_LOCAL_PROC);
}

void NetworkManager::GetTime(TimeResultCallback callback) {
    if (IsClientLoggedIn()) {
        s_backend->GetTime([callback](const TimePoint* time, const BackendError* error) {
            if (!callback) return;
            if (error || !time) return callback(RESULT_ERROR, DeviceUtcNow());
            callback(RESULT_SUCCESS, *time);
        });
        return;
    }
    if (callback) callback(RESULT_LOCAL_PROC, DeviceUtcNow());
}

void NetworkManager::GetTime(ResultCallback callback) {
    GetTime(TimeResultCallback([callback](const std::string& result, TimePoint utcTime) {
        if (NetworkManager* self = Instance()) self->recvedUtcTime = utcTime;
        Answer(callback, result.c_str());
    }));
}

void NetworkManager::TakeTimeReward(int takeCoin, TimePoint takeTime, ResultCallback callback) {
    const std::string timeText = DateTimeText::Format(takeTime, GLOBAL::TimeFormat);
    // 1. signed in
    if (IsClientLoggedIn()) {
        s_backend->ExecuteCloudScript(
            "takeTimeReward", {{"time", timeText}, {"coin", takeCoin}},
            [callback, timeText](const nlohmann::json* result, const BackendError* error) {
                int coin = 0;
                if (error || !IsUsable(result) || !TryGetInt(*result, "coin", coin))
                    return Answer(callback, RESULT_ERROR);
                if (UserInfo* user = UserInfo::Instance()) {
                    user->SetCoin(coin);
                    user->SetLastRewardedTime(timeText);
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
