// The start step's signed-in paths, with a game-services provider and a
// backend that answer as the test says: the trace, the stored way in, the
// backend's coins on home, the update box of an app the backend no longer
// accepts, and the home character following an item equipped elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Label.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Projectile.h"
#include "game/online/BackendClient.h"
#include "game/online/GPGSManager.h"
#include "game/online/GameServicesProvider.h"
#include "game/online/NetworkManager.h"
#include "game/online/UrlOpener.h"
#include "game/root/AppManager.h"
#include "game/root/GameApp.h"
#include "game/screens/UIManager_Game.h"
#include "game/screens/UserGoldUI.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FakeBackend.h"

using namespace quorvane;
using testing_support::FakeBackend;

namespace {

// Version 1.2 lies below the payload's min_app_version of 1.3, so by default a test runs an app
// that is too old. A test that wants another version must set it before Start().
struct VersionedPlatform : engine::HeadlessPlatform {
    std::string version = "1.2";
    std::string AppVersion() const override { return version; }
};

// Authenticate answers inside the call itself, so no frame or delivery is needed for this part of
// the sign-in. The answer is read from signIn at that moment, so a test changes it before Start().
struct FakeGameServices : IGameServicesProvider {
    bool signIn = true;
    void Activate() override {}
    bool IsAuthenticated() const override { return false; }
    void Authenticate(AuthenticateCallback callback) override { callback(signIn); }
    std::string GetServerAuthCode() const override { return "auth-code"; }
    std::string GetUserDisplayName() const override { return "Mina"; }
    void ReportScore(int64_t, const std::string&, ReportCallback) override {}
    void ShowLeaderboardUI() override {}
};

class SignedInStartUp : public testing::Test {
protected:
    void SetUp() override {
        auto services = std::make_unique<FakeGameServices>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. It
        // lets a test change the answer later, and must not be used once TearDown has replaced the
        // provider.
        gameServices = services.get();
        GPGSManager::SetProvider(std::move(services));
        // Nobody signed in yet; the Google account and the device sign in (a
        // custom id does not), both with the same player information.
        auto client = std::make_unique<FakeBackend>();
        backend = client.get();
        backend->loggedIn = false;
        // json::array makes the one-item inventory a list explicitly, instead of leaving the
        // nested braces to the library's choice between object and array. The equipped id also
        // appears in the inventory, so the player owns what is equipped.
        const nlohmann::json payload = {{"TitleData", {{"min_app_version", "1.3"}}},
                                        {"UserVirtualCurrency", {{"CO", 500}}},
                                        {"UserInventory", nlohmann::json::array({{{"ItemId", "PROJ_2"}}})},
                                        {"UserData", {{"user_cur_equip_proj_id", {{"Value", "PROJ_2"}}}}}};
        backend->answers["LoginWithGoogleAccount"] = FakeBackend::Answer::SignedIn("ABCDEF123", payload);
        backend->answers["LoginWithAndroidDeviceID"] = FakeBackend::Answer::SignedIn("ABCDEF123", payload);
        backend->answers["LoginWithCustomID"] = FakeBackend::Answer::Refused();
        backend->answers["GetTime"] = FakeBackend::Answer::At(std::chrono::system_clock::now());
        NetworkManager::SetBackendClient(std::move(client));
    }
    void TearDown() override {
        // The app stops and is destroyed while the backend client and the provider are still set,
        // so nothing it does on the way out finds them gone. The check covers a test that ended
        // before Start() created the app.
        if (app) app->Stop();
        app.reset();
        NetworkManager::SetBackendClient(nullptr);
        GPGSManager::SetProvider(nullptr);
        // Opened addresses are kept statically and would carry over into the next test, upsetting
        // a count such as the exact 1 below.
        UrlOpener::ClearOpenedUrls();
    }
    // Everything a test varies must be set before this call. The one frame lets the start step
    // run, then Deliver hands over the backend's answers; the tests expect the sign-in to be
    // settled when it returns, even if a refused login is followed by a second one. A failed
    // ASSERT leaves only this function, not the calling test.
    void Start() {
        app = std::make_unique<GameApp>(platform);
        GameAppOptions options;
        options.assets = testing_support::SourceAssets();
        options.dataDir = dataDir.path();
        options.language = "en";
        std::string error;
        ASSERT_TRUE(app->Start(options, &error)) << error;
        app->engine().RunFrames(1);
        backend->Deliver();
    }
    UIManager_Game* ui() { return UIManagerBase::GetManager<UIManager_Game>(); }

