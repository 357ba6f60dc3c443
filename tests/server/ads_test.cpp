// The server's ad network: a placement's creative for a signed-in player in
// the player's language, the one report each impression takes, the
// frequency cap per player and placement, the refusals, and the catalogue
// the asset folder holds.
#include <filesystem>
#include <fstream>

#include "server/Ads.h"
#include "tests/server/ServerFixture.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

// Must match an AppId in the packaged ServerAds.json, or the placement requests below are refused.
const char* kApp = "quorvane-desktop";

Json Ask(const std::string& placement, const std::string& language = "en") {
    return {{"AppId", kApp}, {"PlacementId", placement}, {"Language", language}};
}

Json Report(const std::string& placement, const std::string& impression, const std::string& result) {
    return {{"AppId", kApp}, {"PlacementId", placement}, {"ImpressionId", impression}, {"Result", result}};
}

// Checks the status, the exact error code and a part of the message. A missing member reads as "",
// so a reply that should have been an error shows up as a failed check with its body printed.
void ExpectError(const Reply& r, int http, const std::string& error, const std::string& mentions) {
    EXPECT_EQ(r.status, http) << r.body.dump();
    EXPECT_EQ(r.body.value("error", ""), error) << r.body.dump();
    EXPECT_NE(r.body.value("errorMessage", "").find(mentions), std::string::npos) << r.body.dump();
}

using AdsTest = BackendTest;

// Follows an impression through its life: served, reported once, then refused on a second report.
// A second impression is left unreported to test the refusal of another player.
TEST_P(AdsTest, APlacementServesACreativeInThePlayersLanguageAndEachImpressionTakesOneReport) {
    const Player p = NewPlayer(*api, "ads-serve");
    Reply en = api->Post("/Ads/GetPlacement", Ask("rewardedVideo"), p.ticket);
    ASSERT_EQ(en.status, 200) << en.body.dump();
    ASSERT_TRUE(en.data()["Ready"].get<bool>());
    const Json creative = en.data()["Creative"];
    // `Image` is a path inside the asset folder without its extension, so ".png" is added here.
    EXPECT_TRUE(fs::exists(fs::path(QV_SOURCE_ASSETS) / (creative["Image"].get<std::string>() + ".png")))
        << creative.dump();
    EXPECT_GE(creative["Seconds"].get<int>(), 10);
    EXPECT_LE(creative["Seconds"].get<int>(), 15);
    const std::string first = en.data()["ImpressionId"].get<std::string>();
    Reply ok = api->Post("/Ads/ReportPlacement", Report("rewardedVideo", first, "Finished"), p.ticket);
    ASSERT_EQ(ok.status, 200) << ok.body.dump();
    EXPECT_TRUE(ok.data()["Recorded"].get<bool>());
    // The very same report again: the first one used the impression up, so the id is no longer
    // accepted.
    ExpectError(api->Post("/Ads/ReportPlacement", Report("rewardedVideo", first, "Finished"), p.ticket), 400,
                "InvalidParams", "ImpressionId");
    // Korean where the creative has it; each caption is the creative's own.
    Reply ko = api->Post("/Ads/GetPlacement", Ask("rewardedVideo", "ko"), p.ticket);
    ASSERT_EQ(ko.status, 200) << ko.body.dump();
    const std::string caption = ko.data()["Creative"]["Caption"].get<std::string>();
    // In UTF-8 the lead byte EB covers U+B000 to U+BFFF, all Hangul syllables. The caption needs
    // at least one syllable from that range; 가 (U+AC00), for one, starts with EA.
    EXPECT_NE(caption.find("\xEB"), std::string::npos) << caption;  // Hangul
    // Another player cannot report this player's impression.
    const Player other = NewPlayer(*api, "ads-other");
    // The Korean impression has not been reported yet, so the refusal comes from the wrong player
    // and not from a used id.
    ExpectError(
        api->Post("/Ads/ReportPlacement", Report("rewardedVideo", ko.data()["ImpressionId"], "Finished"), other.ticket),
        400, "InvalidParams", "ImpressionId");
}

