// The leaderboard panel in the game's own scene, over a scripted provider:
// what it shows for each answer (rows and own place, no rows, no answer,
// nobody signed in), in both languages, and that an answer of an earlier
// opening never overwrites a later one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/localization/Localization.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"
#include "game/online/GPGSManager.h"
#include "game/online/GameServicesProvider.h"
#include "game/root/GameApp.h"
#include "game/screens/LeaderboardUI.h"
#include "game/ui/MessageBoxUI.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;

namespace {

// Signed in or not; each board request waits until the test answers it.
struct ScriptedServices : IGameServicesProvider {
    bool authenticated = true;
    std::vector<std::pair<std::string, LeaderboardCallback>> asked;
    int shown = 0;
    void Activate() override {}
    bool IsAuthenticated() const override { return authenticated; }
    void Authenticate(AuthenticateCallback callback) override { callback(false); }
    std::string GetServerAuthCode() const override { return ""; }
    std::string GetUserDisplayName() const override { return ""; }
    void ReportScore(int64_t, const std::string&, ReportCallback) override {}
    void ShowLeaderboardUI() override {
        ++shown;
        LeaderboardUI::Show();
    }
    void LoadLeaderboard(const std::string& id, int count, LeaderboardCallback callback) override {
        EXPECT_EQ(count, LeaderboardUI::kRowCount);
        asked.emplace_back(id, std::move(callback));
    }
    // Answers the request for `id` made `nth` (0 the first) with `page` (null: the board could not be read).
    void Answer(const std::string& id, const LeaderboardPage* page, int nth = 0) {
        for (auto& [board, callback] : asked)
            if (board == id && nth-- == 0) return callback(page);
        ADD_FAILURE() << "no request for " << id;
    }
};

class LeaderboardPanel : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        auto provider = std::make_unique<ScriptedServices>();
        services = provider.get();
        GPGSManager::SetProvider(std::move(provider));
        app = std::make_unique<GameApp>(platform);
        GameAppOptions options;
        options.assets = testing_support::SourceAssets();
        options.dataDir = dataDir.path();
        options.language = GetParam();
        std::string error;
        ASSERT_TRUE(app->Start(options, &error)) << error;
        app->engine().RunFrames(1);
        panel = engine::Scene::Current()->FindComponent<LeaderboardUI>(true);
        ASSERT_NE(panel, nullptr);
        services->asked.clear();  // whatever the start-up asked for
    }
    void TearDown() override {
        if (app) app->Stop();
        app.reset();
        GPGSManager::SetProvider(nullptr);
    }
    std::string Text(const engine::Ref<engine::Label>& label) { return label.Get() ? label.Get()->text() : "(none)"; }
    static std::string Term(const char* key) { return engine::Localization::Term(key); }

    testing_support::TempDir dataDir;
    engine::HeadlessPlatform platform;
    std::unique_ptr<GameApp> app;
    ScriptedServices* services = nullptr;
    LeaderboardUI* panel = nullptr;
};

TEST_P(LeaderboardPanel, TheRankingButtonsPathOpensItAndItShowsEachBoardsRowsAndTheOwnPlace) {
    GPGSManager::Instance()->ShowLeaderboardUI();
    EXPECT_EQ(services->shown, 1);
    ASSERT_TRUE(panel->isOpened());
    EXPECT_EQ(Text(panel->titleTxt), Term("Leaderboard/Title"));
    EXPECT_EQ(Text(panel->titleTxt), std::string(GetParam()) == "ko" ? "랭킹" : "Rankings");
    EXPECT_EQ(Text(panel->highScoreTitleTxt), Term("Leaderboard/HighScore"));
    EXPECT_EQ(Text(panel->highScoreListTxt), Term("Leaderboard/Loading"));
    ASSERT_EQ(services->asked.size(), 2u);
    EXPECT_EQ(services->asked[0].first, GPGSManager::kHighScoreLeaderboardId);
    EXPECT_EQ(services->asked[1].first, GPGSManager::kTopStageLeaderboardId);

    LeaderboardPage scores;
    scores.Entries = {{0, "A1", "Mina", 420}, {1, "B2", "", 300}, {2, "C3", "Two\nLines", 300}};
    scores.Own = LeaderboardEntry{6, "Z9", "Me", 120};
    services->Answer(GPGSManager::kHighScoreLeaderboardId, &scores);
    EXPECT_EQ(Text(panel->highScoreListTxt), "1. Mina  420\n2. B2  300\n3. Two Lines  300");
    EXPECT_EQ(Text(panel->highScoreOwnTxt), engine::Localization::Format(Term("Leaderboard/Own"), {"7", "120"}));
    EXPECT_NE(Text(panel->highScoreOwnTxt).find("120"), std::string::npos);

    LeaderboardPage empty;
    services->Answer(GPGSManager::kTopStageLeaderboardId, &empty);
    EXPECT_EQ(Text(panel->topStageListTxt), Term("Leaderboard/Empty"));
    EXPECT_EQ(Text(panel->topStageOwnTxt), Term("Leaderboard/NoRecord"));
}

TEST_P(LeaderboardPanel, NoAnswerNobodySignedInAndAnEarlierOpeningsLateAnswerEachShowWhatIsSo) {
    panel->Open();
    services->Answer(GPGSManager::kHighScoreLeaderboardId, nullptr);
    EXPECT_EQ(Text(panel->highScoreListTxt), Term("Leaderboard/Failed"));
    EXPECT_EQ(Text(panel->highScoreOwnTxt), "");

    // Opened again: the first opening's answer for the other board comes late and is dropped.
    panel->Close();
    panel->Open();
    LeaderboardPage late;
    late.Entries = {{0, "old", "Old", 1}};
    services->Answer(GPGSManager::kTopStageLeaderboardId, &late, 0);
    EXPECT_EQ(Text(panel->topStageListTxt), Term("Leaderboard/Loading"));
    LeaderboardPage fresh;
    fresh.Entries = {{0, "new", "New", 9}};
    services->Answer(GPGSManager::kTopStageLeaderboardId, &fresh, 1);
    EXPECT_EQ(Text(panel->topStageListTxt), "1. New  9");

    // Not signed in to the game services: nothing is asked, the panel says so.
    services->asked.clear();
    services->authenticated = false;
    panel->Close();
    panel->Open();
    EXPECT_TRUE(services->asked.empty());
    EXPECT_EQ(Text(panel->highScoreListTxt), Term("Leaderboard/NotSignedIn"));
    EXPECT_EQ(Text(panel->topStageListTxt), Term("Leaderboard/NotSignedIn"));
}

// A home dialog like the others: the back key closes it, and asks nothing more.
TEST_P(LeaderboardPanel, TheBackKeyClosesItWithoutTheQuitPrompt) {
    GPGSManager::Instance()->ShowLeaderboardUI();
    ASSERT_TRUE(panel->isOpened());
    platform.QueueBackKey();
    app->engine().RunFrames(1);
    EXPECT_FALSE(panel->isOpened());
    const MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isOpened()) << "the quit prompt showed over the rankings";
    // Closed, the queue is empty again: the next back key asks whether to quit.
    platform.QueueBackKey();
    app->engine().RunFrames(1);
    EXPECT_TRUE(box->isOpened());
}

INSTANTIATE_TEST_SUITE_P(Languages, LeaderboardPanel, testing::Values("en", "ko"));

}  // namespace
