// What the backend knows of the game: the title config (prices, rewards, the
// time-reward period), the fixed item and boss tables, the challenge sets and
// the level table. The server decides coins, items, levels and progress with
// these, never with numbers a client sends.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qvserver {

// The title's settings. The defaults are the game's own settings record, so a
// server without a config file charges and pays what the game shows.
struct TitleConfig {
    std::string TitleId = "QUORVANE";
    std::string MinAppVersion = "1.0";  // title data "min_app_version"
    std::string ReviewUrl;              // title data "review_url": where the game's review button leads ("" none)
    int64_t StartingCoins = 0;          // "CO" balance of a new player
    int64_t ItemRandomUnlockPrice = 100;
    int64_t ItemRandomUnlockPrice1000 = 1000;
    int64_t BossClearExp = 40;
    int64_t VideoAdsRewardAmount = 40;
    int64_t ReviewRewardAmount = 100;
    int64_t TimeRewardTurm = 480;  // minutes between two time rewards
    int64_t TimeRewardAmount = 60;
    int64_t SessionMinutes = 24 * 60;           // life of a session ticket
    int64_t AuthCodeSeconds = 300;              // life of a game-services authorisation code
    int64_t ChallengeCoinIntervalSeconds = 10;  // shortest time between two unfinished-challenge coin claims
    int64_t VideoRewardIntervalSeconds = 30;    // shortest time between two video rewards (one per game at most)
    int64_t MaxBonusBossHp = 0;                 // 0: the highest hit points of a bonus-stage boss in the boss data
    // How many times faster than the server's clock a game's clock may run: 1
    // on a phone or a desktop; a headless client that steps frames faster than
    // real time (an automated test) needs more.
    int64_t MaxGameClockRate = 1;
    int SecretHashIterations = 60000;

    // The members the operator's file set: they win over the game's settings record.
    std::set<std::string> Given;

    // Reads a JSON object whose members override the defaults; unknown
    // members and wrong types are refused. False with `error` naming the member.
    static bool FromJson(const nlohmann::json& j, TitleConfig& out, std::string* error);
};

struct ChallengeStage {
    int stageType = 0;  // EStageType: 0 normal, 1 bonus, 2 boss
    std::string bossTemplateKey;
};
struct ChallengeInfo {
    std::string id;
    std::vector<std::vector<ChallengeStage>> sets;
};

class GameRules {
public:
    // Loads the designer data the rules need from the game's asset folder: the
    // game's settings record "GameSettings.json" (prices, rewards, experience
    // and the time-reward period, as the game itself reads them; a member the
    // title config sets wins), the boss data collection (for the gold a bonus
    // stage can pay) and the challenge definitions. False with `error` naming
    // the file and the fault.
    bool Load(const std::string& assetsDir, const TitleConfig& config, std::string* error);

    const TitleConfig& Config() const { return m_config; }
    // The rules in force, each with where it came from, for the start-up log.
    std::string Describe() const;

    bool IsItem(const std::string& id) const { return m_items.count(id) != 0; }
    // The item a boss unlocks; empty when none. False when the boss is unknown.
    bool BossReward(const std::string& bossId, std::string* projectileId) const;
    // Bosses that a classic game can clear: the table's bosses but the challenge ones.
    bool IsClassicBoss(const std::string& bossId) const;
    // The two random-unlock offers draw from these pages of the items screen.
    bool OnFirstUnlockPage(const std::string& id) const;   // "PROJ_1" .. "PROJ_16"
    bool OnSecondUnlockPage(const std::string& id) const;  // "PROJ_17" .. "PROJ_32"
    const ChallengeInfo* FindChallenge(const std::string& id) const;
    const std::vector<std::string>& ItemIds() const { return m_itemOrder; }

    // Experience needed to finish a level.
    static int64_t MaxExp(int64_t level) { return level * 100 + 100; }
    // Adds experience; the level rises at most once per call. Experience stops
    // at the largest 32-bit number, the most the game's profile holds, so that
    // every answer stays one the game can read (and the level, which needs
    // Level x 100 + 100 of it, stays far below that too).
    static void AddExp(int64_t& level, int64_t& exp, int64_t add);
    // The bonus experience per cleared boss that the level grants.
    static int64_t BonusExp(int64_t level);
    // The experience one cleared boss gives at `level` with a booster ratio.
    int64_t BossClearGain(int64_t level, double boosterRatio) const;

    // The most coins a classic game that cleared `bossCount` bosses can take.
    int64_t ClassicCoinBound(int64_t bossCount) const { return ClassicStageCoins(6 * bossCount + 5); }
    // The most coins classic stages 1 to `stages` can pay, two replays included.
    int64_t ClassicStageCoins(int64_t stages) const;
    // The highest score a classic game that reached stage `stage` can have.
    int64_t ClassicScoreBound(int64_t stage) const;

    // The shortest time, in seconds of game time, that a stage of a type
    // (EStageType) takes: the waits of the game's cycle that no play shortens.
    static double MinStageSeconds(int stageType);
    // EStageType of a classic stage level: every sixth a boss stage, the third
    // of every six a bonus stage.
    static int ClassicStageType(int64_t stage) { return stage % 6 == 0 ? 2 : stage % 6 == 3 ? 1 : 0; }
    // The most coins a game of a mode (EGameMode) can take in `seconds`: no
    // stage pays faster than the richest stage does once its announcement is over.
    int64_t CoinsWithin(double seconds, int mode) const;
    // How many classic stages, from the first, a game can clear in `seconds`.
    static int64_t ClassicStagesWithin(double seconds);
    // How many stages of a challenge, from level `fromLevel` on, a game can clear in `seconds`.
    static int64_t ChallengeStagesWithin(const ChallengeInfo& ch, int64_t fromLevel, double seconds);
    // The stage type at a challenge stage level (counted from 1 across the
    // challenge); -1 when the challenge has no such stage.
    static int StageTypeAt(const ChallengeInfo& ch, int64_t level);
    // The most coins a challenge game from stage level `fromLevel` to the
    // cleared `toLevel` can take.
    static int64_t ChallengeCoinBound(int64_t fromLevel, int64_t toLevel) { return toLevel - fromLevel + 1 + kReplays; }
    // The most coins a challenge game that ends unfinished can take.
    int64_t UnfinishedChallengeCoinBound() const { return m_longestChallengeRun + kReplays; }
    int64_t BonusBossHp() const { return m_bonusBossHp; }

    // A lost stage can be played again twice: the continue and the last life.
    static constexpr int64_t kReplays = 2;

private:
    TitleConfig m_config;
    std::map<std::string, std::string> m_sources;  // setting -> "GameSettings.json", "title config" or "built in"
    std::set<std::string> m_items;
    std::vector<std::string> m_itemOrder;
    std::map<std::string, std::string> m_bossRewards;
    std::map<std::string, ChallengeInfo> m_challenges;
    int64_t m_bonusBossHp = 0;
    int64_t m_maxBossHp = 0;  // the highest hit points of any boss of the boss data
    int64_t m_longestChallengeRun = 5;
};

}  // namespace qvserver
