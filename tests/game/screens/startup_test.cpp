// The start step's signed-in paths, with a game-services provider and a
// backend that answer as the test says: the trace, the stored way in, the
// backend's coins on home, the update box of an app the backend no longer
// accepts, and the home character following an item equipped elsewhere.
#include <gtest/gtest.h>

#include <optional>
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

using namespace quorvane;

namespace {

// Reports whatever version holds when it is asked, so a test sets the field before Start(). The
// default 1.2 lies below the 1.3 that the fixture's backend demands.
struct VersionedPlatform : engine::HeadlessPlatform {
    std::string version = "1.2";
    std::string AppVersion() const override { return version; }
};

// Answers Authenticate inside the call itself, so the sign-in result arrives before the caller's
// next statement. IsAuthenticated stays false even after a successful sign-in, so callers have
// only the callback to learn the result from.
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

// Calls back before each request returns, so no test has to wait for a reply. Which login is used
// decides the outcome: the device ID is accepted, the custom ID is refused, and Google follows
// googleWorks.
struct FakeBackend : IBackendClient {
    bool googleWorks = true;
    nlohmann::json payload;
    bool loggedIn = false;
    // Passes exactly one non-null pointer, either the result or the error. Both point to locals of
    // this function, so a callback must copy what it wants to keep.
    void Answer(const LoginCallback& callback, bool ok) {
        if (!ok) {
            BackendError error{"refused", "refused"};
            callback(nullptr, &error);
            return;
        }
        // Set before the callback runs, so code inside it that asks IsClientLoggedIn() already
        // sees true. A refusal leaves the flag as it was.
        loggedIn = true;
        BackendLoginResult result{"ABCDEF123", false, payload};
        callback(&result, nullptr);
    }
    bool IsClientLoggedIn() const override { return loggedIn; }
    void LoginWithAndroidDeviceID(const std::string&, const std::string&, const std::string&,
                                  const PlayerInfoRequestParams&, LoginCallback callback) override {
        Answer(callback, true);
    }
    void LoginWithCustomID(const std::string&, const PlayerInfoRequestParams&, LoginCallback callback) override {
        Answer(callback, false);
    }
    void LoginWithGoogleAccount(const std::string&, const PlayerInfoRequestParams&, LoginCallback callback) override {
        Answer(callback, googleWorks);
    }
    void LinkGoogleAccount(const std::string&, bool, SimpleCallback callback) override { callback(nullptr); }
    void UpdateUserTitleDisplayName(const std::string& name, DisplayNameCallback callback) override {
        callback(&name, nullptr);
    }
    void UpdateUserData(const std::map<std::string, std::string>&, SimpleCallback callback) override {
        callback(nullptr);
    }
    void ExecuteCloudScript(const std::string&, const nlohmann::json&, CloudScriptCallback callback) override {
        // A JSON null, passed by a valid pointer with no error: the script succeeded but returned
        // nothing.
        const nlohmann::json none;
        callback(&none, nullptr);
    }
    void GetTime(TimeCallback callback) override {
        const TimePoint now = std::chrono::system_clock::now();
        callback(&now, nullptr);
    }
};

// Installs both fakes before each test but leaves starting the app to the test, which can first
// change what they answer. Ownership moves to the managers; gameServices and backend are plain
// pointers for adjusting the fakes and must not be used once TearDown has replaced them.
class SignedInStartUp : public testing::Test {
protected:
    void SetUp() override {
        auto services = std::make_unique<FakeGameServices>();
        gameServices = services.get();
        GPGSManager::SetProvider(std::move(services));
        auto client = std::make_unique<FakeBackend>();
        backend = client.get();
        // The player owns PROJ_2, has it equipped and holds 500 CO. With a minimum of 1.3, the
        // platform's default 1.2 is too old, while 1.3 itself is accepted.
        backend->payload = {{"TitleData", {{"min_app_version", "1.3"}}},
                            {"UserVirtualCurrency", {{"CO", 500}}},
                            {"UserInventory", nlohmann::json::array({{{"ItemId", "PROJ_2"}}})},
                            {"UserData", {{"user_cur_equip_proj_id", {{"Value", "PROJ_2"}}}}}};
        NetworkManager::SetBackendClient(std::move(client));
    }
    void TearDown() override {
        // The app goes first, while the backend and provider it uses are still installed. It is
        // null when a test never called Start().
        if (app) app->Stop();
        app.reset();
        NetworkManager::SetBackendClient(nullptr);
        GPGSManager::SetProvider(nullptr);
        // The list of opened URLs is static, so an entry left here would spoil the count in a
        // later test.
        UrlOpener::ClearOpenedUrls();
    }
    // Call it once the fakes and the version are set, because the sign-in runs during start-up. A
    // failed ASSERT here returns from this helper only, not from the test that called it.
    void Start() {
        app = std::make_unique<GameApp>(platform);
        GameAppOptions options;
        options.assets = testing_support::SourceAssets();
        options.dataDir = dataDir.path();
        options.language = "en";
        std::string error;
        ASSERT_TRUE(app->Start(options, &error)) << error;
        app->engine().RunFrames(1);
    }
    UIManager_Game* ui() { return UIManagerBase::GetManager<UIManager_Game>(); }

