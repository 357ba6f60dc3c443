#include "game/gameplay/Army_v2.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/Helper.h"
#include "game/core/PlayerSettings.h"
#include "game/fx/AudioManager.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(Army_v2);

namespace {

std::string Term(const char* key) {
    engine::Localization* texts = engine::Localization::Current();
    return texts ? texts->Get(key) : std::string(key);
}

// The shared game clock while a touched army holds it slowed (slow motion) or
// stopped (its tutorial). A Routine can end before it hands the clock back:
// its army goes with its boss (a stage clear, a game over) or its monster.
// Nothing else would then put the clock back, and the rest of the game would
// run at a tenth of its speed or stand still; so a hold that is still taken
// when the Routine's frame goes puts the clock back to normal speed.
class GameClockHold {
public:
    GameClockHold() = default;
    GameClockHold(const GameClockHold&) = delete;
    GameClockHold& operator=(const GameClockHold&) = delete;
    ~GameClockHold() {
        if (m_held) engine::Time::SetTimeScale(1);
    }

    void Set(float timeScale) {
        engine::Time::SetTimeScale(timeScale);
        m_held = true;
    }
    // Time scale := 1, and the clock is no longer held.
    void Release() {
        engine::Time::SetTimeScale(1);
        m_held = false;
    }

private:
    bool m_held = false;
};

}  // namespace

void Army_v2::SetData(float angle, Boss_v2* ownerBoss) {
    Angle = angle;
    OwnerBoss = ownerBoss;
}

void Army_v2::OnEnable() {
    OriginScale = engine::Vector3::One();
    // pops onto the ring
    transform().SetLocalScale(engine::Vector3::Zero());
    engine::DOScale(*gameObject(), OriginScale, 0.5f).SetEase(engine::Ease::OutBack);
    engine::SpriteRenderer* body = bodyRender.Get();
    if (body) body->color = engine::Color::White();
    // built once; one flash ends on red, so the army stays red once flashed
    if (body && !attackedSequence.IsActive()) {
        attackedSequence = engine::Tween::NewSequence();
        attackedSequence.Append(engine::DOColor(*body, engine::Color::Red(), 0.06f).SetEase(engine::Ease::Flash, 1));
        attackedSequence.SetAutoKill(false).SetLink(gameObject()).Pause();
    }
    isLocked = false;
}

bool Army_v2::RingPosition(engine::Vector3& pos) const {
    const Boss_v2* boss = OwnerBoss.Get();
    if (!boss) return false;
    pos = boss->transform().Position() + Helper::RoundPosV3(Angle + boss->ShieldAngle(), boss->ArmyPosRadius());
    return true;
}

void Army_v2::Update() {
    if (isLocked) return;
    engine::Vector3 pos;
    if (RingPosition(pos)) transform().SetPosition(pos);
}

void Army_v2::PlayAttackedAnimation() { attackedSequence.Restart(); }

void Army_v2::Attacked(const BulletAttackInfo_v2&) {
    // 1. locked: no second hit; the hit shows
    isLocked = true;
    PlayAttackedAnimation();
    // 2. the ring strikes the character, with the slow motion of a hit army
    AttackToCharacter(0.f, true);
    // 3. the sound of the hit
    AudioManager::PlaySfx("Army_Hit_1", 0.98f, 1.02f, 0.f);
}

void Army_v2::AttackToCharacter(float delay, bool useTimeScaleEffect) {
    StartRoutine(AttackingToCharacter(delay, useTimeScaleEffect));
}