    testing_support::TempDir dataDir;
    VersionedPlatform platform;
    std::unique_ptr<GameApp> app;
    FakeGameServices* gameServices = nullptr;
    FakeBackend* backend = nullptr;
};

TEST_F(SignedInStartUp, AGoogleSignInShowsTheBackendsCoinsAndAnAppTooOldCanOnlyGoToTheStore) {
    Start();
    AppManager* root = AppManager::Instance();
    EXPECT_EQ(root->CurStep(), "13G_S");
    EXPECT_EQ(root->CurStepHistory(), (std::vector<std::string>{"1", "13", "13G", "13G_S"}));
    EXPECT_EQ(app->engine().prefs().GetString(AppManager::LOGIN_TYPE_KEY), "Social");
    ScreenLockUI* lock = UIManagerBase::GetManager<UIManager_Overlay>()->ScreenLockUI();
    EXPECT_FALSE(lock->isOpened());
    EXPECT_EQ(ui()->UserGoldUI()->GoldAmountTxt()->text(), "500");
    MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI();
    ASSERT_TRUE(box->isOpened());
    EXPECT_EQ(box->MessageTxt()->text(), engine::Localization::Term("Message/0"));
    // With No and Close hidden, Yes is the only button left to press.
    EXPECT_FALSE(box->NoBtn()->gameObject()->activeSelf());
    EXPECT_FALSE(box->CloseBtn()->gameObject()->activeSelf());
    box->YesBtn()->onClick.Invoke();
    EXPECT_TRUE(box->isOpened());  // it never closes itself
    ASSERT_EQ(UrlOpener::OpenedUrls().size(), 1u);
    // The home character shows the item the backend says is equipped.
    app->engine().RunFrames(120);
    Character_v2* character = GameManager::Instance()->Character.Get();
    // Calling front() on an empty container is undefined, so the test must end here if there is no
    // projectile.
    ASSERT_FALSE(character->Projectiles().empty());
    EXPECT_EQ(character->Projectiles().front()->TemplateKey(), "PROJ_2");
}

// Version 1.3 equals the minimum exactly, which pins the boundary: equal is accepted, only lower
// brings up the box. The login accepted here is the device's, as the custom id is refused.
TEST_F(SignedInStartUp, ARefusedGameServicesSignInFallsBackToAGuestAndAnAcceptedAppGetsNoBox) {
    gameServices->signIn = false;
    platform.version = "1.3";
    Start();
    EXPECT_EQ(AppManager::Instance()->CurStep(), "13Gg_S");
    EXPECT_EQ(app->engine().prefs().GetString(AppManager::LOGIN_TYPE_KEY), "Guest");
    EXPECT_FALSE(UIManager_Overlay::GetMessageBoxUI()->isOpened());
}

// Were only the leading 1.2 read, it would fall below 1.3 and open the box, so a closed box shows
// that no comparison took place. Here the provider signs in but the backend refuses the Google
// login, which ends in the same guest step as a refusal by the provider.
TEST_F(SignedInStartUp, AVersionThatIsNotADecimalNumberSkipsTheCheck) {
    backend->answers["LoginWithGoogleAccount"] = FakeBackend::Answer::Refused();
    platform.version = "1.2.3";
    Start();
    EXPECT_EQ(AppManager::Instance()->CurStep(), "13Gg_S");
    EXPECT_FALSE(UIManager_Overlay::GetMessageBoxUI()->isOpened());
}

}  // namespace
