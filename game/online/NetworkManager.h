// The backend client of the game: every change of coins, level, experience,
// owned items, the equipped item and the flags goes through here. Each
// operation first asks whether a player is signed in to the backend. When
// nobody is (no backend configured, or the sign-in failed), it changes the
// local profile itself and answers "RESULT_LOCAL_PROC" before it returns;
// otherwise it calls the backend (IBackendClient) and answers from the frame
// loop once the backend has replied.
//
//   NetworkManager::AddGold(100, [](const std::string& result) { ... });
//
// Callbacks may be empty: then nothing is called.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/BaseSingleton.h"
#include "game/core/GameTypes.h"
#include "game/online/BackendClient.h"

namespace quorvane {

// The game in progress, as NetworkManager::StartGame opened it; an answer to
// an older StartGame than the latest is not taken.
struct OnlineGameInProgress {
    int serial = 0;
    EGameMode mode = EGameMode::Classic;
    std::string id;
    bool reported = true;
};

class NetworkManager : public BaseSingleton<NetworkManager> {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static constexpr const char* RESULT_SUCCESS = "RESULT_SUCCESS";
    static constexpr const char* RESULT_ERROR = "RESULT_ERROR";
    static constexpr const char* RESULT_LOCAL_PROC = "RESULT_LOCAL_PROC";
    static constexpr const char* RESULT_NOT_ENOUGH_COIN = "RESULT_NOT_ENOUGH_COIN";
    static constexpr const char* RESULT_OVERCAPACITY = "RESULT_OVERCAPACITY";

    using ResultCallback = std::function<void(const std::string& result)>;
    using ItemResultCallback = std::function<void(const std::string& result, const std::string& itemId)>;
    using TimeResultCallback = std::function<void(const std::string& result, TimePoint utcTime)>;
    using StartGameCallback = std::function<void(const std::string& result, const std::string& gameId, int seed)>;

    // The lowest app version the backend accepts (set at sign-in; empty until then).
    std::string minServerAppVersion;
    // The last time fetched by GetTime(ResultCallback).
    TimePoint recvedUtcTime{};

    // The backend the operations use; none (the default) means nobody can sign in.
    static void SetBackendClient(std::unique_ptr<IBackendClient> client);
    static IBackendClient* BackendClient();

    // Whether the backend reports a signed-in player (false with no backend or no manager).
    static bool IsClientLoggedIn();
    // Kept for older callers: the same as IsClientLoggedIn.
    static bool IsLoggedIn() { return IsClientLoggedIn(); }

    // --- sign-in (each answers "RESULT_SUCCESS" or "RESULT_ERROR"; with no backend
    //     configured "RESULT_ERROR" at once) ---
    static void LoginWithGuest(ResultCallback callback);
    static void LoginWithCustomID(const std::string& customID, ResultCallback callback);
    static void LoginWithGoogle(const std::string& serverAuthCode, const std::string& displayName,
                                ResultCallback callback);
    static void LinkWithGoogle(const std::string& serverAuthCode, ResultCallback callback);
    // The combined player information asked for with every sign-in.
    static PlayerInfoRequestParams CreateLoginPlayerInfoRequestParams();
    const std::string& MinServerAppVersion() const { return minServerAppVersion; }

    // --- cloud functions and user-data writes ---
    // A game begins: signed in, the server opens it ("startGame") and answers
    // its game id and seed; the game's result (or, for a challenge game that
    // ends inside a set, its coins) names that id. Offline, or when the server
    // does not answer, the id is empty and the seed is the device's own.
    // `setIdx` is the challenge set the game begins at (0 for classic).
    static void StartGame(EGameMode mode, const std::string& challengeId, int setIdx, StartGameCallback callback);
    // The id the server gave the game in progress ("" offline, before its
    // answer, or once the game's report has been sent).
    static const std::string& CurGameId() { return s_game.id; }
    // Coins grow by takeGold (offline) or take the server's balance. Called
    // while a challenge game is in progress, it is that game's report (the
    // coins of a set left unfinished) and names the game.
    static void AddGold(int takeGold, ResultCallback callback);
    // Reports the score and stage to the leaderboards, then the result. Offline: the
    // reward projectile of each cleared boss not owned yet is added and listed once
    // in UserInfo::NewItems; coins and experience were added during play.
    static void GameResultProc_Classic(int takeCoin, int score, int stage, const std::vector<std::string>& bossIds,
                                       TimePoint utcNow, ResultCallback callback);
    static void GameResultProc_Challenge(const std::string& challengeId, int takeCoin, int clearedStageLv,
                                         TimePoint utcNow, ResultCallback callback);
    static void EquipProjectileItem(const std::string& itemId, ResultCallback callback);
    // Offline: the price (ItemRandomUnlockPrice, or 1000) is taken and the item owned.
    static void UnlockProjectileItem(const std::string& itemId, ItemResultCallback callback);
    static void UnlockProjectileItem1000(const std::string& itemId, ItemResultCallback callback);
    // The profile's bit set becomes its old value OR the flag, at once.
    static void SetTutorialFlag(ETutorialFlag tutorialFlag, ResultCallback callback);
    static void SetUserEventFlag(EUserEventFlag userEventFlag, ResultCallback callback);
    // The server's time (the device's UTC time offline or on error).
    static void GetTime(TimeResultCallback callback);
    // The same, left in recvedUtcTime.
    static void GetTime(ResultCallback callback);
    // Offline: LastRewardedTime becomes takeTime as "MM/dd/yyyy HH:mm:ss"; coins stay.
    static void TakeTimeReward(int takeCoin, TimePoint takeTime, ResultCallback callback);

    // The device's current UTC time.
    static TimePoint DeviceUtcNow() { return std::chrono::system_clock::now(); }

private:
    // Loads the profile from a sign-in's combined information.
    static void SucceedLoginResultProcess(const BackendLoginResult& result);
    static void UpdateDisplayName(const std::string& displayName);
    // A sign-in that answered: the link state, the profile loaded, RESULT_SUCCESS.
    static void FinishLogin(const BackendLoginResult& result, bool isLinkedSocial, const ResultCallback& callback);
    static void UnlockItem(const char* functionName, int offlinePrice, const std::string& itemId,
                           ItemResultCallback callback);
    static void ApplyGameResult(const nlohmann::json& result);
    static void ReportLeaderboards(int score, int stage);

    // The id of the game in progress for its report ("" when none), after which the game counts as reported.
    static std::string TakeGameIdForReport();

    static inline std::unique_ptr<IBackendClient> s_backend;
    static inline OnlineGameInProgress s_game;
};

}  // namespace quorvane