// Uses up one player's views on one placement, then checks that another player and another
// placement are still served.
TEST_P(AdsTest, AfterTheCapOfShownViewsThePlacementIsNotReadyForThatPlayerOnly) {
    const Player p = NewPlayer(*api, "ads-cap");
    // A creative that failed to show costs no view.
    Reply failed = api->Post("/Ads/GetPlacement", Ask("rewardedVideo"), p.ticket);
    ASSERT_EQ(failed.status, 200);
    // Had this failed showing counted as a view, the loop below would already be refused at its
    // last pass, i = 5.
    ASSERT_EQ(
        api->Post("/Ads/ReportPlacement", Report("rewardedVideo", failed.data()["ImpressionId"], "Failed"), p.ticket)
            .status,
        200);
    for (int i = 0; i < 6; ++i) {  // the packaged catalogue: 6 views an hour
        Reply r = api->Post("/Ads/GetPlacement", Ask("rewardedVideo"), p.ticket);
        ASSERT_EQ(r.status, 200) << r.body.dump();
        ASSERT_TRUE(r.data()["Ready"].get<bool>()) << "view " << i;
        // Passes 0, 2 and 4 report Finished, and 1, 3 and 5 report Skipped. The cap is reached
        // only if both count as views.
        const char* result = i % 2 ? "Skipped" : "Finished";
        ASSERT_EQ(api->Post("/Ads/ReportPlacement", Report("rewardedVideo", r.data()["ImpressionId"], result), p.ticket)
                      .status,
                  200);
    }
    // Reaching the cap is a normal answer, not an error: status 200 with Ready false, a reason,
    // and no impression to report.
    Reply capped = api->Post("/Ads/GetPlacement", Ask("rewardedVideo"), p.ticket);
    ASSERT_EQ(capped.status, 200) << capped.body.dump();
    EXPECT_FALSE(capped.data()["Ready"].get<bool>());
    EXPECT_NE(capped.data()["Reason"].get<std::string>().find("frequency cap"), std::string::npos);
    EXPECT_FALSE(capped.data().contains("ImpressionId"));
    // The cap is per player and per placement.
    const Player other = NewPlayer(*api, "ads-cap-other");
    EXPECT_TRUE(api->Post("/Ads/GetPlacement", Ask("rewardedVideo"), other.ticket).data()["Ready"].get<bool>());
    EXPECT_TRUE(api->Post("/Ads/GetPlacement", Ask("banner"), p.ticket).data()["Ready"].get<bool>());
}

// A player has one open impression for a placement, so asking twice without a report leaves only
// the second id valid.
TEST_P(AdsTest, ANewRequestReplacesThePlayersUnreportedImpression) {
    const Player p = NewPlayer(*api, "ads-replace");
    const std::string a =
        api->Post("/Ads/GetPlacement", Ask("rewardedVideo"), p.ticket).data()["ImpressionId"].get<std::string>();
    const std::string b =
        api->Post("/Ads/GetPlacement", Ask("rewardedVideo"), p.ticket).data()["ImpressionId"].get<std::string>();
    ExpectError(api->Post("/Ads/ReportPlacement", Report("rewardedVideo", a, "Finished"), p.ticket), 400,
                "InvalidParams", "ImpressionId");
    // Sent after the refused report, which shows that the refusal did not use up the valid
    // impression.
    EXPECT_EQ(api->Post("/Ads/ReportPlacement", Report("rewardedVideo", b, "Finished"), p.ticket).status, 200);
}

TEST_P(AdsTest, RefusalsNameTheFault) {
    const Player p = NewPlayer(*api, "ads-refuse");
    // Kept out of the table because a missing ticket answers 401 with its own error code, while
    // the table expects 400. The body is valid, so the ticket is the only fault.
    ExpectError(api->Post("/Ads/GetPlacement", Ask("rewardedVideo")), 401, "NotAuthenticated", "X-Authorization");
    // Each row gives the request to send and the words its refusal must contain. "../../etc" is
    // refused for its characters, while "another-game" is well formed but unknown. In the
    // "Watched" row the impression id was never served either, yet the answer must name Result.
    struct Case {
        const char* path;
        Json body;
        const char* mentions;
    } cases[] = {
        {"/Ads/GetPlacement", {{"PlacementId", "rewardedVideo"}}, "AppId: required"},
        {"/Ads/GetPlacement", {{"AppId", "another-game"}, {"PlacementId", "rewardedVideo"}}, "AppId: not an app"},
        {"/Ads/GetPlacement", {{"AppId", kApp}, {"PlacementId", "interstitial"}}, "PlacementId: not a placement"},
        {"/Ads/GetPlacement", {{"AppId", "../../etc"}, {"PlacementId", "rewardedVideo"}}, "AppId: expected letters"},
        {"/Ads/GetPlacement", {{"AppId", 7}, {"PlacementId", "rewardedVideo"}}, "AppId: expected a text"},
        {"/Ads/ReportPlacement", Report("rewardedVideo", "00", "Watched"), "Result"},
        {"/Ads/ReportPlacement",
         {{"AppId", kApp}, {"PlacementId", "rewardedVideo"}, {"Result", "Finished"}},
         "ImpressionId: required"},
    };
    for (const Case& c : cases) ExpectError(api->Post(c.path, c.body, p.ticket), 400, "InvalidParams", c.mentions);
}

