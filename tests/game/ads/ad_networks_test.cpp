// The two ad networks of the desktop game under the ads facade, in the whole
// game scene: the house network's clips (loading, playing on real time, the
// close control, what the caller hears and when, reloading after a shown
// video, failed loads), the server's network against a real quorvane-server
// (readiness, priority, the finished report one frame late), and the result
// screen's video reward paying once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/UISystem.h"
#include "game/ads/AdPlayerUI.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsServerLink.h"
#include "game/ads/GoogleAdsController.h"
#include "game/ads/HouseAdsNetwork.h"
#include "game/ads/ServerAdsNetwork.h"
#include "game/ads/VideoAdsController.h"
#include "game/hud/IngameResultUI.h"
#include "game/online/MainThreadDispatcher.h"
#include "game/online/NetworkManager.h"
#include "game/online/UrlOpener.h"
#include "game/profile/UserInfo.h"
#include "game/root/GameApp.h"
#include "game/screens/UIManager_Game.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/server/support/ServerHarness.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FakeBackend.h"

using namespace quorvane;

namespace {

// The frame is kept beside the result so that a test can tell not only what was heard but exactly
// how late.
struct Heard {
    AdShowResult result;
    uint64_t frame;
};

// Runs the whole game without a window, frame by frame. Tests ask the facade for a video, move the
// frames on, and read the shared player panel and the answers gathered in `heard`.
class AdGame : public ::testing::Test {
protected:
    // The game stops before the statics it uses are cleared. Those outlive a test, so a server
    // link, backend or opened page left behind would reach the next one. The log sink has to go as
    // well, because a test's sink may capture this fixture.
    void TearDown() override {
        if (app) app->Stop();
        app.reset();
        AdsServerLink::Clear();
        NetworkManager::SetBackendClient(nullptr);
        UrlOpener::ClearOpenedUrls();
        engine::Log::SetSink(nullptr);
        engine::Log::SetEnabled(false);
    }
    // Starts the game; `arrange` runs on the scene before its first frame (the
    // ad networks start on that frame).
    void Start(const std::function<void()>& arrange = {}) {
        app = std::make_unique<GameApp>(platform);
        GameAppOptions options;
        options.assets = testing_support::SourceAssets();
        options.dataDir = dataDir.path();
        options.language = "en";
        std::string error;
        ASSERT_TRUE(app->Start(options, &error)) << error;
        ASSERT_TRUE(ads());
        if (arrange) arrange();
        Frames(1);
    }
    void Frames(int n) { app->engine().RunFrames(n); }
    // Counts 60 frames to a second and rounds to the nearest frame: 4.9 s gives 294 frames and 0.2
    // s gives 12.
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
    // Runs frames (giving the worker thread time) until `done`, at most 10 s of wall time.
    bool FramesUntil(const std::function<bool()>& done) {
        // The limit is wall time, since the awaited answer comes from a real server process and
        // not from the game's frames. The condition is tested before the first frame, so one that
        // already holds costs none.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static AdsManager* ads() { return AdsManager::Instance(); }
    // The facade's field is cast down to the concrete controller; the result is null if another
    // kind of controller sits there.
    static GoogleAdsController* primary() {
        return dynamic_cast<GoogleAdsController*>(ads()->m_GoogleAdsController.Get());
    }
    static VideoAdsController* second() { return dynamic_cast<VideoAdsController*>(ads()->m_VideoAdsController.Get()); }
    // Both networks play on this one panel, so it shows that something plays, not whose video it
    // is. PlayingNetwork tells that.
    static AdPlayerUI* panel() { return HouseAdsNetwork::Instance()->Player(); }
    // Asks for a video; what the caller hears lands in `heard`.
    void Ask() {
        // The frame is read inside the callback, so it is the frame of the answer and not of the
        // request.
        ads()->ShowRewardedVideoAds([this](AdShowResult r) { heard.push_back({r, engine::Time::frameCount()}); });
    }
    bool ClickClose() { return engine::UISystem::Click(panel()->adCloseBtn->gameObject()); }

    testing_support::TempDir dataDir;
    // Declared before the app, and so destroyed after it: the app is built on this platform.
    engine::HeadlessPlatform platform;
    std::unique_ptr<GameApp> app;
    std::vector<Heard> heard;
    std::vector<std::string> lines;  // the log, where a test captures it
};

TEST_F(AdGame, AHouseClipWatchedToTheEndAnswersFinishedOnceAndTheNextClipLoads) {
    Start([this] {
        engine::Log::SetEnabled(true);
        // Set in the arranging step, after the game has started, and removed again in TearDown,
        // because it writes into this fixture's `lines`.
        engine::Log::SetSink([this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    });
    Frames(2);
    ASSERT_TRUE(primary()->IsReadiedAdsType(EAdsType::RewardedVideo));
    EXPECT_TRUE(ads()->IsReadiedAdsType(EAdsType::RewardedVideo));
    // Drops what the start logged, so that the five expected lines can be compared from the front
    // of the log.
    lines.clear();
    Ask();
    ASSERT_TRUE(panel()->IsPlaying());
    // A copy, not a reference: the panel's clip is another one by the time the ids are compared at
    // the end.
    const AdClip clip = panel()->Clip();
    EXPECT_EQ(ads()->PlayingNetwork(), "primary");
    EXPECT_GE(clip.seconds, 10.f);
    EXPECT_LE(clip.seconds, 15.f);
    Frames(1);  // the first frame on screen: started
    // Stops half a second short. For a 12 second clip that is 690 frames after the first one, with
    // nothing answered yet.
    Seconds(clip.seconds - 0.5f);
    EXPECT_TRUE(panel()->IsPlaying());
    EXPECT_TRUE(heard.empty());
    // Half a second remains and the countdown shows 1, so it rounds up and does not reach 0 while
    // the clip still runs.
    EXPECT_EQ(panel()->SecondsLeft(), 1);
    Seconds(0.5f);
    ASSERT_EQ(heard.size(), 1u) << panel()->Elapsed();
    EXPECT_EQ(heard[0].result, AdShowResult::Finished);
    EXPECT_FALSE(panel()->IsPlaying());
    EXPECT_FALSE(ads()->IsWaiting());
    EXPECT_EQ(ads()->PlayingNetwork(), "");
    // The order matters: the reward event comes before the close event, so the reward is known
    // when the close is handled.
    const std::vector<std::string> expected = {
        "ShowRewardedVideoAds(True)",
        "HandleRewardBasedVideoOpened event received",
        "HandleRewardBasedVideoStarted event received",
        "HandleRewardBasedVideoRewarded event received for 40 coins",
        "HandleRewardBasedVideoClosed event received",
    };
    // Takes at most as many lines as were logged. With fewer than five, the comparison fails
    // instead of reading past the end.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::min(lines.size(), expected.size())),
              expected);
    // A shown video loads the next clip of the set (from the frame loop's queue, so by the frame's end).
    EXPECT_TRUE(primary()->IsReadiedAdsType(EAdsType::RewardedVideo));
    // Two more seconds, in which a second answer for the same video would show up.
    Frames(120);
    EXPECT_EQ(heard.size(), 1u);  // heard once, never again
    Ask();
    ASSERT_TRUE(panel()->IsPlaying());
    EXPECT_NE(panel()->Clip().id, clip.id);  // the clips take turns
}

TEST_F(AdGame, TheCloseControlComesAfterFiveSecondsAndClosingEarlyAnswersSkipped) {
    Start();
    Frames(2);
    Ask();
    Frames(1);
    // With the first frame this makes 295 frames, just short of the 300 that make five seconds.
    // The 12 frames added below bring it to 307, just past them.
    Seconds(4.9f);
    EXPECT_FALSE(panel()->adCloseBtn->gameObject()->activeInHierarchy());
    // A click on the hidden control must be turned down, not merely have no visible effect, and
    // the clip plays on.
    EXPECT_FALSE(ClickClose());
    EXPECT_TRUE(panel()->IsPlaying());
    Seconds(0.2f);
    ASSERT_TRUE(panel()->adCloseBtn->gameObject()->activeInHierarchy());
    EXPECT_TRUE(ClickClose());
    Frames(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].result, AdShowResult::Skipped);
    EXPECT_FALSE(panel()->IsPlaying());
    // The next clip is loaded from the frame loop's queue, so it gets a few frames before
    // readiness is checked.
    Frames(3);
    EXPECT_TRUE(primary()->IsReadiedAdsType(EAdsType::RewardedVideo));  // the close loaded the next one
}

TEST_F(AdGame, TheClipRunsOnRealTimeWhileTheGameClockIsPaused) {
    Start();
    Frames(2);
    // With the scale at 0 the game clock stands still, so a clip counted on it would never reach
    // its end.
    engine::Time::SetTimeScale(0);
    Ask();
    Frames(1);
    Seconds(panel()->Clip().seconds);
    // Restored before the checks: a failing ASSERT leaves the test at once, and the scale is
    // global, so it would otherwise stay at 0 for later tests.
    engine::Time::SetTimeScale(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].result, AdShowResult::Finished);
}

TEST_F(AdGame, TheCallToActionOpensTheStorePageAndLeavesThePlayRunning) {
    Start();
    Frames(2);
    Ask();
    Frames(2);
    ASSERT_TRUE(panel()->ctaBtn->gameObject()->activeInHierarchy());
    EXPECT_TRUE(engine::UISystem::Click(panel()->ctaBtn->gameObject()));
    // Exactly one page can be counted here because TearDown empties the list after each test.
    ASSERT_EQ(UrlOpener::OpenedUrls().size(), 1u);
    EXPECT_TRUE(panel()->IsPlaying());
    EXPECT_TRUE(heard.empty());
}

// A primary network that cannot load: a setting switches it off, or its ad unit names no usable clip set.
struct FailedLoad {
    const char* name;
    bool enabled;
    const char* adUnit;
};
// GoogleTest finds this by argument type and prints the case's name in its messages.
void PrintTo(const FailedLoad& c, std::ostream* os) { *os << c.name; }

class AdGameFailedLoad : public AdGame, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(AdGameFailedLoad, NothingIsReadyAndAskingAnswersFailedAtOnceWithoutWaiting) {
    const FailedLoad c = GetParam();
    // The changes must be made in the arranging step: after the first frame the networks would
    // already have started with the usual settings.
    Start([&] {
        HouseAdsNetwork::Instance()->houseAdsEnabled = c.enabled;
        primary()->rewardedAdsUnitIDSet.androidID = c.adUnit;
    });
    Frames(30);
    EXPECT_FALSE(primary()->IsReadiedAdsType(EAdsType::RewardedVideo));
    EXPECT_FALSE(second()->IsReadiedAdsType(EAdsType::RewardedVideo));  // no server configured
    Ask();
    ASSERT_EQ(heard.size(), 1u);  // at once, inside the call
    EXPECT_EQ(heard[0].result, AdShowResult::Failed);
    EXPECT_FALSE(ads()->IsWaiting());
    EXPECT_FALSE(panel()->IsPlaying());
    // A second more, to show that the failure is not reported again and that no later load makes
    // the network ready.
    Frames(60);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_FALSE(primary()->IsReadiedAdsType(EAdsType::RewardedVideo));  // stays failed
}

// The first case turns off only the switch and keeps an ad unit; the others leave the switch on
// and differ in the ad unit alone.
INSTANTIATE_TEST_SUITE_P(Cases, AdGameFailedLoad,
                         ::testing::Values(FailedLoad{"SwitchedOff", false, "Ads/HouseClips"},
                                           FailedLoad{"NoSuchClipSet", true, "Ads/NoSuchClips"},
                                           FailedLoad{"NoAdUnit", true, ""},
                                           FailedLoad{"NotAClipSet", true, "Ads/ServerAds"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdGame, AFailedLoadAfterAShownVideoStaysFailedUntilAnotherIsShown) {
    Start();
    Frames(2);
    Ask();
    Frames(2);
    // Switched off while the clip plays. The request for the next clip is made when this one
    // closes, so that is the request that fails.
    HouseAdsNetwork::Instance()->houseAdsEnabled = false;  // the next load will fail
    Seconds(panel()->Clip().seconds);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].result, AdShowResult::Finished);  // the video in play is not touched
    // Switching the network back on is not enough: two seconds pass and the network is still not
    // ready, because only a shown video asks for a new load.
    HouseAdsNetwork::Instance()->houseAdsEnabled = true;
    Frames(120);
    EXPECT_FALSE(primary()->IsReadiedAdsType(EAdsType::RewardedVideo));  // no new request by itself
}

TEST_F(AdGame, AskingAgainWhileAVideoPlaysAnswersTheNewCallerFailedAndKeepsTheFirst) {
    Start();
    Frames(2);
    Ask();
    std::vector<AdShowResult> second;
    // The refusal arrives inside this call, so it can be checked without running a frame. The
    // first caller must stay registered and still hear Finished when the clip ends.
    ads()->ShowRewardedVideoAds([&](AdShowResult r) { second.push_back(r); });
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], AdShowResult::Failed);
    Frames(1);
    Seconds(panel()->Clip().seconds);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].result, AdShowResult::Finished);
}

