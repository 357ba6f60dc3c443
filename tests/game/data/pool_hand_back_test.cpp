// An object handed back to the pool twice is queued once, so two later
// requests never get the same object.
#include <gtest/gtest.h>

#include "game/data/ObjectPool.h"
#include "game/data/ResourceManager.h"
#include "tests/game/data/DataTestSupport.h"

using namespace quorvane;
using engine::GameObject;

namespace {

class PoolHandBack : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The collection file has to be written before OpenAssets and Initialize, which work from
        // it. If Initialize fails, the ASSERT ends the set-up and gtest skips the test body.
        assets.Json("Collections/T", data_test::InlineTemplateCollection({"Fx_Hit"}));
        OpenAssets(assets.path());
        std::vector<std::string> problems;
        ASSERT_TRUE(rm.Initialize(engine->resources(), &problems));
    }
    data_test::AssetDir assets;
    ResourceManager rm;
};

TEST_F(PoolHandBack, ASecondHandBackOfTheSameObjectIsIgnoredAndLoggedOnce) {
    ObjectPool pool(&rm);
    // A count of 0 gives the key an empty queue, so the first request has to make a new copy.
    pool.Regist("Fx_Hit", 0);
    GameObject* a = pool.Instantiate("Fx_Hit", {}, 0);
    ASSERT_NE(a, nullptr);
    data_test::LogCapture log;
    pool.Destroy(a, "Fx_Hit");
    pool.Destroy(a, "Fx_Hit");
    pool.Destroy(a, "Fx_Hit");
    EXPECT_EQ(pool.pool["Fx_Hit"].size(), 1u);
    int reports = 0;
    // Each comparison adds 0 or 1. The second and third hand-backs are both refused, yet one
    // report is expected, not one per refusal.
    for (const auto& line : log.lines) reports += line.find("in the pool already") != std::string::npos;
    EXPECT_EQ(reports, 1);

    GameObject* first = pool.Instantiate("Fx_Hit", {}, 0);
    GameObject* second = pool.Instantiate("Fx_Hit", {}, 0);
    EXPECT_EQ(first, a);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

}  // namespace
