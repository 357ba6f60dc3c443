/*
 * Runs ResourceStore over a small asset tree on the disk, rebuilt before each test: one picture
 * header and two sprite files that both name it. Tests open a store at the root, load or list
 * assets, then change the files to see what the store still remembers and what it notices only
 * after being opened again. The later tests compare fingerprints taken before and after edits, and
 * compare JSON parsed ahead of time with JSON parsed when asked for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "engine/resources/ResourceStore.h"
#include "engine/resources/Sprite.h"
#include "tests/support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;

// The first 24 bytes of a PNG file: the signature and the IHDR chunk's size fields.
void WritePngHeader(const fs::path& file, unsigned width, unsigned height) {
    unsigned char h[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Both sizes are stored with the highest byte first. The shifts are 24, 16, 8 and 0, so a
    // width of 4 becomes 0, 0, 0, 4 in bytes 16 to 19, and the height follows in bytes 20 to 23.
    for (int i = 0; i < 4; ++i) {
        h[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        h[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    // Binary mode keeps the line-end bytes of the signature as they are on platforms that
    // translate them. The temporary stream closes at the end of the statement, so the file is
    // complete when the function returns.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(h), sizeof h);
}

// Builds a tree of three files, boss.png, bossA.json and bossB.json. The two sprites share one
// picture, which lets a test tell a header read again from one that was remembered.
class ResourceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() / "assets";
        fs::create_directories(root / "Sprites" / "Units");
        // Width and height differ, so mixing them up would show.
        WritePngHeader(root / "Sprites" / "Units" / "boss.png", 4, 2);
        for (const char* name : {"bossA", "bossB"})
            std::ofstream(root / "Sprites" / "Units" / (std::string(name) + ".json"))
                << R"({"kind": "Sprite", "image": "Sprites/Units/boss"})";
    }
    testing_support::TempDir dir;
    fs::path root;
};

TEST_F(ResourceStoreTest, FilesAreNamedByTheirPlaceUnderTheRootEvenThroughALink) {
    fs::create_directory_symlink(root, dir.path() / "linked");
    // Five spellings of one folder: plain, with a trailing separator, through a link, through a
    // link followed by a dot, and up and back down. Asset names must come out the same for all of
    // them.
    for (const fs::path& open :
         {root, root / "", dir.path() / "linked", dir.path() / "linked" / ".", root / ".." / "assets"}) {
        engine::ResourceStore store;
        ASSERT_TRUE(store.Open(open)) << open;
        EXPECT_TRUE(store.Find("Sprites/Units/boss", ".png")) << open;
        EXPECT_TRUE(store.Find("Sprites/Units/bossA", ".json")) << open;
        // The picture and the two sprite files.
        EXPECT_EQ(store.ListUnder("Sprites/Units").size(), 3u) << open;
    }
}

TEST_F(ResourceStoreTest, APictureHeaderIsReadOnceForEverySpriteThatNamesIt) {
    engine::ResourceStore store;
    ASSERT_TRUE(store.Open(root));
    std::string error;
    auto a = engine::Sprite::Load(store, "Sprites/Units/bossA", &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->width, 4);
    EXPECT_EQ(a->height, 2);
    // The file changes on the disk: the store answers what it read, until it is opened again.
    WritePngHeader(root / "Sprites" / "Units" / "boss.png", 8, 8);
    // This is the first load of bossB, so a width of 4 can only come from the header read for
    // bossA; the file on the disk now says 8.
    auto b = engine::Sprite::Load(store, "Sprites/Units/bossB", &error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->width, 4);
    // Opening the same store again drops the remembered header.
    ASSERT_TRUE(store.Open(root));
    auto again = engine::Sprite::Load(store, "Sprites/Units/bossB", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->width, 8);
}

TEST_F(ResourceStoreTest, ABrokenPictureIsReportedForEachSpriteThatNamesIt) {
    std::ofstream(root / "Sprites" / "Units" / "boss.png", std::ios::trunc) << "not a picture";
    engine::ResourceStore store;
    ASSERT_TRUE(store.Open(root));
    // The second sprite must get the full message too: a failed read that is remembered must not
    // turn into a failure without a reason.
    for (const char* name : {"Sprites/Units/bossA", "Sprites/Units/bossB"}) {
        std::string error;
        EXPECT_FALSE(engine::Sprite::Load(store, name, &error));
        EXPECT_NE(error.find("assets/Sprites/Units/boss.png is not a PNG picture"), std::string::npos) << error;
    }
}

}  // namespace

// The fingerprint tells an unchanged folder from one where a file was edited
// (even to the same size), added, removed or renamed.
TEST_F(ResourceStoreTest, TheFingerprintChangesWithAnyEditOfTheFiles) {
    const fs::path sidecar = root / "Sprites" / "Units" / "bossA.json";
    // A new store is opened for each fingerprint, so nothing remembered from an earlier scan can
    // hide an edit.
    auto fingerprint = [&] {
        engine::ResourceStore store;
        EXPECT_TRUE(store.Open(root));
        return store.Fingerprint();
    };
    const uint64_t original = fingerprint();
    EXPECT_EQ(fingerprint(), original) << "opened again, unchanged";
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    // The order matters, because the edits build on each other: "renamed" needs the file that
    // "added" made, and "removed" needs the name that "renamed" gave it.
    const Case cases[] = {
        {"same size, new time",
         [&] { fs::last_write_time(sidecar, fs::last_write_time(sidecar) + std::chrono::seconds(5)); }},
        {"longer", [&] { std::ofstream(sidecar, std::ios::app) << " "; }},
        {"added", [&] { std::ofstream(root / "extra.json") << "{}"; }},
        {"renamed", [&] { fs::rename(root / "extra.json", root / "other.json"); }},
        {"removed", [&] { fs::remove(root / "other.json"); }},
    };
    uint64_t before = original;
    for (const Case& c : cases) {
        c.edit();
        const uint64_t after = fingerprint();
        // Compared with the state just before the edit, not with the original, so each edit has to
        // change the value by itself.
        EXPECT_NE(after, before) << c.what;
        before = after;
    }
}

// Parsed all at once (on several threads), each JSON asset answers LoadJson
// as it would have parsed alone: the document, or the same error naming the file.
TEST_F(ResourceStoreTest, JsonParsedAllAtOnceAnswersAsParsedAlone) {
    // One document that parses, one that breaks off inside an array, and one whose number is too
    // large for a double, which ends near 1.8e308.
    std::ofstream(root / "good.json") << R"({"kind": "Thing", "n": [1, 2, 3]})";
    std::ofstream(root / "broken.json") << R"({"kind": "Thing", "n": [1, 2)";
    std::ofstream(root / "huge.json") << R"({"n": 1e400})";
    for (int i = 0; i < 40; ++i) std::ofstream(root / ("many" + std::to_string(i) + ".json")) << "{\"i\": " << i << "}";
    engine::ResourceStore alone, together;
    ASSERT_TRUE(alone.Open(root));
    ASSERT_TRUE(together.Open(root));
    together.LoadAll(4);
    for (const engine::AssetFile* f : alone.ListUnder("", ".json")) {
        std::string errorAlone, errorTogether;
        const nlohmann::json* a = alone.LoadJson(f->name, &errorAlone);
        const nlohmann::json* b = together.LoadJson(f->name, &errorTogether);
        // Both must be null or neither, which also makes it safe to read through b once a is known
        // to be set.
        ASSERT_EQ(a == nullptr, b == nullptr) << f->name;
        if (a) { EXPECT_EQ(*a, *b) << f->name; }
        EXPECT_EQ(errorAlone, errorTogether) << f->name;
    }
    std::string error;
    EXPECT_EQ(together.LoadJson("broken", &error), nullptr);
    EXPECT_NE(error.find("assets/broken.json: not valid JSON"), std::string::npos) << error;
    // The text of broken.json names the same kind, but it did not parse, so good.json is the one
    // match.
    EXPECT_EQ(together.ListKind("Thing").size(), 1u);
}
