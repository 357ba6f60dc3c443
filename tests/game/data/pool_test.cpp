/*
 * Checks how pooled copies of templates are made, handed back, reused and destroyed, first on an
 * ObjectPool directly and then through the static calls of SpawnMaster. The fixture writes a
 * collection of two templates, loads it into a ResourceManager, and the direct tests give their
 * pool a pointer to that manager. A key must be registered before it can be spawned; from then on
 * its queue holds idle copies, while a copy in use is in no queue. Destroying through the pool or
 * releasing a key is checked one frame later, through ObjectRef, which reads false once its object
 * is gone.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/data/ObjectPool.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "tests/game/data/DataTestSupport.h"

using namespace quorvane;
using engine::GameObject;
using engine::Vector3;

namespace {

class PoolTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        assets.Json("Collections/T", data_test::InlineTemplateCollection({"Fx_Hit", "HpUI"}));
        OpenAssets(assets.path());
        std::vector<std::string> problems;
        ASSERT_TRUE(rm.Initialize(engine->resources(), &problems));
    }
    // Runs after every test, though only the last one creates the two instances. They go in the
    // reverse order of their creation and before the engine of the base fixture is torn down.
    void TearDown() override {
        SpawnMaster::DestroyInstance();
        ResourceManager::DestroyInstance();
        EngineFixture::TearDown();
    }

    data_test::AssetDir assets;
    ResourceManager rm;
};

TEST_F(PoolTest, HandedBackCopiesAreReusedInHandBackOrderAtTheNewPlace) {
    ObjectPool pool(&rm);
    pool.Regist("Fx_Hit", 0);
    GameObject* a = pool.Instantiate("Fx_Hit", {1, 2, 0}, 30);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->name(), "Fx_Hit");
    EXPECT_FLOAT_EQ(a->transform().Position().x, 1);
    EXPECT_TRUE(pool.pool["Fx_Hit"].empty());  // untracked until handed back

    // State other than place and activity is kept.
    a->GetComponent<engine::SpriteRenderer>()->sortingOrder = 42;
    pool.Destroy(a, "Fx_Hit");
    EXPECT_FALSE(a->activeSelf());
    GameObject* again = pool.Instantiate("Fx_Hit", {5, 6, 0}, 90);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_FLOAT_EQ(again->transform().Position().x, 5);
    EXPECT_FLOAT_EQ(again->transform().Position().y, 6);
    EXPECT_FLOAT_EQ(again->transform().RotationZ(), 90);
    EXPECT_EQ(again->GetComponent<engine::SpriteRenderer>()->sortingOrder, 42);

    // The only copy so far is in use, so the queue is empty and this request has to make a second
    // one.
    GameObject* b = pool.Instantiate("Fx_Hit", {}, 0);
    ASSERT_NE(b, a);
    // Handing back b before a makes the queue b, a. The next two requests take from the front, so
    // b comes out first although a is older.
    pool.Destroy(b, "Fx_Hit");
    pool.Destroy(a, "Fx_Hit");
    EXPECT_EQ(pool.pool["Fx_Hit"].size(), 2u);
    EXPECT_EQ(pool.Instantiate("Fx_Hit", {}, 0), b);
    EXPECT_EQ(pool.Instantiate("Fx_Hit", {}, 0), a);
    EXPECT_NE(pool.Instantiate("Fx_Hit", {}, 0), a);  // the queue grows: a third copy
}

TEST_F(PoolTest, KeysWithoutQueueSpawnNothingAndDestroyWhatIsHandedBack) {
    ObjectPool pool(&rm);
    EXPECT_EQ(pool.Instantiate("Fx_Hit", {}, 0), nullptr);  // no queues at all
    {
        data_test::LogCapture log;
        pool.Regist("NoSuchTemplate", 2);
        EXPECT_TRUE(log.HasPart("NoSuchTemplate"));
    }
    // count() is used because operator[] on a map would insert the key it is asked for.
    EXPECT_FALSE(pool.pool.count("NoSuchTemplate"));
    EXPECT_FALSE(pool.templates.count("NoSuchTemplate"));
    pool.Regist("Fx_Hit", 0);
    EXPECT_EQ(pool.Instantiate("NoSuchTemplate", {}, 0), nullptr);

    GameObject* loose = scene().CreateObject("loose");
    engine::ObjectRef ref = loose;
    // "HpUI" has a template, but this pool never registered it. Without a queue to wait in, the
    // object is destroyed instead of kept.
    pool.Destroy(loose, "HpUI");
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(PoolTest, RegistReplacesTheQueueAndReleaseDestroysIdleCopies) {
    ObjectPool pool(&rm);
    pool.Regist("Fx_Hit", 0);
    GameObject* old = pool.Instantiate("Fx_Hit", {}, 0);
    pool.Destroy(old, "Fx_Hit");
    // Registering again starts a new queue: the size is 3, not 4, so the idle copy from the first
    // registration is no longer offered. The new copies are made inactive at the given position.
    pool.Regist("Fx_Hit", 3, {0, 9, 0}, 0);
    ASSERT_EQ(pool.pool["Fx_Hit"].size(), 3u);
    for (const auto& ref : pool.pool["Fx_Hit"]) {
        ASSERT_TRUE(ref);
        EXPECT_FALSE(ref->activeSelf());
        EXPECT_FLOAT_EQ(ref->transform().Position().y, 9);
        EXPECT_NE(ref.Get(), old);
    }
    for (int i = 0; i < 3; ++i) EXPECT_NE(pool.Instantiate("Fx_Hit", {}, 0), old);

    std::vector<engine::ObjectRef> idle;
    for (int i = 0; i < 2; ++i) {
        GameObject* o = pool.Instantiate("Fx_Hit", {}, 0);
        idle.push_back(o);
        pool.Destroy(o, "Fx_Hit");
    }
    pool.Release("Fx_Hit");
    Frames(1);
    for (const auto& ref : idle) EXPECT_FALSE(ref);
    EXPECT_FALSE(pool.pool.count("Fx_Hit"));
    EXPECT_TRUE(pool.templates.count("Fx_Hit"));
    // The template survives Release but the queue does not, and a request needs the queue, so the
    // key has to be registered again before it can spawn.
    EXPECT_EQ(pool.Instantiate("Fx_Hit", {}, 0), nullptr);
}

TEST_F(PoolTest, IdleCopyDestroyedElsewhereIsPassedOver) {
    ObjectPool pool(&rm);
    pool.Regist("Fx_Hit", 2);
    GameObject* first = pool.pool["Fx_Hit"].front().Get();
    GameObject* second = pool.pool["Fx_Hit"].back().Get();
    // The queue still has two entries here, the first of them now dead. Instantiate has to skip it
    // and return the live one, not null or a new copy.
    scene().DestroyImmediate(first);
    EXPECT_EQ(pool.Instantiate("Fx_Hit", {}, 0), second);
}

TEST_F(PoolTest, SpawnMasterHasAnEmptyQueueForEveryTemplateAndSpawnsComponents) {
    OpenAssets(assets.path());
    // SpawnMaster is handed no manager, so the ResourceManager instance is created before it. The
    // two templates give the two queues expected below.
    ResourceManager::CreateInstance();
    SpawnMaster::CreateInstance();
    ObjectPool& pool = *SpawnMaster::Instance()->objectPool;
    ASSERT_EQ(pool.pool.size(), 2u);
    for (const auto& [key, queue] : pool.pool) EXPECT_TRUE(queue.empty()) << key;

    engine::SpriteRenderer* fx = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnFx("Fx_Hit", {1, 1, 0}, 0, fx));
    EXPECT_EQ(fx->sprite, "Fx_Hit");
    engine::Camera* camera = nullptr;
    // The template has a SpriteRenderer but no Camera, so asking for a Camera fails even though
    // the key is known.
    EXPECT_FALSE(SpawnMaster::TrySpawnComponent("Fx_Hit", {}, 0, camera));
    EXPECT_EQ(camera, nullptr);
    EXPECT_FALSE(SpawnMaster::TrySpawnComponent("Unknown", {}, 0, fx));
    // fx was set by the successful spawn above, so null here shows that a failed call clears the
    // caller's pointer.
    EXPECT_EQ(fx, nullptr);

    GameObject* canvas = scene().CreateObject("midCanvas");
    engine::SpriteRenderer* hp = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnUI("HpUI", {0, 20, 0}, hp, canvas));
    EXPECT_EQ(hp->gameObject()->Parent(), canvas);
    EXPECT_FLOAT_EQ(hp->transform().Position().y, 20);
    SpawnMaster::Destroy(hp->gameObject(), "HpUI");
    EXPECT_EQ(pool.pool["HpUI"].size(), 1u);
    engine::SpriteRenderer* hpAgain = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnUI("HpUI", {0, 20, 0}, hpAgain));
    // The same component pointer means the same object came back from the queue, this time
    // requested without a parent.
    EXPECT_EQ(hpAgain, hp);
}

}  // namespace
