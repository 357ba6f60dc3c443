/*
 * Builds small scenes from component names and checks what the application root does with them,
 * through its lifecycle trace, the stored preferences, the log switch and the audio mixer. A test
 * first seeds preferences or overrides and then calls Build, because the singletons pick them up
 * while the scene is being made. Child order matters: the root hooks up an audio player that came
 * before it and misses a later one. Engine shutdown runs the teardown, so it comes before the
 * fixture's own.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "game/core/GameSettingManager.h"
#include "game/core/InputManager.h"
#include "game/fx/AudioManager.h"
#include "game/profile/UserInfo.h"
#include "game/root/AppManager.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;

namespace {

class AppManagerTest : public testing_support::EngineFixture {
protected:
    // A scene root with one child per listed component type, in that order.
    engine::GameObject* Build(const std::vector<std::string>& types) {
        nlohmann::json children = nlohmann::json::array();
        // The extra brace level makes "components" an array holding one object, so "InputManager"
        // gives [{"type":"InputManager"}] under a child of the same name.
        for (const auto& t : types) children.push_back({{"name", t}, {"components", {{{"type", t}}}}});
        const nlohmann::json doc = {{"root", {{"name", "Managers"}, {"children", children}}}};
        std::vector<std::string> errors;
        auto tmpl = engine::Template::Parse(doc, "test", &errors);
        EXPECT_TRUE(tmpl) << (errors.empty() ? "" : errors.front());
        return engine::Instantiate(*tmpl);
    }
    void SetUp() override {
        EngineFixture::SetUp();
        // Taken before a test builds the root, so TearDown can put back the value from before the
        // run.
        logWasOn = engine::Log::Enabled();
    }
    void TearDown() override {
        engine->Shutdown();  // the application root tears the singletons down
        EngineFixture::TearDown();
        engine::Log::SetEnabled(logWasOn);  // the root switches the log off for the run
    }
    bool logWasOn = false;
};

TEST_F(AppManagerTest, CreatesThePlainSingletonsInOrderAndDestroysThemInReverse) {
    Build({"AudioManager", "AppManager"});
    ASSERT_TRUE(AppManager::Instance());
    EXPECT_TRUE(AppManager::Instance()->IsInitialized());
    EXPECT_EQ(AppManager::Instance()->CurStep(), "");
    EXPECT_FALSE(engine::Log::Enabled());
    const std::vector<std::string> created = {"+GPGSManager", "+GameSettingManager", "+DataManager", "+ResourceManager",
                                              "+SpawnMaster", "+NetworkManager",     "+UserInfo"};
    EXPECT_EQ(AppManager::LifecycleTrace(), created);
    ASSERT_TRUE(UserInfo::Instance());

    engine->Shutdown();
    // The trace keeps growing over the shutdown: the seven creations stay at the front and the
    // same seven follow in reverse, 14 entries in all.
    const std::vector<std::string> all = {
        "+GPGSManager",     "+GameSettingManager", "+DataManager",        "+ResourceManager", "+SpawnMaster",
        "+NetworkManager",  "+UserInfo",           "-UserInfo",           "-NetworkManager",  "-SpawnMaster",
        "-ResourceManager", "-DataManager",        "-GameSettingManager", "-GPGSManager"};
    EXPECT_EQ(AppManager::LifecycleTrace(), all);
    EXPECT_EQ(UserInfo::Instance(), nullptr);
    EXPECT_EQ(GameSettingManager::Instance(), nullptr);
    // teardown saved the sound switches and the profile entry
    EXPECT_TRUE(engine->prefs().HasKey("InAppSettings"));
    EXPECT_TRUE(engine->prefs().HasKey(UserInfo::EntryName()));
}

TEST_F(AppManagerTest, TheAudioPlayerFollowsTheSoundSwitchesOnlyIfItCameFirst) {
    engine->prefs().SetString("InAppSettings", R"({"isOffBGM":true,"isOffSFX":false})");
    Build({"AudioManager", "AppManager"});
    AudioManager* audio = AudioManager::Instance();
    ASSERT_TRUE(audio);
    // A switched-off channel reads -80 here; an untouched one reads 0, as the next test shows.
    EXPECT_EQ(audio->GetMixerParameter("BGMVolume"), -80.f);
    GameSettingManager::SetIsOffSFX(true);
    EXPECT_EQ(audio->GetMixerParameter("SFXVolume"), -80.f);
}

TEST_F(AppManagerTest, AnAudioPlayerMadeAfterTheRootIsNotHookedUp) {
    engine->prefs().SetString("InAppSettings", R"({"isOffBGM":true,"isOffSFX":true})");
    Build({"AppManager", "AudioManager"});
    AudioManager* audio = AudioManager::Instance();
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->GetMixerParameter("BGMVolume"), 0.f);
    // The stored switch is already on, so it goes off and on again to give a listener a real
    // change; the volume still stays at 0.
    GameSettingManager::SetIsOffSFX(false);
    GameSettingManager::SetIsOffSFX(true);
    EXPECT_EQ(audio->GetMixerParameter("SFXVolume"), 0.f);
}

TEST_F(AppManagerTest, ASecondComponentSingletonDestroysItsOwnObject) {
    engine::GameObject* root = Build({"InputManager", "InputManager"});
    InputManager* first = root->Child(0)->GetComponent<InputManager>();
    // An ObjectRef turns false once its object is gone, which a raw pointer would not do; it is
    // checked after one frame has run.
    engine::ObjectRef second = root->Child(1);
    EXPECT_EQ(InputManager::Instance(), first);
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(InputManager::Instance(), first);
}

TEST_F(AppManagerTest, ADevelopmentSwitchStartsTheProfileAtAGivenLevel) {
    GameSettingManager::SetOverride("CreateNewUser", "true");
    GameSettingManager::SetOverride("NewUserLevel", "12");
    Build({"AudioManager", "AppManager"});
    // Cleared after Build, since the new profile takes its level from the overrides during Build.
    GameSettingManager::ClearOverrides();
    EXPECT_EQ(UserInfo::Instance()->CurLevel(), 12);
}

}  // namespace
