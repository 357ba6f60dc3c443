// Reading the house network's clip sets: what a good clip holds, and each
// fault named with the file, the clip and the member; the house network
// alone in test mode.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/resources/ResourceStore.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UISystem.h"
#include "game/ads/AdClip.h"
#include "game/ads/AdPlayerUI.h"
#include "game/ads/GoogleAdsController.h"
#include "game/ads/HouseAdsNetwork.h"
#include "game/online/MainThreadDispatcher.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;
using nlohmann::json;

namespace {

// The baseline for the fault cases: it has to load without error, so that a case which changes one
// member can fail for that member alone. The captions start at 0 and 6, both inside the 12
// seconds, and the close control's 5 seconds lie inside them too.
json GoodClip() {
    return {{"id", "promo"},
            {"seconds", 12},
            {"closeAfter", 5},
            {"backdrop", "Ads/bd"},
            {"hero", "Ads/hero"},
            {"heroMotion", "spin"},
            {"accent", "#ff70a6"},
            {"title", "Ads/T"},
            {"captions", json::array({{{"at", 0}, {"term", "Ads/A"}}, {{"at", 6}, {"term", "Ads/B"}}})}};
}

class AdClipSet : public ::testing::Test {
protected:
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a store can read it. The folder in the name must exist already; Load creates it.
    void Write(const std::string& name, const json& doc) { std::ofstream(dir.path() / (name + ".json")) << doc.dump(); }
    // Lays out a small asset folder, opens a store on it and reads the set back. A test may call
    // it more than once, since each call overwrites the same files.
    std::optional<std::vector<AdClip>> Load(const json& doc, std::string* error) {
        std::filesystem::create_directories(dir.path() / "Ads");
        // The backdrop is named by its stem: "Ads/bd" stands for the four pictures bd_0 to bd_3,
        // while the hero is one file under its own name. The files hold only the text "png", so
        // these tests cover whether a picture is found, not whether it can be decoded.
        for (const char* picture : {"Ads/hero", "Ads/bd_0", "Ads/bd_1", "Ads/bd_2", "Ads/bd_3"})
            std::ofstream(dir.path() / (std::string(picture) + ".png")) << "png";
        Write("Ads/Clips", doc);
        // The store ends with this call, so the clips returned have to stand on their own.
        engine::ResourceStore store;
        EXPECT_TRUE(store.Open(dir.path()));
        return LoadAdClipSet(store, "Ads/Clips", error);
    }
    testing_support::TempDir dir;
};

TEST_F(AdClipSet, AGoodClipReadsWithItsCaptionsInTime) {
    std::string error;
    auto clips = Load({{"kind", "AdClipSet"}, {"clips", json::array({GoodClip()})}}, &error);
    ASSERT_TRUE(clips) << error;
    ASSERT_EQ(clips->size(), 1u);
    const AdClip& c = (*clips)[0];
    EXPECT_EQ(c.heroMotion, AdHeroMotion::Spin);
    // The accent "#ff70a6" has 0x70 as its green byte: 112 / 255, about 0.44.
    EXPECT_FLOAT_EQ(c.accent.g, 0x70 / 255.f);
    ASSERT_TRUE(c.CaptionAt(0));
    // A caption holds from its own time until the next one starts: 5.9 still gives the first,
    // exactly 6 gives the second, and the last one stays up to the clip's end.
    EXPECT_EQ(c.CaptionAt(5.9f)->text, "Ads/A");
    EXPECT_EQ(c.CaptionAt(6)->text, "Ads/B");
    EXPECT_EQ(c.CaptionAt(11.9f)->text, "Ads/B");
}

// Both ends of a range are probed against the 12 second clip. A close time of 13 lies past its
// end, and a caption at 12 is refused because the end itself is outside. The backdrop "Ads/hero"
// exists as a picture but not as "Ads/hero_0", the first name made from the stem.
TEST_F(AdClipSet, EachFaultIsNamedWithTheClipAndTheMember) {
    struct Case {
        const char* member;
        json value;  // null removes the member
        const char* mentions;
    } cases[] = {
        {"seconds", 9, "(promo): seconds: a clip lasts 10 to 15 s"},
        {"seconds", 15.5, "seconds: a clip lasts 10 to 15 s"},
        {"seconds", "12", "seconds: expected a number"},
        {"closeAfter", 13, "closeAfter: must be from 0 to the clip's length"},
        {"hero", "Ads/missing", "hero: no picture \"Ads/missing\""},
        {"backdrop", "Ads/hero", "backdrop: no picture \"Ads/hero_0\""},
        {"heroMotion", "wobble", "heroMotion"},
        {"accent", "pink", "accent"},
        {"id", nullptr, "clips[0]: id: required"},
        {"captions", json::array({{{"at", 6}, {"term", "Ads/B"}}, {{"at", 2}, {"term", "Ads/A"}}}),
         "captions[1]: at: captions must be in time order"},
        {"captions", json::array({{{"at", 12}, {"term", "Ads/B"}}}), "captions[0]: at: must be inside the clip"},
    };
    // Each case starts from a fresh good clip, so faults do not add up from one case to the next.
    for (const Case& c : cases) {
        json clip = GoodClip();
        if (c.value.is_null()) clip.erase(c.member);
        else clip[c.member] = c.value;
        std::string error;
        EXPECT_FALSE(Load({{"kind", "AdClipSet"}, {"clips", json::array({clip})}}, &error)) << c.member;
        // The file and the clip's index must be in the message even when the clip has no id to
        // show.
        EXPECT_NE(error.find("assets/Ads/Clips.json: clips[0]"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST_F(AdClipSet, ASetWithoutClipsOrOfAnotherKindIsRefused) {
    std::string error;
    EXPECT_FALSE(Load({{"kind", "AdClipSet"}, {"clips", json::array()}}, &error));
    EXPECT_NE(error.find("the set has no clip"), std::string::npos) << error;
    EXPECT_FALSE(Load({{"kind", "Template"}}, &error));
    EXPECT_NE(error.find("AdClipSet"), std::string::npos) << error;
}

}  // namespace

// ---- test mode --------------------------------------------------------------------------------

namespace {

class HouseAdsAlone : public testing_support::EngineFixture {
protected:
    // The base fixture comes first, because the engine that takes the systems is its work.
    void SetUp() override {
        EngineFixture::SetUp();
        engine->AddSystem<engine::UISystem>();
        engine->AddSystem<engine::TweenSystem>();
        engine->AddSystem<MainThreadDispatcher>();
        ASSERT_TRUE(LoadTemplate("scenes/AdsUI"));
        controller = scene().CreateObject("GoogleAdsController")->AddComponent<GoogleAdsController>();
        // A real ad unit is set on purpose: only then does the check on kTestAdUnitID show that
        // test mode passes it over.
        controller->rewardedAdsUnitIDSet.androidID = "Ads/HouseClips";
    }
    GoogleAdsController* controller = nullptr;
};

TEST_F(HouseAdsAlone, TestModeLoadsTheTestClipSetInsteadOfTheAdUnit) {
    controller->Initialize(true);
    EXPECT_FALSE(controller->isInitialized);  // the network answers from the frame loop
    Frames(2);
    EXPECT_TRUE(controller->isInitialized);
    ASSERT_TRUE(controller->IsReadiedAdsType(EAdsType::RewardedVideo));
    EXPECT_EQ(HouseAdsNetwork::Instance()->RewardBasedVideo().AdUnitId(), GoogleAdsController::kTestAdUnitID);
    std::vector<AdShowResult> heard;
    controller->ShowRewardedVideoAds([&](AdShowResult r) { heard.push_back(r); });
    ASSERT_TRUE(HouseAdsNetwork::Instance()->Player()->IsPlaying());
    EXPECT_EQ(HouseAdsNetwork::Instance()->Player()->Clip().id, "test");
    controller->Initialize(false);  // once initialized, nothing changes
    EXPECT_TRUE(controller->isTestMode);
    // One frame for the clip to start, then ten seconds at 60 frames each, 601 frames in all. The
    // test clip must end within them.
    Frames(1 + 60 * 10);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], AdShowResult::Finished);
}

}  // namespace
