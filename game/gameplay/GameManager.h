// The state of the game in progress: the mode, the stage level and type, the
// boss and monster of the stage and their data, the projectiles readied, the
// score, the combo, the coins taken and the once-per-game rescue flags; and
// the Routines that drive a game: the two game cycles and their steps in
// GameCycles.cpp, the start, loss, continue and end of a game in
// GameManager.cpp. A component singleton of the field.
//
// What `isLocked` does (every reader checks it, none waits on it): the
// character refuses to fire, a projectile in flight is removed at its next
// frame or physics step, and a contact it makes is ignored.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/core/BaseSingleton.h"
#include "game/core/GameTypes.h"
#include "game/core/Saturating.h"
#include "game/data/ChallengeDefinition.h"
#include "game/gameplay/GameRecorder.h"
#include "game/gameplay/GameScreen.h"

namespace quorvane {

class Boss_v2;
class Monster_v2;
class BossData;
class MonsterData;
class Character_v2;

class GameManager : public BaseComponentSingleton<GameManager> {
public:
    // The stored preference of the best score.
    static constexpr const char* kMaxScorePrefKey = "MAX_SCORE";

    bool IsPlaying = false;
    EGameMode CurGameMode = EGameMode::Classic;
    // Designer-set scene references.
    engine::ObjectRef IngameCharacterPos;
    engine::ObjectRef HomeCharacterPos;
    engine::ObjectRef BossSpawnPos;
    engine::Ref<Character_v2> Character;

    std::string CurBossTemplateKey;
    int CurNormalStageBossTemplateKeyIdx = 0;
    std::string CurMonsterTemplateKey;
    int lastStageLevel = 0;
    int StageLevel = 1;
    EStageType CurStageType = EStageType::Normal;
    std::string CurChallengeId;
    int CurChallengeSetIdx = 0;
    ChallengeDefinition curChallengeData;
    std::vector<std::string> ClearedBossIds;
    int MaxBulletCount = 0;
    int CurBulletCount = 0;
    int MaxScore = 0;
    int CurScore = 0;
    float ComboResetTimer = 0;
    int CurCombo = 0;
    int CurTakeGold = 0;
    bool isLocked = false;
    bool usedSecondChance = false;
    bool usedSecondLife = false;
    bool usedLastLife = false;
    bool isRecvedUtcTime = false;

    // --- the units of the stage ---
    Boss_v2* CurBoss() const;
    Monster_v2* CurMonster() const;
    // Run-time data of the stage's boss and monster (none until a cycle sets them).
    const std::shared_ptr<BossData>& CurBossData() const { return curBossData; }
    const std::shared_ptr<MonsterData>& CurMonsterData() const { return curMonsterData; }
    void SetCurBossData(std::shared_ptr<BossData> data) { curBossData = std::move(data); }
    void SetCurMonsterData(std::shared_ptr<MonsterData> data) { curMonsterData = std::move(data); }
    const ChallengeDefinition& CurChallengeData() const { return curChallengeData; }

    // Called by the units themselves. Unregist clears the slot whichever unit calls.
    void RegistBoss(Boss_v2* boss);
    void UnregistBoss(Boss_v2* boss);
    void RegistMonster(Monster_v2* monster);
    void UnregistMonster(Monster_v2* monster);

    bool IsBossStage() const { return CurStageType == EStageType::Boss; }
    bool IsBonusStage() const { return CurStageType == EStageType::Bonus; }
    bool IsNormalStage() const { return CurStageType == EStageType::Normal; }
    // 0 while the unit or its data is absent.
    int MaxBossHp() const;
    int MaxMonsterHp() const;
    int CurBossHp() const;
    int CurMonsterHp() const;

    // --- projectiles ---
    // CurBulletCount := max(0, count); the hit counters; the character readies that many.
    void SetBulletCount(int count);
    // The hit counters of the boss and the monster show the hits still needed.
    void UpdateBulletUI();
    // The character gets exactly the hits still needed.
    void ReCalculateBulletCount();

    // --- score ---
    // Stores the best score as "MAX_SCORE" and flushes the stored preferences.
    void SetMaxScore(int score);
    void InitCurScore();
    void AddCurScore(int score);

