// The shared fixture of the gameplay tests: a headless engine with the
// physics, tween and UI systems, the plain singletons gameplay reaches
// (ResourceManager, SpawnMaster, NetworkManager, UserInfo), an AudioManager,
// and the scene pieces Camera, Canvas (the overlay), GameUI and Field loaded
// from the assets. Frames are exactly 1/60 s.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UISystem.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Projectile.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"
#include "game/screens/UIManager_Game.h"
#include "tests/support/EngineFixture.h"

namespace gameplay_test {

// Counts the fixed physics steps that ran (one per 0.02 s of game time).
struct FixedStepCounter : engine::Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

class GameplayFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine->AddSystem<engine::UISystem>();
        engine->AddSystem<engine::PhysicsWorld>();
        engine->AddSystem<engine::TweenSystem>();
        engine::Time::SetTimeScale(1);
        quorvane::ResourceManager::CreateInstance();
        quorvane::SpawnMaster::CreateInstance();
        quorvane::NetworkManager::CreateInstance();
        quorvane::UserInfo::CreateInstance();
        audio = scene().CreateObject("AudioManager")->AddComponent<quorvane::AudioManager>();
        for (const char* name : {"scenes/Camera", "scenes/Canvas", "scenes/GameUI", "scenes/Field"}) Load(name);
        gm = quorvane::GameManager::Instance();
        ASSERT_TRUE(gm);
        character = gm->Character.Get();
        ASSERT_TRUE(character);
        ui = quorvane::UIManagerBase::GetManager<quorvane::UIManager_Game>();
        ASSERT_TRUE(ui);
    }
    void TearDown() override {
        engine::Log::SetSink({});
        engine::Time::SetTimeScale(1);
        quorvane::UserInfo::DestroyInstance();
        quorvane::NetworkManager::DestroyInstance();
        quorvane::SpawnMaster::DestroyInstance();
        quorvane::ResourceManager::DestroyInstance();
        EngineFixture::TearDown();
    }

    // Instantiates a template asset ("scenes/Field") as a scene root.
    engine::GameObject* Load(const std::string& name) { return LoadTemplate(name); }

    // The player's level, which sets every level effect (EF_ComboTimeInc 0.1 at 8 and
    // 0.3 at 18; EF_ProjectileSpeedUpRatio 0.2 at 13).
    static void SetLevel(int level) { quorvane::UserInfo::Instance()->SetCurLevel(level); }

    // The character at its play position with `count` projectiles readied and
    // settled in the fan, ready to fire.
    void ReadyToPlay(int count) {
        character->SetOriginPos(gm->IngameCharacterPos->transform().Position());
        gm->isLocked = false;
        gm->SetBulletCount(count);
        Seconds(2.5f);
    }

    // A tap on the screen, and the frame it is seen in.
    void Tap() {
        platform.QueueTap({540, 960});
        Frames(1);
    }

    // Two taps in consecutive frames whose second frame runs no physics step:
    // the shots leave from the same point and fly together, so they reach
    // their target in the same step. False when the two do not fly as one.
    bool FireSameStepPair() {
        auto* counter = scene().CreateObject("steps")->AddComponent<FixedStepCounter>();
        // At 60 frames a second one frame in six runs no step: find one, then
        // wait for the frame before the next.
        int before = counter->steps;
        for (int i = 0; i < 12; ++i) {
            Frames(1);
            if (counter->steps == before) break;
            before = counter->steps;
        }
        Frames(4);
        Tap();
        before = counter->steps;
        Tap();
        const std::vector<quorvane::Projectile*> shots = Flying();
        scene().Destroy(counter->gameObject());
        return counter->steps == before && shots.size() == 2 &&
               shots[0]->transform().Position() == shots[1]->transform().Position();
    }

    void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }

    std::vector<quorvane::Projectile*> Flying() {
        std::vector<quorvane::Projectile*> out;
        for (auto* p : scene().FindComponents<quorvane::Projectile>())
            if (p->IsFired()) out.push_back(p);
        return out;
    }

    int CountSfx(const std::string& key) {
        int n = 0;
        for (const auto& played : audio->Played())
            if (played.key == key) ++n;
        return n;
    }

    quorvane::AudioManager* audio = nullptr;
    quorvane::GameManager* gm = nullptr;
    quorvane::Character_v2* character = nullptr;
    quorvane::UIManager_Game* ui = nullptr;
};

}  // namespace gameplay_test
