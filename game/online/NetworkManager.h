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
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/core/BaseSingleton.h"
#include "game/core/GameTypes.h"
#include "game/online/BackendClient.h"
#include "game/online/GameReplays.h"
#include "game/profile/ExpBoosterInfo.h"

namespace quorvane {

// The game in progress, as NetworkManager::StartGame opened it; an answer to
// an older StartGame than the latest is not taken.
struct OnlineGameInProgress {
    int serial = 0;
    EGameMode mode = EGameMode::Classic;
    std::string id;
    bool reported = true;
};

// How the last sign-in went, so that an expired session can be renewed the same way.
enum class OnlineSignInKind { None, Guest, CustomID, Google };
struct OnlineLastSignIn {
    OnlineSignInKind kind = OnlineSignInKind::None;
    std::string customId;
};

// What a sign-in's combined information holds, every member read with its
// type checked before any of it reaches the profile.
struct OnlineLoginValues {
    std::optional<std::string> minAppVersion;
    std::optional<std::string> reviewUrl;    // title data "review_url", an http(s) address
    std::optional<std::string> displayName;  // none: the answer has no player profile
    std::optional<int> coin;
    std::vector<std::string> items;
    std::optional<std::string> level, exp, lastRewardedTime, boostersText, challengesText;
    std::optional<std::string> equipped, tutorialFlag, userEventFlag;
    std::vector<ExpBoosterInfo> boosters;
    std::vector<std::pair<std::string, int>> challenges;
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
    std::string titleReviewUrl;
    // The last time fetched by GetTime(ResultCallback).
    TimePoint recvedUtcTime{};

    // The backend the operations use; none (the default) means nobody can sign in.
    static void SetBackendClient(std::unique_ptr<IBackendClient> client);
    static IBackendClient* BackendClient();
    // The game's replays (the replay system registers itself; none: no replay is
    // watched and reports carry none). Not owned.
    static void SetReplays(const IGameReplays* replays) { s_replays = replays; }
    static const IGameReplays* Replays() { return s_replays; }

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
    // Where the title's review button leads, from the server's title data ("" none).
    const std::string& TitleReviewUrl() const { return titleReviewUrl; }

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

    // What the player is to be told, as localization keys, oldest first ("" when
    // nothing): a game's report kept to be sent later ("Message/ResultKept"), reports
    // kept earlier now confirmed ("Message/KeptResultsConfirmed"), a report the server refused
    // ("Message/ResultRefused"), a reward it refused ("Message/RewardRefused"), no answer ("Message/14").
    // The screens show them when nothing else is on the message box.
    static std::string TakeNotice();
    // Adds a notice (a localization key); the same key twice in a row is told once.
    // The game-services sign-in tells a refused account ("Message/AccountRefused").
    static void Tell(const char* termKey);
    // Sends the reports the profile keeps (an earlier session could not
    // deliver them), one after the other; done at each sign-in.
    static void SendPendingReports();

private:
    using SignInKind = OnlineSignInKind;
    using LoginValues = OnlineLoginValues;
    // Reads a sign-in's combined information; false with `fault` naming the
    // member of the wrong type.
    static bool ReadLoginPayload(const BackendLoginResult& result, LoginValues& values, std::string& fault);
    // A sign-in's answer taken whole, or the failed sign-in answered.
    static bool TakeLoginAnswer(const BackendLoginResult* result, const BackendError* error, LoginValues& values,
                                const ResultCallback& callback);
    // Loads the profile from a sign-in's combined information.
    static void SucceedLoginResultProcess(const BackendLoginResult& result, const LoginValues& values);
    static void UpdateDisplayName(const std::string& displayName);
    // A sign-in that answered: the link state, the profile loaded, RESULT_SUCCESS, the kept reports sent.
    static void FinishLogin(const BackendLoginResult& result, const LoginValues& values, SignInKind kind,
                            const std::string& customId, bool isLinkedSocial, const ResultCallback& callback);
    // The backend's calls, each signed in again once (the way the last
    // sign-in went) and made again when the server no longer knows the session.
    static void Execute(const std::string& function, const nlohmann::json& args,
                        IBackendClient::CloudScriptCallback done);
    static void WriteUserData(const std::map<std::string, std::string>& data, IBackendClient::SimpleCallback done);
    static void ServerTime(IBackendClient::TimeCallback done);
    static void SignInAgain(std::function<void(bool signedIn)> done);
    static void UnlockItem(const char* functionName, int offlinePrice, const std::string& itemId,
                           ItemResultCallback callback);
    // Applies a game result whose members are all of their types; false (nothing changed) otherwise.
    static bool ApplyGameResult(const nlohmann::json* result);
    static void ReportLeaderboards(int score, int stage);
    // A game's report the server did not take: kept in the profile when it may
    // take it later, and the player told either way.
    static void KeepReport(const std::string& function, const nlohmann::json& args, const BackendError* error);
    static void SendNextPendingReport();

    // The id of the game in progress for its report ("" when none), after which the game counts as reported.
    static std::string TakeGameIdForReport();

    static inline std::unique_ptr<IBackendClient> s_backend;
    static inline const IGameReplays* s_replays = nullptr;
    static inline OnlineGameInProgress s_game;
    static inline OnlineLastSignIn s_lastSignIn;
    static inline bool s_signingInAgain = false;
    static inline std::vector<std::function<void(bool)>> s_signInWaiters;
    static inline std::deque<std::string> s_notices;
    static inline bool s_sendingPending = false;
    static inline int s_pendingConfirmed = 0, s_pendingRefused = 0;
};

}  // namespace quorvane