// Two instantiations rather than one with two values, so each database has its own prefix to
// filter by. Where PostgreSQL cannot start, its tests skip with the reason.
INSTANTIATE_TEST_SUITE_P(SQLite, AdsTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, AdsTest, ::testing::Values("postgresql"));

TEST(AdCatalogTest, ThePackagedCatalogueReadsAndEveryPictureIsInTheAssets) {
    const Json j = Json::parse(ReadAll(std::string(QV_SOURCE_ASSETS) + "/Ads/ServerAds.json"));
    qvserver::AdCatalog catalog;
    std::string error;
    ASSERT_TRUE(qvserver::AdCatalog::FromJson(j, catalog, &error)) << error;
    // The entries are checked with count before they are read, because operator[] on a map would
    // add an empty entry and the picture loop would then pass without checking anything.
    ASSERT_TRUE(catalog.apps.count(kApp));
    for (const char* placement : {"rewardedVideo", "banner"}) {
        ASSERT_TRUE(catalog.apps[kApp].count(placement)) << placement;
        for (const auto& c : catalog.apps[kApp][placement].creatives)
            EXPECT_TRUE(fs::exists(fs::path(QV_SOURCE_ASSETS) / (c.Image + ".png"))) << c.Image;
    }
}

// Starts from the packaged catalogue, which is accepted, and spoils one value per row, so the
// error can only come from that value.
TEST(AdCatalogTest, RefusesWhatCannotBeServedNamingTheMember) {
    const Json good = Json::parse(ReadAll(std::string(QV_SOURCE_ASSETS) + "/Ads/ServerAds.json"));
    struct Case {
        const char* pointer;
        Json value;
        const char* mentions;
    } cases[] = {
        {"/apps/0/placements/0/creatives/0/Seconds", 9, "creatives[0].Seconds"},
        {"/apps/0/placements/0/creatives/0/Caption", Json::object({{"ko", "광고"}}), "Caption.en: required"},
        {"/apps/0/placements/0/MaxViews", 0, "placements[0].MaxViews"},
        {"/apps/0/placements/1/PlacementId", "rewardedVideo", "listed twice"},
        {"/apps/0/placements/0/creatives", Json::array(), "creatives: expected a list of at least one"},
        {"/kind", "Catalog", "ServerAdCatalog"},
    };
    for (const Case& c : cases) {
        // A new copy for each row, so that changes do not add up.
        Json j = good;
        j[Json::json_pointer(c.pointer)] = c.value;
        qvserver::AdCatalog out;
        std::string error;
        EXPECT_FALSE(qvserver::AdCatalog::FromJson(j, out, &error)) << c.pointer;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// Runs a server of its own, since the shared ones serve the packaged catalogue. Signing in must
// still work while ad requests get 503.
TEST(AdCatalogTest, ABrokenCatalogueRefusesAdRequestsAndLeavesTheRestOfTheServerRunning) {
    const std::string dir = MakeTempDir("qvads-assets");
    // Only these parts are linked. Ads is made as a real folder, so writing the broken catalogue
    // below cannot reach the source assets.
    for (const char* part : {"BossData", "Challenges", "GameSettings.json"})
        fs::create_symlink(fs::path(QV_SOURCE_ASSETS) / part, fs::path(dir) / part);
    fs::create_directories(fs::path(dir) / "Ads");
    // Valid JSON of the right kind with an empty AppId, so it is the catalogue's own checks that
    // refuse it and not the parser.
    std::ofstream(fs::path(dir) / "Ads" / "ServerAds.json")
        << R"({"kind": "ServerAdCatalog", "apps": [{"AppId": ""}]})";
    std::string why;
    const std::string db = FreshDatabase("sqlite", &why);
    ASSERT_FALSE(db.empty()) << why;
    // StartServer already passes the source assets; this second --assets comes later in the
    // arguments and is the one the test needs to take effect.
    auto server = StartServer(db, TestTitleConfig(), {"--assets", dir});
    ASSERT_TRUE(server);
    ApiClient api(server->Port());
    const Player p = NewPlayer(api, "ads-broken");
    ASSERT_FALSE(p.ticket.empty());
    ExpectError(api.Post("/Ads/GetPlacement", Ask("rewardedVideo"), p.ticket), 503, "AdsUnavailable",
                "cannot be served");
    // The client is told only that ads cannot be served; the name of the file at fault must be in
    // the server's log.
    EXPECT_NE(ReadAll(server->LogPath()).find("ServerAds.json"), std::string::npos);
    // The server stops before its asset folder is removed. This test made the folder itself, so
    // Cleanup does not know of it.
    server.reset();
    RemoveTree(dir);
}

}  // namespace
}  // namespace qvtest
