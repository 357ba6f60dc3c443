#include "game/autoplay/AutoPlayer.h"

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/UISystem.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Projectile.h"
#include "game/profile/UserInfo.h"
#include "game/replay/ReplaySystem.h"

namespace quorvane {

namespace {

// A tutorial window takes its closing tap from 2 s on; the continue screen's
// buttons work from 1 s on. A little more, at 60 frames per second.
constexpr int kTutorialFrames = 130;
constexpr int kContinueFrames = 70;
// Frames to wait after a shot has ended before the next forecast.
constexpr int kSettleFrames = 3;
// Frames past maxStage the player waits for a shot that loses before it takes any shot.
constexpr int kLosingShotPatienceFrames = 300;

bool ShotInFlight(const Character_v2& character) {
    engine::Scene* scene = engine::Scene::Current();
    if (!scene) return false;
    for (const Projectile* p : scene->FindComponents<Projectile>())
        if (p->IsFired()) return true;
    (void)character;
    return false;
}

bool AnyArmy(const Boss_v2* boss) {
    if (!boss) return false;
    for (const auto& a : boss->Armys())
        if (a && a->gameObject()->activeInHierarchy()) return true;
    return false;
}

}  // namespace

void AutoPlayer::SetOn(bool on, int maxStage, bool nextSet, std::optional<HumanModel> human, int continues) {
    // Off from the next frame on: a tap it queued for that frame is taken back
    // (and a shot taken back is no shot).
    if (!on && m_tapQueued) {
        m_platform.ClearQueuedInput();
        if (m_shotQueued) {
            --m_shots;
            --m_current.shots;
        }
        m_tapQueued = m_shotQueued = false;
    }
    m_on = on;
    m_maxStage = maxStage;
    m_nextSet = nextSet;
    if (on) {
        m_finished = false;
        m_startedGame = false;
        m_human.reset();
        if (human) m_human.emplace(*human);
        m_continues = continues;
        m_continuesTaken = 0;
    }
}

engine::GameObject* AutoPlayer::Active(const char* name) {
    engine::Scene* scene = engine::Scene::Current();
    engine::GameObject* o = scene ? scene->FindByName(name) : nullptr;
    return o && o->activeInHierarchy() ? o : nullptr;
}

bool AutoPlayer::Tap() {
    m_platform.QueueTap(
        {static_cast<float>(m_platform.ScreenWidth()) / 2, static_cast<float>(m_platform.ScreenHeight()) / 2});
    m_tapQueued = true;
    return true;
}

bool AutoPlayer::ClickIn(const char* panel, const char* button) {
    engine::GameObject* p = Active(panel);
    engine::GameObject* b = p ? p->FindDeep(button) : nullptr;
    if (!b || !b->activeInHierarchy()) return false;
    return engine::UISystem::Click(b);
}

void AutoPlayer::TrackStage() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const double now = engine::Time::time();
    if (gm->IsPlaying && !m_inStage) {
        m_inStage = true;
        m_current = {gm->StageLevel, false, 0, 0};
        m_stageStart = now;
        return;
    }
    if (m_inStage && gm->IsPlaying && gm->StageLevel != m_current.stage) {
        m_current.cleared = gm->StageLevel > m_current.stage;
        m_current.seconds = now - m_stageStart;
        m_stages.push_back(m_current);
        if (onStageEnd) onStageEnd(m_current);
        m_current = {gm->StageLevel, false, 0, 0};
        m_stageStart = now;
    }
}

void AutoPlayer::EndStageAtHome() {
    GameManager* gm = GameManager::Instance();
    const UserInfo* user = UserInfo::Instance();
    m_current.cleared = gm && user && gm->CurGameMode == EGameMode::Challenge &&
                        user->GetClearedStageLevel(gm->CurChallengeId) >= m_current.stage;
    m_current.seconds = engine::Time::time() - m_stageStart;
    m_stages.push_back(m_current);
    if (onStageEnd) onStageEnd(m_current);
    m_inStage = false;
}