// ---- the result screen's video reward ------------------------------------------------------

TEST_F(AdGame, TheResultScreensRewardPaysOnceForAWatchedClipAndNothingForAClosedOne) {
    Start();
    // A known starting balance, so that the sums below are exact: 100 after the early close, 140
    // after the watched clip.
    UserInfo::Instance()->SetCoin(100);
    IngameResultUI* result = UIManagerBase::GetManager<UIManager_Game>()->IngameResultUI();
    ASSERT_TRUE(result);
    result->SetData(7, 10);
    result->Open();
    Seconds(1);
    CustomButton* reward = result->adsRewardBtn.Get();
    ASSERT_TRUE(reward->gameObject()->activeInHierarchy());
    // Closed early: no coins, the button stays.
    ASSERT_TRUE(engine::UISystem::Click(reward->gameObject()));
    ASSERT_TRUE(panel()->IsPlaying());
    // Past the five seconds at which the close control appears, but well short of the shortest
    // clip, so closing counts as skipping.
    Seconds(5.5f);
    ASSERT_TRUE(ClickClose());
    Frames(2);
    EXPECT_EQ(UserInfo::Instance()->Coin(), 100);
    EXPECT_TRUE(reward->gameObject()->activeInHierarchy());
    // Watched to the end: the configured amount once, and the button goes.
    Frames(2);
    ASSERT_TRUE(engine::UISystem::Click(reward->gameObject()));
    ASSERT_TRUE(panel()->IsPlaying());
    // The extra 12 frames cover the clip's first frame on screen and the way of the answer to the
    // result screen.
    Seconds(panel()->Clip().seconds + 0.2f);
    EXPECT_EQ(UserInfo::Instance()->Coin(), 140);
    EXPECT_FALSE(reward->gameObject()->activeInHierarchy());
    // Three more seconds with the balance unchanged show that the 40 coins are not paid a second
    // time.
    Seconds(3);
    EXPECT_EQ(UserInfo::Instance()->Coin(), 140);
}

