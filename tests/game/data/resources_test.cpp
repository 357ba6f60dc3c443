/*
 * Checks the way from asset files to look-ups by key. A test writes collections into a temporary
 * asset directory, opens it with the engine and then loads through ResourceManager, through one
 * collection type or through the loader of a single asset. The fixture supplies two pictures of
 * different sizes and one sound, so a size or length shows which file was reached. Files must be
 * written before the directory is opened. Failed look-ups are checked with pointers that start
 * non-null, and refused assets by the message that names file and member.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/AudioClip.h"
#include "engine/resources/Material.h"
#include "engine/resources/Sprite.h"
#include "game/data/GenericCollection.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpriteCollection.h"
#include "tests/game/data/DataTestSupport.h"

using namespace quorvane;
using data_test::json;

namespace {

// Holds the asset directory, the manager and the collected problems that the tests share. SetUp
// adds only raw pictures and a sound; the collections that name them are left to each test.
class ResourceTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The two pictures differ in size so that a width of 64 or 16 tells them apart.
        assets.Bytes("Sprites/a.png", data_test::PngHeader(64, 32));
        assets.Bytes("Sprites/b.png", data_test::PngHeader(16, 16));
        // 11025 frames at 22050 a second make the clip half a second long.
        assets.Bytes("Audio/hit.wav", data_test::Wav(22050, 1, 11025));
    }
    // Entries stay in the given order and keys may repeat, which the duplicate tests rely on.
    // Starting from json::array() keeps "datas" a list even when there are no entries.
    json SpriteCollectionOf(const std::vector<std::pair<std::string, std::string>>& entries) {
        json datas = json::array();
        for (auto& [k, s] : entries) datas.push_back({{"key", k}, {"sprite", s}});
        return {{"kind", "SpriteCollection"}, {"datas", datas}};
    }
    // Call it after the test has written its files. Problems are cleared first, so what is left in
    // the list belongs to this load alone.
    bool Load() {
        OpenAssets(assets.path());
        problems.clear();
        return rm.Initialize(engine->resources(), &problems);
    }
    // Matches a part of any problem, so a test need not know how many there are or in which order
    // they come.
    bool HasProblem(const std::string& part) const {
        for (const auto& p : problems)
            if (p.find(part) != std::string::npos) return true;
        return false;
    }

    data_test::AssetDir assets;
    ResourceManager rm;
    std::vector<std::string> problems;
};

TEST_F(ResourceTest, CatalogueMergesEveryCollectionInLoadOrderAndListsItInItsLog) {
    assets.Json("Collections/Templates_A", data_test::InlineTemplateCollection({"boss_1_1", "a"}));
    assets.Json("Collections/Templates_B", data_test::InlineTemplateCollection({"Fx_Hit"}));
    assets.Json("Collections/Sprites", SpriteCollectionOf({{"a", "Sprites/a"}, {"boss_1_1", "Sprites/b"}}));
    assets.Json("AudioClipCollection/Sfx", {{"kind", "GenericCollection"},
                                            {"datas", {{{"key", "Hit"}, {"res", "Audio/hit"}}, {{"key", "Nothing"}}}}});
    // Not under "AudioClipCollection": not read as audio.
    assets.Json("Other/Clips",
                {{"kind", "GenericCollection"}, {"datas", {{{"key", "Elsewhere"}, {"res", "Sprites/a"}}}}});
    // A material may be written inside the collection itself, as here, instead of being named by a
    // path.
    json gray = {{"key", "SpriteGrayScale"}, {"res", {{"shader", "Sprites/GrayScale"}}}};
    assets.Json("Collections/Materials", {{"kind", "MaterialCollection"}, {"datas", json::array({gray})}});
    ASSERT_TRUE(Load()) << problems[0];
    // Load order, not sorted order: the keys of Templates_A come first as that file lists them, so
    // "boss_1_1" stands before "a", then the one of Templates_B.
    EXPECT_EQ(rm.GetTemplateKeyCollection(), (std::vector<std::string>{"boss_1_1", "a", "Fx_Hit"}));
    const engine::Sprite* sprite = nullptr;
    ASSERT_TRUE(rm.TryGetSprite("a", sprite));  // "a" is a template and a sprite
    EXPECT_EQ(sprite->width, 64);
    EXPECT_EQ(sprite->height, 32);
    const engine::AudioClip* clip = nullptr;
    ASSERT_TRUE(rm.TryGetAudioClip("Hit", clip));
    EXPECT_FLOAT_EQ(clip->length, 0.5f);
    EXPECT_TRUE(rm.TryGetAudioClip("Nothing", clip));  // an entry without an asset is there, as none
    EXPECT_EQ(clip, nullptr);
    EXPECT_FALSE(rm.TryGetAudioClip("Elsewhere", clip));

    // Compared as a whole, so the spelling, the order of the four sections and the order of keys
    // within them all count. "Nothing" is listed although it has no asset; "Elsewhere" must not
    // appear.
    const std::string expected =
        "#### ResourceManager Log ####\n"
        "## Template List\n# Registed Key : boss_1_1\n# Registed Key : a\n# Registed Key : Fx_Hit\n"
        "## AudioClip List\n# Registed Key : Hit\n# Registed Key : Nothing\n"
        "## Sprite List\n# Registed Key : a\n# Registed Key : boss_1_1\n"
        "## Material List\n# Registed Key : SpriteGrayScale\n"
        "############\n";
    EXPECT_EQ(rm.GetLog(), expected);

    // Release empties all four kinds, yet the log keeps its section headings.
    rm.Release();
    EXPECT_EQ(rm.GetLog(),
              "#### ResourceManager Log ####\n## Template List\n## AudioClip List\n## Sprite List\n## Material List\n"
              "############\n");
    EXPECT_TRUE(rm.GetTemplateKeyCollection().empty());
    EXPECT_EQ(rm.GetSprite("a"), nullptr);
}

TEST_F(ResourceTest, MissingKeysAnswerNoneAndLogNothing) {
    ASSERT_TRUE(Load());
    // The capture begins after loading, so only the look-ups below can add lines to it.
    data_test::LogCapture log;
    EXPECT_EQ(rm.GetSprite("nope"), nullptr);
    EXPECT_EQ(rm.GetMaterial("nope"), nullptr);
    const engine::Template dummy{};
    // Points at a real object first, so the null checked below must have been written by the
    // failed look-up.
    const engine::Template* t = &dummy;
    EXPECT_FALSE(rm.TryGetTemplate("nope", t));
    EXPECT_EQ(t, nullptr);
    EXPECT_TRUE(log.lines.empty());
    // Without an instance the static look-ups answer none.
    EXPECT_EQ(ResourceManager::GetAudioClip("Hit"), nullptr);
    EXPECT_EQ(ResourceManager::GetSpriteGrayScaleMaterial(), nullptr);
}

// The type of the out pointer selects the component: the renderer's own type and the base
// Component both match the root, while Camera does not and is answered like a missing key, with
// false and null.
TEST_F(ResourceTest, TypedTemplateLookupGivesTheRootComponentWithItsDesignerFields) {
    assets.Json("Collections/T", data_test::InlineTemplateCollection({"boss_1_1"}));
    ASSERT_TRUE(Load());
    const engine::SpriteRenderer* renderer = nullptr;
    ASSERT_TRUE(rm.TryGetTemplate("boss_1_1", renderer));
    EXPECT_EQ(renderer->sprite, "boss_1_1");
    const engine::Component* any = nullptr;
    EXPECT_TRUE(rm.TryGetTemplate("boss_1_1", any));
    const engine::Camera otherKind;
    const engine::Camera* camera = &otherKind;
    EXPECT_FALSE(rm.TryGetTemplate("boss_1_1", camera));
    EXPECT_EQ(camera, nullptr);
    EXPECT_FALSE(rm.TryGetTemplate("missing", renderer));
    EXPECT_EQ(renderer, nullptr);
}

// Each case must make Initialize return false, leave the manager not ready and report a problem
// that names the key or member together with the file.
TEST_F(ResourceTest, KeyTwiceWithinAKindOrAWrongAudioAssetStopsLoadingNamingKeyAndFiles) {
    struct Case {
        const char* what;
        std::function<void(data_test::AssetDir&)> write;
        const char* expected;
    } cases[] = {
        {"sprite in two collections",
         [this](auto& a) {
             // The collection loaded second is the one reported, and the message names the first
             // as the holder of the key, so S1 must load before S2.
             a.Json("S1", SpriteCollectionOf({{"dup", "Sprites/a"}}));
             a.Json("S2", SpriteCollectionOf({{"dup", "Sprites/b"}}));
         },
         "assets/S2.json: the sprite key \"dup\" is already registered by assets/S1.json"},
        {"template twice in one collection",
         [](auto& a) {
             // With both entries in one file, the message names that file twice.
             a.Json("T", data_test::InlineTemplateCollection({"x", "x"}));
         },
         "assets/T.json: the template key \"x\" is already registered by assets/T.json"},
        {"sprite in an audio collection",
         [](auto& a) {
             a.Json("AudioClipCollection/Sfx",
                    {{"kind", "GenericCollection"}, {"datas", {{{"key", "Hit"}, {"res", "Sprites/a"}}}}});
         },
         "assets/AudioClipCollection/Sfx.json: the audio key \"Hit\" holds assets/Sprites/a.png, which is a Sprite, "
         "not an "
         "audio clip"},
        {"missing picture",
         [this](auto& a) {
             // Here the missing picture is found while the collection is being read, so the
             // message gives the entry's position instead of its key.
             a.Json("S1", SpriteCollectionOf({{"k", "Sprites/none"}}));
         },
         "assets/S1.json: datas[0].sprite: no sprite named \"Sprites/none\""},
    };
    for (const auto& c : cases) {
        // A directory and a manager of its own for each case, so a key registered by one case
        // cannot clash in the next; the fixture's own assets are not opened here.
        data_test::AssetDir dir;
        dir.Bytes("Sprites/a.png", data_test::PngHeader(4, 4));
        dir.Bytes("Sprites/b.png", data_test::PngHeader(4, 4));
        c.write(dir);
        OpenAssets(dir.path());
        problems.clear();
        ResourceManager m;
        EXPECT_FALSE(m.Initialize(engine->resources(), &problems)) << c.what;
        EXPECT_FALSE(m.IsReady());
        EXPECT_TRUE(HasProblem(c.expected)) << c.what << ": " << (problems.empty() ? "(none)" : problems[0]);
    }
}

// Read directly, a collection accepts a key that occurs twice, which ResourceManager refuses. The
// repeated "a" shows that the first entry wins both in look-ups and when filling a dictionary.
TEST_F(ResourceTest, SpriteCollectionAddToDictionaryKeepsPresentKeysAndLogsWhenAsked) {
    assets.Json("S", SpriteCollectionOf({{"a", "Sprites/a"}, {"b", "Sprites/b"}, {"a", "Sprites/b"}}));
    OpenAssets(assets.path());
    SpriteCollection sc;
    ASSERT_TRUE(SpriteCollection::Load(engine->resources(), "S", sc, problems));
    // Counts entries, not distinct keys: "a", "b" and the second "a".
    EXPECT_EQ(sc.Count(), 3);
    const engine::Sprite* first = nullptr;
    ASSERT_TRUE(sc.TryGetValue("a", first));
    EXPECT_EQ(first->image, "Sprites/a");  // the first entry with a key wins
    EXPECT_EQ(sc["b"]->sprite->image, "Sprites/b");
    EXPECT_EQ(sc["zz"], nullptr);

    OrderedDictionary<std::shared_ptr<const engine::Sprite>> map;
    auto mine = std::make_shared<engine::Sprite>();
    mine->name = "mine";
    // Present before the merge, so the collection's own "b" must be passed over and "b" stays
    // first in the key order.
    map.TryAdd("b", mine);
    data_test::LogCapture log;
    // Walks the entries in order: "a" is added, "b" is refused because of the entry above, and the
    // second "a" because of the first. The flag asks for a log line on each.
    sc.AddToDictionary(map, true);
    EXPECT_EQ((*map.Find("b"))->name, "mine");
    EXPECT_EQ((*map.Find("a"))->image, "Sprites/a");
    EXPECT_EQ(map.Keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(log.Has("AddToDictionary : Already contain Key(b)"));
    EXPECT_TRUE(log.Has("AddToDictionary : Already contain Key(a)"));
    EXPECT_TRUE(
        log.Has("AddToDictionary Key : a , Sprite : Sprites/a (Sprites/a.png 64x32, pivot 0.5,0.5, 100 px/unit)"));

    SpriteCollection copy;
    // Put in to show that CopyTo replaces the contents: the count afterwards is 3, not 4.
    copy.AddData({"old", nullptr});
    sc.CopyTo(copy);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.datas[1].key, "b");
    SpriteCollection::Data d;
    d.SetData(copy.datas[0]);
    EXPECT_EQ(d.key, "a");
    // Empties the entry to no key and no sprite, ready to be filled again.
    d.Initialize();
    EXPECT_EQ(d.key, "");
    EXPECT_EQ(d.sprite, nullptr);
}

// The collection itself takes assets of mixed kinds; the kind is only compared when a value is
// asked for by type.
TEST_F(ResourceTest, GenericCollectionGivesTheAssetOnlyAsItsOwnKind) {
    assets.Json("AudioClipCollection/G",
                {{"kind", "GenericCollection"},
                 {"datas", {{{"key", "hit"}, {"res", "Audio/hit"}}, {{"key", "pic"}, {"res", "Sprites/a"}}}}});
    OpenAssets(assets.path());
    GenericCollection g;
    ASSERT_TRUE(GenericCollection::Load(engine->resources(), "AudioClipCollection/G", g, problems));
    const engine::AudioClip* clip = nullptr;
    const engine::Sprite* sprite = nullptr;
    EXPECT_TRUE(g.TryGetValue("hit", clip));
    EXPECT_FALSE(g.TryGetValue("hit", sprite));
    // The pointer still holds the clip found under "hit", so the null checked next shows that a
    // wrong kind clears it.
    EXPECT_FALSE(g.TryGetValue("pic", clip));
    EXPECT_EQ(clip, nullptr);
    EXPECT_TRUE(g.TryGetValue("pic", sprite));
    OrderedDictionary<std::shared_ptr<const engine::AudioClip>> clips;
    // An asset of another kind keeps its key but goes in as null, so finding a key here does not
    // mean there is a clip. ResourceManager refuses such a collection when it loads.
    g.AddToDictionary(clips);
    EXPECT_EQ(clips.Keys(), (std::vector<std::string>{"hit", "pic"}));
    EXPECT_EQ(*clips.Find("pic"), nullptr);
}

// A JSON file beside a picture or sound adds to, or stands in for, what the binary header says.
// The good assets are loaded first, then the ones that must be refused with a message.
TEST_F(ResourceTest, AssetLoadersReadHeadersAndSidecars) {
    assets.Json("Sprites/a", {{"kind", "Sprite"}, {"pivot", {0.5, 0}}, {"pixelsPerUnit", 32}});
    // No picture bears this name; the sidecar points to another one, so its size must come from
    // that file, 16 pixels wide.
    assets.Json("Sprites/shared", {{"kind", "Sprite"}, {"image", "Sprites/b"}});
    // Only four bytes, with no length to be read from them, so the 92.5 seconds can come from the
    // sidecar alone.
    assets.Bytes("Audio/music.ogg", {'O', 'g', 'g', 'S'});
    assets.Json("Audio/music", {{"kind", "AudioClip"}, {"length", 92.5}});
    // The same four bytes without a sidecar, which is the refused case further down.
    assets.Bytes("Audio/silent.ogg", {'O', 'g', 'g', 'S'});
    assets.Json("Materials/Gray", {{"kind", "Material"},
                                   {"shader", "Sprites/GrayScale"},
                                   {"floats", {{"_Amount", 1}}},
                                   {"colors", {{"_Color", "#FF000080"}, {"_Tint", {0, 1, 0}}}}});
    assets.Text("Sprites/bad.png", "not a picture");
    OpenAssets(assets.path());
    auto& store = engine->resources();
    std::string error;

    auto a = engine::Sprite::Load(store, "Sprites/a", &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->width, 64);
    EXPECT_EQ(a->pivot, engine::Vector2(0.5f, 0));
    // 64 pixels at 32 pixels a unit make 2 units.
    EXPECT_FLOAT_EQ(a->WorldSize().x, 2);
    auto shared = engine::Sprite::Load(store, "Sprites/shared", &error);
    ASSERT_TRUE(shared) << error;
    EXPECT_EQ(shared->image, "Sprites/b");
    EXPECT_EQ(shared->width, 16);

    auto music = engine::AudioClip::Load(store, "Audio/music", &error);
    ASSERT_TRUE(music) << error;
    EXPECT_FLOAT_EQ(music->length, 92.5f);
    EXPECT_EQ(music->file, "Audio/music.ogg");
    // This sound has no sidecar, so channels and frequency are read from the WAV header.
    auto hit = engine::AudioClip::Load(store, "Audio/hit", &error);
    ASSERT_TRUE(hit) << error;
    EXPECT_EQ(hit->channels, 1);
    EXPECT_EQ(hit->frequency, 22050);

    auto gray = engine::Material::Load(store, "Materials/Gray", &error);
    ASSERT_TRUE(gray) << error;
    EXPECT_FLOAT_EQ(gray->GetFloat("_Amount"), 1);
    // The last two hex digits are the alpha: 80 is 128, so 128 / 255.
    EXPECT_FLOAT_EQ(gray->GetColor("_Color").a, 128 / 255.f);
    // A colour of three numbers gets an alpha of 1.
    EXPECT_EQ(gray->GetColor("_Tint"), engine::Color(0, 1, 0, 1));

    struct Bad {
        std::function<bool()> load;
        const char* expected;
    } bad[] = {
        {[&] { return !!engine::Sprite::Load(store, "Sprites/bad", &error); },
         "assets/Sprites/bad.png is not a PNG picture"},
        {[&] { return !!engine::AudioClip::Load(store, "Audio/silent", &error); },
         "assets/Audio/silent.ogg is not an Ogg sound"},
        {[&] {
             return !!engine::Material::FromJson({{"shader", "s"}, {"colors", {{"_C", "nocolour"}}}}, "m",
                                                 "assets/M.json", &error);
         },
         "assets/M.json: colors._C: expected"},
        {[&] {
             // Zero is the boundary case: a size in units is pixels divided by this value, so it
             // has to be above 0.
             return !!engine::Sprite::FromJson(store, {{"image", "Sprites/a"}, {"pixelsPerUnit", 0}}, "s",
                                               "assets/S.json: datas[0].sprite", &error);
         },
         "assets/S.json: datas[0].sprite: pixelsPerUnit: expected a number above 0"},
    };
    for (const auto& b : bad) {
        // Cleared so that a message left by the previous case cannot pass for this one.
        error.clear();
        EXPECT_FALSE(b.load());
        EXPECT_NE(error.find(b.expected), std::string::npos) << error;
    }
}

}  // namespace
