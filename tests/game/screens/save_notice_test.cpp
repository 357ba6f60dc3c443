// Save problems reach the player in the game's own message box, once, at a
// calm moment, in the player's language, saying what was kept and where: saved
// data found damaged at start, and a save that fails during play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Label.h"
#include "game/gameplay/GameManager.h"
#include "game/profile/UserInfo.h"
#include "game/root/GameApp.h"
#include "game/screens/SaveNotice.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;
namespace fs = std::filesystem;

namespace {

class SaveNoticeTest : public testing::Test {
protected:
    void TearDown() override {
        if (app) app->Stop();
        app.reset();
    }
    void Start(const std::string& language) {
        app = std::make_unique<GameApp>(platform);
        GameAppOptions options;
        options.assets = testing_support::SourceAssets();
        options.dataDir = data;
        options.language = language;
        std::string error;
        ASSERT_TRUE(app->Start(options, &error)) << error;
    }
    void Frames(int n) { app->engine().RunFrames(n); }
    MessageBoxUI* Box() { return UIManager_Overlay::GetMessageBoxUI(); }
    bool BoxShows(const std::string& message) { return Box()->isOpened() && Box()->MessageTxt()->text() == message; }
    // The kept files of the data directory whose names start with `prefix`.
    std::vector<std::string> Kept(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
        return names;
    }

    testing_support::TempDir dir;
    fs::path data = dir.path() / "data";
    engine::HeadlessPlatform platform;
    std::unique_ptr<GameApp> app;
};

TEST_F(SaveNoticeTest, DamagedSavedDataFoundAtStartIsToldOnceWithWhereTheOldDataWasKept) {
    struct Case {
        const char* what;
        std::string prefsText;
        std::string keptPrefix;
    };
    const Case cases[] = {
        {"the preferences file", "{ not json", "prefs.json.damaged-"},
        {"the profile entry", nlohmann::json{{UserInfo::EntryName(), "edited by hand"}}.dump(), "profile-damaged-"},
    };
    for (const char* language : {"en", "ko"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.what);
            TearDown();
            fs::remove_all(data);
            fs::create_directories(data);
            std::ofstream(data / "prefs.json") << c.prefsText;
            Start(language);
            Frames(150);  // the start-up's screen lock has gone, and half a second of calm
            const std::vector<std::string> kept = Kept(c.keptPrefix);
            ASSERT_EQ(kept.size(), 1u);
            const std::string message = engine::Localization::Format(
                engine::Localization::Term("Message/SaveDamagedKept"), {SaveNotice::Shown(data.string()), kept[0]});
            ASSERT_TRUE(BoxShows(message)) << (Box()->isOpened() ? Box()->MessageTxt()->text() : "no box");
            EXPECT_EQ(Box()->TitleTxt()->text(), engine::Localization::Term("Common/알림"));
            EXPECT_EQ(Box()->YesBtnLabel()->text(), engine::Localization::Term("Common/확인"));
            Box()->YesBtn()->onClick.Invoke();
            EXPECT_FALSE(Box()->isOpened());
            Frames(120);
            EXPECT_FALSE(Box()->isOpened()) << "told twice";
        }
}

TEST_F(SaveNoticeTest, ASaveThatFailsDuringPlayIsToldOnceThePlayIsOverAndOnlyOnce) {
    Start("en");
    Frames(150);
    ASSERT_FALSE(Box()->isOpened());
    // The data directory goes away under the game (an unplugged drive, a removed folder).
    fs::remove_all(data);
    GameManager::Instance()->IsPlaying = true;
    EXPECT_FALSE(UserInfo::Instance()->SaveToLocal());
    Frames(120);
    EXPECT_FALSE(Box()->isOpened()) << "play was interrupted";
    GameManager::Instance()->IsPlaying = false;
    Frames(40);
    ASSERT_TRUE(Box()->isOpened());
    const std::string shown = Box()->MessageTxt()->text();
    const std::string prefsFile = SaveNotice::Shown((data / "prefs.json").string());
    EXPECT_NE(shown.find(prefsFile), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind(engine::Localization::Term("Message/SaveNotWritten").substr(0, 20), 0), 0u) << shown;
    // Another message replacing it before it was read: it comes back once that one is gone.
    UIManager_Overlay::ShowMessageBoxUI("Other", "another message", "OK",
                                        [] { UIManager_Overlay::GetMessageBoxUI()->Close(); });
    Frames(2);
    Box()->YesBtn()->onClick.Invoke();
    Frames(40);
    ASSERT_TRUE(BoxShows(shown));
    Box()->YesBtn()->onClick.Invoke();
    // A later failure of the same kind is not told again.
    EXPECT_FALSE(UserInfo::Instance()->SaveToLocal());
    Frames(120);
    EXPECT_FALSE(Box()->isOpened());
}

}  // namespace