// The parameter is true when the server refuses the coins and false when it pays them.
class SignedInReward : public AdGame, public ::testing::WithParamInterface<bool> {};

TEST_P(SignedInReward, AWatchedClipAsksTheServerForTheConfiguredAmountAndShowsItsBalance) {
    const bool refused = GetParam();
    Start();
    UserInfo::Instance()->SetCoin(100);
    // A signed-in backend that answers "AddCoin" with the balance it would keep, or refuses.
    auto backend = std::make_unique<testing_support::FakeBackend>();
    // Kept because ownership moves to NetworkManager below. The pointer stays good until the
    // backend is replaced, which here happens in TearDown.
    testing_support::FakeBackend* server = backend.get();
    // The balance of 1040 is chosen so that it cannot come from adding 40 to the local 100. Seeing
    // it proves that the server's figure was taken over.
    server->answers["AddCoin"] =
        refused ? testing_support::FakeBackend::Answer::Refused("AddCoin: 40 coins is not an amount the game gives now")
                : testing_support::FakeBackend::Answer::Ok({{"coin", 1040}});
    NetworkManager::SetBackendClient(std::move(backend));
    IngameResultUI* result = UIManagerBase::GetManager<UIManager_Game>()->IngameResultUI();
    result->SetData(5, 10);
    result->Open();
    Seconds(1);
    ASSERT_TRUE(engine::UISystem::Click(result->adsRewardBtn->gameObject()));
    Seconds(panel()->Clip().seconds + 0.1f);
    ASSERT_EQ(server->calls.size(), 1u);
    EXPECT_EQ(server->calls[0].function, "AddCoin");
    EXPECT_EQ(server->calls[0].args, (nlohmann::json{{"coin", 40}}));
    EXPECT_EQ(UserInfo::Instance()->Coin(), refused ? 100 : 1040);  // the server's balance, or nothing
    // The button goes after a refusal too, so a watched clip cannot be cashed in by a second
    // press.
    EXPECT_FALSE(result->adsRewardBtn->gameObject()->activeSelf());
    Seconds(1);
    EXPECT_FALSE(UIManagerBase::GetManager<UIManager_Overlay>()->ScreenLockUI()->isOpened());  // released either way
}