    // --- combo ---
    // One combo step: the timer restarts at 1 + EF_ComboTimeInc and the combo panel pops.
    void AddCombo();
    void ResetCombo();
    // The per-frame combo step of a stage in play (run by the cycle Routines).
    void UpdateComboTimer(float deltaTime);
    // Seconds a combo lives after a hit.
    static float ComboTime();

    // --- coins taken ---
    void InitTakeGold() { CurTakeGold = 0; }
    void AddTakeGold(int gold) { CurTakeGold = SaturatingAdd(CurTakeGold, gold); }

    // --- game flow ---
    // A new classic game: IsPlaying, classic mode, the cycle from stage 1.
    void StartClassicGame();
    // A new challenge game from the set startChallengeSetIdx of challenge
    // challengeDataId. False, starting nothing, for an id the data tables lack
    // or an index past the challenge's last set.
    bool StartChallengeGame(const std::string& challengeDataId, int startChallengeSetIdx);
    // Replays the lost stage with the same definition and look; score, coins and flags stay.
    void ContinueGame();
    // Stops every Routine of the manager, then starts GameOvering.
    void GameOver();
    // The end-of-game reports and the result screen of the mode being played.
    void EndGameProc();
    // Back to the home screen.
    void FinishGame();
    // A new game of the same mode; a challenge restarts the set being played.
    void RetryGame();
    // How many times GameOver was called since the manager was created.
    int GameOverCount() const { return gameOverCount; }

    // The screen the game plays on (the game UI manager registers itself while
    // it lives; none: the game plays without one). Not owned.
    static void SetGameUI(IGameScreen* screen) { s_gameUI = screen; }
    static IGameScreen* GameUI() { return s_gameUI; }
    // What records the games and plays them back (the replay system registers
    // itself while it runs; none: games play unrecorded). Not owned.
    static void SetRecorder(IGameRecorder* recorder) { s_recorder = recorder; }
    static IGameRecorder* Recorder() { return s_recorder; }

    // The texts the cycle puts on the stage line and the banner.
    static std::string StageDirectorText(EStageType stageType, int stageLevel);
    // The stage line of a challenge stage: "Challenge {0}" with the set's number, and BOSS on Boss stages.
    static std::string ChallengeDirectorText(EStageType stageType, int setNumber);
    // "STAGE {0}" of the continue screen.
    static std::string ContinueStageName(int stageLevel) { return "STAGE " + std::to_string(stageLevel); }
    // "CHALLENGE {0}" of the continue screen, with the set's number.
    static std::string ContinueChallengeName(int setNumber) { return "CHALLENGE " + std::to_string(setNumber); }
    // The offer of the next set after a cleared one ("Message/11" with the set's number filled in).
    static std::string NextChallengeSetMessage(int nextSetNumber);
    // The 30th set: clearing it (or any later one) sends the player home without an offer.
    static constexpr int kLastChallengeSetIdx = 29;
    // The usage event of a classic game that ended on that stage.
    static std::string ClassicGameOverEventName(int stageLevel);

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    // The start of a new game: the server's game id and seed (signed in), the
    // replay's start, then `startCycle`.
    void BeginGame(std::function<void(GameManager&)> startCycle);
    // The coin display shows the player's coins, without animation.
    static void ShowCoinsWithoutAnimation();

    // --- the game cycles and their steps (GameCycles.cpp) ---
    // The classic game: stage after stage until a loss stops it.
    engine::Routine GameCycle_Normal(bool isContinue);
    // One stage set of a challenge, until a Boss-type stage is won and reported.
    engine::Routine GameCycle_Challenge(bool isContinue);
    // The report of a cleared challenge set; on its answer, the new items and
    // the offer of the next set.
    void ReportClearedSet();