void AutoPlayer::OnLateFrame(float, float) {
    // This frame took whatever was queued for it.
    m_tapQueued = m_shotQueued = false;
    // A replay being played back takes no one else's input.
    if (!m_on || m_finished || ReplaySystem::IsPlayingBack()) return;
    GameManager* gm = GameManager::Instance();
    TrackStage();
    // A person sees every frame, whatever is on the screen.
    if (m_human) m_human->See(HumanPlayer::Look());

    // Screens first: the game waits on them.
    if (Active("IngameResultUI")) {
        if (m_inStage) {
            m_current.seconds = engine::Time::time() - m_stageStart;
            m_stages.push_back(m_current);
            if (onStageEnd) onStageEnd(m_current);
            m_inStage = false;
        }
        m_finished = true;
        return;
    }
    if (engine::GameObject* box = Active("MessageBoxUI")) {
        (void)box;
        // In a challenge game the one question is the offer of the next set.
        const bool acceptNextSet = m_nextSet && gm && gm->IsPlaying && gm->CurGameMode == EGameMode::Challenge;
        if (acceptNextSet && ClickIn("MessageBoxUI", "yesBtn")) return;
        if (ClickIn("MessageBoxUI", "noBtn") || ClickIn("MessageBoxUI", "closeBtn") ||
            ClickIn("MessageBoxUI", "yesBtn"))
            return;
    }
    if (Active("IngameContinueUI")) {
        if (++m_continueFrames > kContinueFrames) {
            if (m_continuesTaken < m_continues && ClickIn("IngameContinueUI", "continueBtn")) {
                ++m_continuesTaken;
                m_continueFrames = 0;
            } else if (ClickIn("IngameContinueUI", "skipBtn")) {
                m_continueFrames = 0;
            }
        }
        return;
    }
    m_continueFrames = 0;
    if (Active("TutorialUI")) {
        if (++m_tutorialFrames > kTutorialFrames) {
            Tap();
            m_tutorialFrames = 0;
        }
        return;
    }
    m_tutorialFrames = 0;
    if (ClickIn("NewLevelEffectUI", "confirmBtn")) return;
    // The reveal of an unlocked item, before the result screen.
    if (Active("NewItemUI")) {
        ClickIn("NewItemUI", "skipBtn");
        return;
    }

    if (!gm) return;
    if (!gm->IsPlaying && m_startedGame) {
        // Back home without a result screen: the run is over.
        if (m_inStage) EndStageAtHome();
        m_finished = true;
        return;
    }
    if (!gm->IsPlaying) {
        // Home: start one classic game.
        if (!m_startedGame && Active("gameStartBtn") && engine::UISystem::Click(Active("gameStartBtn")))
            m_startedGame = true;
        return;
    }
    m_startedGame = true;
    const Character_v2* character = gm->Character.Get();
    if (!character) return;
    if (ShotInFlight(*character)) {
        m_settleFrames = kSettleFrames;
        return;
    }
    // A shot that just ended changes the ring in ways that show a frame or two
    // later (a gold army struck gives way to a normal one): look again once it
    // has settled.
    if (m_settleFrames > 0) {
        --m_settleFrames;
        return;
    }
    const ShotForecast forecast = m_forecaster.Forecast();
    if (forecast.outcome == ShotForecast::Outcome::None) return;
    const bool loseOnPurpose = m_maxStage > 0 && gm->StageLevel > m_maxStage;
    bool fire = forecast.outcome == ShotForecast::Outcome::HitsTarget;
    if (m_human && !loseOnPurpose) fire = m_human->WantsToTap();
    if (loseOnPurpose) {
        // An army that never turns into the line of fire would keep the game
        // going for ever: after a while without a losing shot, any shot will do.
        ++m_framesWithoutLosingShot;
        fire = forecast.outcome == ShotForecast::Outcome::HitsArmy ||
               forecast.outcome == ShotForecast::Outcome::Misses || !AnyArmy(gm->CurBoss()) ||
               m_framesWithoutLosingShot > kLosingShotPatienceFrames;
    }
    if (fire && Tap()) {
        if (m_human) m_human->Tapped();
        m_shotQueued = true;
        ++m_shots;
        ++m_current.shots;
        m_framesWithoutLosingShot = 0;
    }
}

}  // namespace quorvane