INSTANTIATE_TEST_SUITE_P(Answers, SignedInReward, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Refused" : "Paid"); });

// ---- the server's network --------------------------------------------------------------------

class ServerAdGame : public AdGame {
protected:
    // Each test gets its own server process, with database and log in a fresh folder. A device
    // login supplies the session ticket, but the game is not given it here: each test decides when
    // to link.
    void SetUp() override {
        dir = qvtest::MakeTempDir("qvads");
        std::string error;
        server = qvtest::ServerProcess::Start({"--db", "sqlite:" + dir + "/db.sqlite3", "--assets", QV_SOURCE_ASSETS},
                                              dir + "/server.log", &error);
        ASSERT_TRUE(server) << error;
        qvtest::ApiClient api(server->Port());
        qvtest::Reply r =
            api.Post("/Client/LoginWithAndroidDeviceID", qvtest::DeviceLogin("ads-" + std::to_string(getpid())));
        ASSERT_EQ(r.status, 200) << r.body.dump();
        ticket = r.data()["SessionTicket"].get<std::string>();
    }
    // The game goes first, so that it is no longer running when its server stops. The folder goes
    // last, since the server keeps its database and log there.
    void TearDown() override {
        AdGame::TearDown();
        server.reset();
        qvtest::RemoveTree(dir);
    }
    // The network needs both the address and the ticket; either one alone leaves it unready.
    void Link() {
        AdsServerLink::SetServerUrl("http://127.0.0.1:" + std::to_string(server->Port()));
        AdsServerLink::SetSessionTicket(ticket);
    }
    std::string dir, ticket;
    std::unique_ptr<qvtest::ServerProcess> server;
};

TEST_F(ServerAdGame, WithNoServerOrNobodySignedInTheSecondNetworkIsNeverReady) {
    // The house network is off, so whatever becomes ready can only come from the server.
    Start([] { HouseAdsNetwork::Instance()->houseAdsEnabled = false; });
    AdsServerLink::SetServerUrl("http://127.0.0.1:" + std::to_string(server->Port()));  // no ticket yet
    Frames(60);
    EXPECT_FALSE(second()->IsReadiedAdsType(EAdsType::RewardedVideo));
    AdsServerLink::SetSessionTicket(ticket);
    // Setting the ticket is enough, with no restart of the game. The wait is needed because the
    // answer comes from another process.
    EXPECT_TRUE(FramesUntil([] { return second()->IsReadiedAdsType(EAdsType::RewardedVideo); }));
    EXPECT_TRUE(second()->IsReadiedAdsType(EAdsType::Banner));
}

TEST_F(ServerAdGame, WithOnlyTheSecondReadyItPlaysAndItsFinishedReportReachesTheCallerOneFrameLater) {
    Start([this] {
        HouseAdsNetwork::Instance()->houseAdsEnabled = false;
        Link();
    });
    ASSERT_TRUE(FramesUntil([] { return second()->IsReadiedAdsType(EAdsType::RewardedVideo); }));
    Ask();
    ASSERT_TRUE(panel()->IsPlaying());
    EXPECT_EQ(ads()->PlayingNetwork(), "second");
    EXPECT_EQ(panel()->Clip().captions.size(), 1u);
    uint64_t closedAt = 0;
    // The bound is on the game's total frame count, 1200 frames or 20 seconds, so frames spent
    // waiting for readiness count too. If it is reached, `closedAt` stays 0 and the check after
    // the loop fails.
    while (closedAt == 0 && engine::Time::frameCount() < 60 * 20) {
        Frames(1);
        if (!panel()->IsPlaying()) closedAt = engine::Time::frameCount();
    }
    ASSERT_NE(closedAt, 0u);
    EXPECT_TRUE(heard.empty());  // the report is on its way
    Frames(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].result, AdShowResult::Finished);
    // If the panel closes on frame 800, for example, the caller must hear on 801: neither within
    // the same frame nor later.
    EXPECT_EQ(heard[0].frame, closedAt + 1);
    // Showing does not clear the second network's readiness.
    EXPECT_TRUE(second()->IsReadiedAdsType(EAdsType::RewardedVideo));
}