    // Steps the classic and the challenge cycle share.
    // A new game: the rescues unused, score and coins from zero, no boss cleared.
    void ResetRunState();
    // The character alive at its in-game place, holding the stage's projectiles.
    void ReadyCharacter();
    // A stage's banner: its text, how long it shows, whether it is a boss's.
    struct StageBanner {
        const char* text;
        float duration;
        bool isBoss;
    };
    static const StageBanner kBossBanner, kBonusBanner;
    // The stage line, and `banner` (when given) opened: the banner panel to wait
    // for, or none when no banner was given or there is no panel to show it.
    StageBannerPanel* AnnounceStage(const std::string& directorLine, const StageBanner* banner);
    // The banner closed, no combo, the spawn effect at the boss's place.
    void BeginSpawn();
    // The background of a bonus or boss stage, and back to the normal one after a clear.
    void ShowStageBackground(EStageType stageType);
    void ShowNormalBackground();
    // The boss, and on a boss stage its monster; false after AbortCycle when one
    // cannot be spawned.
    bool SpawnUnits();
    // The stage's boss, or none after AbortCycle when it cannot be spawned.
    Boss_v2* SpawnBoss();
    // The boss stage's monster next to `boss`; false after AbortCycle.
    bool SpawnMonster(Boss_v2& boss);
    // The stage's projectiles readied and the hit counters shown: the player may fire.
    void LetPlayBegin();
    // The gold-army effect's draw, once per stage.
    void DrawGoldArmy();
    // Play, once per frame, until the boss has taken every hit or is gone.
    engine::Routine PlayUntilBossDown();
    // Play locked, the units gone, and the full-combo panel when every hit was a combo.
    engine::Routine ClearStage();
    // The boss counts as cleared: the boss-clear panel opens with the values
    // before the gain, then the experience is added.
    void GrantBossClearExp();
    // The takings of a cleared stage (the coins picked up, a boss's experience)
    // go to the local save at once: a run cut off later loses at most the stage in play.
    void SaveClearedStage();
    // Until the boss-clear panel, and the new-level panel it may open, have closed.
    engine::Routine WaitForBossClearPanels();

    // Steps of the classic cycle.
    // A new game's first normal look: any but the last.
    void DrawFirstNormalLook();
    // The normal look moves on by one after a boss stage's units are spawned.
    void MoveNormalLookOn();
    // A stage tutorial not yet cleared, opened with the clock stopped and the
    // character held: the overlay to wait for, or none.
    TutorialPanel* OpenStageTutorial(ETutorialFlag flag, const char* textKey, engine::Vector3 maskWorldPos,
                                     engine::Vector2 maskSize, engine::Vector3 offset);
    // After the overlay has closed: the flag cleared and saved, the clock and the character free.
    void CloseStageTutorial(ETutorialFlag flag);

    // Building a stage.
    engine::Vector3 BossSpawnPoint() const;
    // A little below halfway between the character and the boss.
    engine::Vector3 MonsterSpawnPoint() const;
    // MaxBulletCount: the boss's hit points, plus the monster's on a boss stage.
    void CountStageProjectiles();
    // The classic stage of StageLevel: type, definition, look, gold state, extra
    // hit point, monster and projectile count. False with `problem` when the data
    // names something the tables or the catalogue lack.
    bool BuildClassicStage(std::string& problem);
    // The challenge stage of `stage`: look, definition, position, monster and
    // projectile count. False with `problem` when it names what the data lacks.
    bool BuildChallengeStage(const ChallengeStageData& stage, std::string& problem);
    // A stage the data cannot build ends the cycle (AbortCycle, naming the stage).
    void AbortStageBuild(const std::string& problem);
    // Ends a cycle that cannot go on: the error line, a message to the person,
    // the units gone, the profile saved, back to a usable home screen.
    void AbortCycle(const std::string& logLine, const std::string& problem);

    // --- losing and ending a game ---
    engine::Routine GameOvering();
    void EndGame_Classic();
    void EndGame_Challenge();
    // After a cleared challenge set: the items it unlocked, then the next set or home.
    engine::Routine EndGame_Challenge_2();
    // The review reward offer at the end of a classic game, once per profile.
    void OfferReviewReward();

    engine::Ref<Boss_v2> curBoss;
    engine::Ref<Monster_v2> curMonster;
    std::shared_ptr<BossData> curBossData;
    std::shared_ptr<MonsterData> curMonsterData;
    engine::Tween scorePunchTween;
    int gameOverCount = 0;
    static inline IGameRecorder* s_recorder = nullptr;
    static inline IGameScreen* s_gameUI = nullptr;
    int startSerial = 0;  // counts BeginGame calls: an answer to an older one is not taken
};

}  // namespace quorvane