    testing_support::TempDir dataDir;
    // Declared before app, which is built on it, so members destroyed in reverse order leave the
    // platform alive longer than the app.
    VersionedPlatform platform;
    std::unique_ptr<GameApp> app;
    FakeGameServices* gameServices = nullptr;
    FakeBackend* backend = nullptr;
};

// Both sign-ins succeed here, so the trace ends in 13G_S and the stored login type is Social.
// Version 1.2 against the minimum 1.3 then brings up the update box over a home screen that
// already shows the backend's 500 coins.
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
    // With No and Close hidden, Yes is the only button left, and pressing it opens one URL without
    // dismissing the box.
    EXPECT_FALSE(box->NoBtn()->gameObject()->activeSelf());
    EXPECT_FALSE(box->CloseBtn()->gameObject()->activeSelf());
    box->YesBtn()->onClick.Invoke();
    EXPECT_TRUE(box->isOpened());  // it never closes itself
    ASSERT_EQ(UrlOpener::OpenedUrls().size(), 1u);
    // The home character shows the item the backend says is equipped.
    app->engine().RunFrames(120);
    Character_v2* character = GameManager::Instance()->Character.Get();
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(character->Projectiles().empty());
    EXPECT_EQ(character->Projectiles().front()->TemplateKey(), "PROJ_2");
}

// The provider's refusal alone leads to the guest path, since googleWorks is still true. Version
// 1.3 equals the minimum, which shows that the limit is inclusive.
TEST_F(SignedInStartUp, ARefusedGameServicesSignInFallsBackToAGuestAndAnAcceptedAppGetsNoBox) {
    gameServices->signIn = false;
    platform.version = "1.3";
    Start();
    EXPECT_EQ(AppManager::Instance()->CurStep(), "13Gg_S");
    EXPECT_EQ(app->engine().prefs().GetString(AppManager::LOGIN_TYPE_KEY), "Guest");
    EXPECT_FALSE(UIManager_Overlay::GetMessageBoxUI()->isOpened());
}

// Here the provider signs in but the backend refuses the Google account, and the trace ends in the
// same 13Gg_S as a refused provider. Read part by part, 1.2.3 would be older than 1.3, yet no box
// opens because the text is not a plain decimal.
TEST_F(SignedInStartUp, AVersionThatIsNotADecimalNumberSkipsTheCheck) {
    backend->googleWorks = false;
    platform.version = "1.2.3";
    Start();
    EXPECT_EQ(AppManager::Instance()->CurStep(), "13Gg_S");
    EXPECT_FALSE(UIManager_Overlay::GetMessageBoxUI()->isOpened());
}

}  // namespace