TEST_F(ServerAdGame, WithBothReadyThePrimaryPlays) {
    Start([this] { Link(); });
    // Waits for the slower network first, so that the choice is really made between two ready
    // ones.
    ASSERT_TRUE(FramesUntil([] { return second()->IsReadiedAdsType(EAdsType::RewardedVideo); }));
    ASSERT_TRUE(primary()->IsReadiedAdsType(EAdsType::RewardedVideo));
    Ask();
    EXPECT_EQ(ads()->PlayingNetwork(), "primary");
    EXPECT_TRUE(panel()->Clip().textsAreTerms);  // a house clip
}

TEST_F(ServerAdGame, TheBannerShowsAtTheBottomCentreOnlyWhenAskedAndHides) {
    Start([this] { Link(); });
    ASSERT_TRUE(FramesUntil([] { return second()->IsReadiedAdsType(EAdsType::Banner); }));
    ServerAdsNetwork* network = ServerAdsNetwork::Instance();
    // Half a second after the banner is ready it must still be hidden: being loaded does not show
    // it.
    Frames(30);
    EXPECT_FALSE(network->IsBannerShowing());  // the game never asks
    ads()->ShowBanner();
    ASSERT_TRUE(network->IsBannerShowing());
    auto* rt = network->banner.Get()->GetComponent<engine::RectTransform>();
    // An anchor of 0.5 across and 0 up is the middle of the bottom edge, and a zero offset keeps
    // the banner right there.
    EXPECT_EQ(rt->anchorMin, (engine::Vector2{0.5f, 0}));
    EXPECT_EQ(rt->anchoredPosition, (engine::Vector2{0, 0}));
    ads()->HideBanner();
    EXPECT_FALSE(network->IsBannerShowing());
}

}  // namespace