engine::Routine Army_v2::AttackingToCharacter(float delay, bool useTimeScaleEffect) {
    GameManager* gm = GameManager::Instance();
    UserInfo* user = UserInfo::Instance();
    IGameScreen* ui = GameManager::GameUI();
    // 1. no more shots; projectiles in flight vanish
    if (gm) gm->isLocked = true;
    // 2. the flight from here to the character
    const engine::Vector3 start = transform().Position();
    float flightTimeLeft = 0.5f;
    float flightTotal = 0.5f;
    // 3. (Not for a player who asked for reduced motion: the zoom of the slow motion.)
    if (!PlayerSettings::ReducedMotion())
        engine::DOScale(*gameObject(), transform().LocalScale() * 2.f, 0.25f)
            .SetLoops(2, engine::LoopType::Yoyo)
            .SetEase(engine::Ease::OutSine);
    // 4. the wait before the flight
    if (delay > 0) co_await engine::WaitSeconds{delay};
    // 5. the army itself was hit
    if (useTimeScaleEffect) {
        GameClockHold clock;
        // 5.1 a red flash of the screen
        UIManager_Overlay::ShowFlashUI(engine::Color(1, 0, 0, 0.4f), 0.02f);
        co_await engine::WaitSeconds{0.02f};
        // 5.2 slow motion, easing back towards normal speed
        clock.Set(0.1f);
        float slowTimer = 0.2f;
        while (slowTimer > 0) {
            slowTimer -= engine::Time::deltaTime();
            engine::Time::SetTimeScale(std::min(1.f, engine::Time::timeScale() + engine::Time::deltaTime()));
            co_await engine::NextFrame{};
        }
        // 5.3 the army tutorial, the first time ever (the singletons are looked up
        // again after the waits rather than trusted across them)
        user = UserInfo::Instance();
        ui = GameManager::GameUI();
        if (user && !user->IsClearedTutorial(ETutorialFlag::IngameTutorial_2)) {
            const engine::Ref<TutorialPanel> tutorial = ui ? ui->TutorialUI() : nullptr;
            if (tutorial) {
                clock.Set(0);
                tutorial->SetData(2, transform().Position(), engine::Vector2(300, 300), engine::Vector3(0, -3, 0),
                                  Term("Tutorial/2"), nullptr);
                tutorial->Open();
                co_await engine::WaitWhile{[tutorial] { return tutorial && tutorial->IsOpen(); }};
                NetworkManager::SetTutorialFlag(ETutorialFlag::IngameTutorial_2, nullptr);
                if (UserInfo* profile = UserInfo::Instance()) profile->SaveToLocal();
            } else {
                engine::Log::Error("Army_v2 : no tutorial overlay to show \"Tutorial/2\"");
            }
        }
        // 5.4 time scale := 1
        clock.Release();
        // 5.5 the second attack: only for the army that was hit, from stage 4, once per game
        gm = GameManager::Instance();
        user = UserInfo::Instance();
        if (gm && user && !gm->usedSecondChance && gm->StageLevel >= 4 &&
            user->CheckActivatedEffect(EEffectType::SecondAttack)) {
            const int r = engine::Random::Range(0, 100);
            if (user->EF_SecondAttackPerc100() > static_cast<float>(r)) {
                gm->usedSecondChance = true;
                ui = GameManager::GameUI();
                const engine::Ref<EffectChancePanel> banner = ui ? ui->EffectChanceUI() : nullptr;
                if (banner) {
                    banner->SetData(EEffectType::SecondAttack, 2);
                    banner->Open();
                    co_await engine::NextFrame{};
                    co_await engine::WaitWhile{[banner] { return banner && banner->isOpened(); }};
                }
                // the army that was hit is gone; the stage goes on with a fresh row
                isLocked = false;
                DestroySelf();
                if (GameManager* manager = GameManager::Instance()) {
                    manager->ReCalculateBulletCount();
                    manager->isLocked = false;
                }
                co_return;
            }
        }
    }
    // 6. every other army follows
    if (Boss_v2* boss = OwnerBoss.Get()) boss->StartRoutine(boss->AttackingToCharacter());
    co_await engine::NextFrame{};
    // 7. a 0.5 s flight that speeds up towards the end
    gm = GameManager::Instance();
    const engine::Ref<Character_v2> character = gm ? gm->Character : engine::Ref<Character_v2>();
    while (flightTimeLeft > 0) {
        const float dt = engine::Time::deltaTime();
        flightTotal = std::max(0.3f, flightTotal - dt);
        flightTimeLeft -= dt;
        const engine::Vector3 target = character ? character->transform().Position() : start;
        transform().SetPosition(engine::mathf::Lerp(start, target, 1.f - flightTimeLeft / flightTotal));
        co_await engine::NextFrame{};
    }
    // 8. the strike
    if (Character_v2* struck = character.Get()) {
        transform().SetPosition(struck->transform().Position());
        AudioManager::PlaySfx("Army_Attack_1", 0.95f, 1.1f, 0.f);
        struck->Attacked();
    }
    DestroySelf();
}

void Army_v2::DestroySelf() {
    if (Boss_v2* boss = OwnerBoss.Get()) boss->UnregistArmy(this);
    Unit_v2::PlayOneTimeFx("Fx_Hit", transform().Position());
    scene().Destroy(gameObject());
}

void Army_v2::VisitFields(engine::Fields& f) {
    f("templateKey", templateKey);
    f("bodyRender", bodyRender);
}

}  // namespace quorvane
