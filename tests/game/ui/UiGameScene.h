// A headless engine with the UI and tween systems, an audio manager that
// records the sound effects, and helpers to build the game's UI canvas (or a
// fixture template) the way the scene loader does.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UISystem.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"
#include "tests/support/EngineFixture.h"

namespace ui_game_test {

class UiGameScene : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ui = &engine->AddSystem<engine::UISystem>();
        engine->AddSystem<engine::TweenSystem>();
        // Button sounds play through the pooled sound players of the catalogue.
        quorvane::ResourceManager::CreateInstance();
        quorvane::SpawnMaster::CreateInstance();
        audio = scene().CreateObject("AudioManager")->AddComponent<quorvane::AudioManager>();
    }
    void TearDown() override {
        quorvane::SpawnMaster::DestroyInstance();
        quorvane::ResourceManager::DestroyInstance();
        engine::Log::SetSink({});
        EngineFixture::TearDown();
    }

    // Instantiates a template asset of the open store as a scene root.
    engine::GameObject* Load(const std::string& name) { return LoadTemplate(name); }
    engine::GameObject* LoadCanvas() { return Load("scenes/Canvas"); }

    // Sound effect keys played so far.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> keys;
        for (const auto& p : audio->Played()) keys.push_back(p.key);
        return keys;
    }

    void Tap(engine::Vector2 screen) {
        platform.QueueTap(screen);
        Frames(1);
    }

    // Problems reported while `fn` runs.
    template <class Fn>
    std::vector<std::string> Problems(Fn&& fn) {
        std::vector<std::string> lines;
        engine::Log::SetSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
        fn();
        engine::Log::SetSink({});
        return lines;
    }

    engine::UISystem* ui = nullptr;
    quorvane::AudioManager* audio = nullptr;
};

}  // namespace ui_game_test
