/*
 * Checks small pieces of game logic: letterbox geometry, angles, challenge indices, lookup
 * functions, settings, the device id and offline flags. The geometry and lookup tests call static
 * functions on plain values and need no engine. The others run in an engine fixture, whose
 * preferences carry values from one instance or store to the next. Singletons outlive a single
 * test body, so the fixtures that create them also destroy them, before the engine goes away.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/core/CameraResolution.h"
#include "game/core/GLOBAL.h"
#include "game/core/GameSettingManager.h"
#include "game/core/Helper.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;

namespace {

TEST(CameraResolution, LetterboxKeepsTheTargetRatio) {
    struct Case {
        float w, h;
        engine::Rect expected;
    };
    // The target ratio is 9/16 = 0.5625. For 900x1800 the screen ratio is 0.5, so the height is
    // 0.5/0.5625 = 0.8889 and half the rest, 0.0556, lies above. For 1200x1600 it is 0.75, so the
    // width is 0.5625/0.75 = 0.75 with 0.125 on the left.
    const Case cases[] = {
        {1080, 1920, {0, 0, 1, 1}},                   // exactly 9:16 takes the width branch
        {900, 1800, {0, 0.0555556f, 1, 0.8888889f}},  // 9:18 is narrower: bars above and below
        {1200, 1600, {0.125f, 0, 0.75f, 1}},          // 3:4 is wider: bars left and right
    };
    for (const auto& c : cases) {
        const engine::Rect r = CameraResolution::Letterbox({0, 0, 1, 1}, c.w, c.h, 9, 16);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.expected.y, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(r.width, c.expected.width, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(r.height, c.expected.height, 1e-5) << c.w << "x" << c.h;
    }
}

TEST(Helper, AngleToLiesInZeroTo360) {
    // Straight down is -90 degrees in the usual signed form, so it must come out as -90 + 360 =
    // 270.
    EXPECT_FLOAT_EQ(Helper::AngleTo({0, 0}, {0, -1}), 270.f);
    EXPECT_FLOAT_EQ(Helper::AngleTo({3, 4}, {3, 4}), 0.f);
    EXPECT_FLOAT_EQ(Helper::AngleTo({0, 0}, {-1, 0}), 180.f);
    // The angle is a tiny negative one, about -6e-8 degrees. Adding 360 to it in float rounds to
    // exactly 360, which lies outside the half-open range, so this case needs handling beyond a
    // plain wrap.
    const float almostFull = Helper::AngleTo({0, 0}, {1, -1e-9f});
    EXPECT_GE(almostFull, 0.f);
    EXPECT_LT(almostFull, 360.f);
    const engine::Vector2 p = Helper::RoundPos(90, 2);
    // The cosine of 90 degrees is not exactly 0 in floating point, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
}

TEST(GLOBAL, ChallengeIndicesCountStagesFromOne) {
    // A set holds five stages and stages count from 1, so the values follow (n - 1) / 5 and (n -
    // 1) % 5: stage 6 gives set 1, position 0.
    EXPECT_EQ(GLOBAL::CalculateChallengeSetIdx(1), 0);
    EXPECT_EQ(GLOBAL::CalculateChallengeSetIdx(5), 0);
    EXPECT_EQ(GLOBAL::CalculateChallengeSetIdx(6), 1);
    EXPECT_EQ(GLOBAL::CalculateChallengeStageIdx(5), 4);
    EXPECT_EQ(GLOBAL::CalculateChallengeStageIdx(6), 0);
    // truncation toward zero and the dividend's sign, as the integer rules give
    EXPECT_EQ(GLOBAL::CalculateChallengeSetIdx(0), 0);
    // Here (0 - 1) / 5 truncates to 0 while (0 - 1) % 5 keeps the minus sign, so a caller passing
    // 0 gets an index it cannot use on an array.
    EXPECT_EQ(GLOBAL::CalculateChallengeStageIdx(0), -1);
}

TEST(GLOBAL, LevelEffectIdsAndClassLooks) {
    // The numbers do not follow the order of this list (LV_EF_7 stands before LV_EF_6), and a
    // value outside the listed types gives an empty id.
    const std::pair<EEffectType, const char*> ids[] = {
        {EEffectType::SecondAttack, "LV_EF_1"},
        {EEffectType::BonusAttack, "LV_EF_2"},
        {EEffectType::LastLife, "LV_EF_3"},
        {EEffectType::ProjectileSpeedUp, "LV_EF_4"},
        {EEffectType::GoldArmyTransformation, "LV_EF_5"},
        {EEffectType::ComboTimeInc, "LV_EF_7"},
        {EEffectType::BonusExp, "LV_EF_6"},
        {static_cast<EEffectType>(9), ""},
    };
    for (auto [type, id] : ids) EXPECT_EQ(GLOBAL::GetLevelEffectID(type), id) << static_cast<int>(type);
    EXPECT_EQ(GLOBAL::GetClassColor(EClass::Legend).ToHtml(), "#F65B5BFF");
    EXPECT_EQ(GLOBAL::GetClassColor(EClass::Rare).ToHtml(), "#BFE2FFFF");
    EXPECT_EQ(GLOBAL::GetClassColor(EClass::Normal), engine::Color::White());
    EXPECT_EQ(GLOBAL::GetClassText(EClass::Legend), "Legend");
    EXPECT_EQ(GLOBAL::GetClassText(static_cast<EClass>(7)), "Normal");
}

struct Counter : BaseSingleton<Counter> {
    // Must point at a live int before CreateInstance runs, because the creation hook writes
    // through it.
    static inline int* count = nullptr;
    void OnCreateInstance() override { ++*count; }
};

class SettingsTest : public testing_support::EngineFixture {
protected:
    void TearDown() override {
        // Destroying the manager writes the sound switches to the engine's preferences, so it has
        // to come before the engine fixture is taken down.
        GameSettingManager::DestroyInstance();
        EngineFixture::TearDown();
    }
};

TEST_F(SettingsTest, FirstRunHasSoundOnAndTeardownStoresTheSwitches) {
    int created = 0;
    Counter::count = &created;
    Counter* a = Counter::CreateInstance();
    // A second call returns the existing object and does not run the creation hook again, so the
    // count stays at 1.
    EXPECT_EQ(Counter::CreateInstance(), a);
    EXPECT_EQ(created, 1);
    Counter::DestroyInstance();
    EXPECT_EQ(Counter::Instance(), nullptr);

    GameSettingManager::CreateInstance();
    EXPECT_FALSE(GameSettingManager::IsOffBGM());
    EXPECT_FALSE(GameSettingManager::IsOffSFX());
    GameSettingManager::SetIsOffSFX(true);
    GameSettingManager::DestroyInstance();
    // Compared as parsed JSON, so member order and spacing in the stored text do not matter.
    const auto stored = nlohmann::json::parse(engine->prefs().GetString("InAppSettings"));
    EXPECT_EQ(stored, (nlohmann::json{{"isOffBGM", false}, {"isOffSFX", true}}));

    // The new instance starts from the stored record, not from the first-run defaults.
    GameSettingManager::CreateInstance();
    EXPECT_TRUE(GameSettingManager::IsOffSFX());
}

TEST_F(SettingsTest, WritingASwitchAlwaysRaisesItsEvent) {
    GameSettingManager::CreateInstance();
    std::vector<bool> seen;
    GameSettingManager::Instance()->OnChangedBGM.Subscribe([&](bool v) { seen.push_back(v); });
    GameSettingManager::SetIsOffBGM(false);  // the value it already has
    GameSettingManager::SetIsOffBGM(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(SettingsTest, DevelopmentSwitchesAnswerOffWhateverTheRecordHolds) {
    GameSettingManager::SetOverride("useLocalLogin", "true");
    GameSettingManager::SetOverride("forcedStageId", "boss_1_1");
    GameSettingManager::CreateInstance();
    // The overrides are copied into the record when the instance is created, so clearing them here
    // leaves data.useLocalLogin true, while the static getters still answer off.
    GameSettingManager::ClearOverrides();
    EXPECT_TRUE(GameSettingManager::Instance()->data.useLocalLogin);
    EXPECT_FALSE(GameSettingManager::UseLocalLogin());
    EXPECT_FALSE(GameSettingManager::UseCustomID());
    EXPECT_EQ(GameSettingManager::ForcedStagdId(), "");
}

TEST_F(SettingsTest, ClassDrawBands) {
    GameSettingManager::CreateInstance();
    auto& data = GameSettingManager::Instance()->data;
    data.legendPerc100 = 10;
    data.rarePerc100 = 30;
    // Every draw 0..99 lands in its band: count the classes over many draws
    // and check that each band's share is near its percentage.
    int counts[3] = {0, 0, 0};
    // The class value serves as the index: 0 Normal, 1 Rare, 2 Legend. With 20000 draws the
    // standard deviation of a share is at most about 0.0035, so the 0.015 tolerance leaves more
    // than four of them.
    for (int i = 0; i < 20000; ++i) ++counts[static_cast<int>(GameSettingManager::GetRandomClass())];
    EXPECT_NEAR(counts[2] / 20000.0, 0.10, 0.015);
    EXPECT_NEAR(counts[1] / 20000.0, 0.30, 0.015);
    EXPECT_NEAR(counts[0] / 20000.0, 0.60, 0.015);
    // With no percentage set at all the draw must still give a class, and that is Normal.
    data.legendPerc100 = data.rarePerc100 = data.normalPerc100 = 0;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(GameSettingManager::GetRandomClass(), EClass::Normal);
}

TEST_F(SettingsTest, ABrokenSettingsRecordIsNamed) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"kind":"GameSettings","BossClearExp":"forty"})", "\"BossClearExp\" must be a whole number"},
        {R"({"kind":"GameSettings","BossClearXp":40})", "\"BossClearXp\" is not a field"},
        {R"({"kind":"GameSettings","forcedStageType":5})", "forcedStageType"},
    };
    for (const auto& c : cases) {
        GameSettingsAsset a;
        std::string error;
        EXPECT_FALSE(a.FromJson(nlohmann::json::parse(c.json), &error)) << c.json;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
    GameSettingsAsset a;
    std::string error;
    EXPECT_FALSE(a.SetField("NewUserLevel", "ten", &error));
    // CustomID is a text field, so digits are kept as the string "12345" and not read as a number.
    EXPECT_TRUE(a.SetField("CustomID", "12345", &error));
    EXPECT_EQ(a.CustomID, "12345");
}

}  // namespace

namespace {

class DeviceIdTest : public testing_support::EngineFixture {};

TEST_F(DeviceIdTest, MadeOncePerDataDirectoryAndKept) {
    const std::string id = GLOBAL::GetDeviceId();
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(GLOBAL::GetDeviceId(), id);
    // A second store opened on the same directory while the first is still open finds the id, so
    // it was written to disk when it was made and not held back until shutdown.
    engine::Prefs reopened;
    ASSERT_TRUE(reopened.Open(engine->prefs().DataDir()));
    EXPECT_EQ(reopened.GetString(GLOBAL::DEVICE_ID_KEY), id);
}

}  // namespace

namespace {

class OfflineFlagsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        UserInfo::CreateInstance();
    }
    void TearDown() override {
        // The profile goes first, while the engine it was created under is still up.
        UserInfo::DestroyInstance();
        EngineFixture::TearDown();
    }
};

TEST_F(OfflineFlagsTest, FlagsAreAddedLocallyAndReportedAsLocal) {
    std::vector<std::string> results, lines;
    const bool was = engine::Log::Enabled();
    engine::Log::SetEnabled(true);
    engine::Log::SetSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    NetworkManager::SetTutorialFlag(ETutorialFlag::IngameTutorial_2,
                                    [&](const std::string& r) { results.push_back(r); });
    // A null callback is accepted: the flag is still added and logged, but results gets no entry
    // for this call.
    NetworkManager::SetTutorialFlag(ETutorialFlag::IngameTutorial_3, nullptr);
    NetworkManager::SetUserEventFlag(EUserEventFlag::ReviewReward, [&](const std::string& r) { results.push_back(r); });
    // The sink holds a reference to the local lines, so it is removed before the checks, where a
    // failed ASSERT would leave the function early.
    engine::Log::SetSink({});
    engine::Log::SetEnabled(was);
    // 6 is binary 110: the two tutorial flags are separate bits, and adding the second keeps the
    // first.
    EXPECT_EQ(static_cast<int>(UserInfo::Instance()->TutorialFlag()), 6);
    EXPECT_TRUE(UserInfo::Instance()->IsClearedUserEvent(EUserEventFlag::ReviewReward));
    EXPECT_EQ(results, (std::vector<std::string>{"RESULT_LOCAL_PROC", "RESULT_LOCAL_PROC"}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "TutorialFlag(IngameTutorial_2, IngameTutorial_3) AddFlag(IngameTutorial_3) >> 6");
    EXPECT_EQ(lines[2], "SetUserEventFlag(ReviewReward) AddFlag(ReviewReward) >> 1");
}

}  // namespace
