// The designer data digest a replay keeps: the same number for the same data
// (a replay kept on disk or on the server is watchable again only while it is),
// moved by a file that decides play or an override, not by what only looks or
// reads, and taken from the bytes the run loaded rather than the folder as it is now.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/resources/ResourceStore.h"
#include "game/replay/DesignerDataDigest.h"
#include "tests/support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using quorvane::DesignerDataDigest;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A small asset folder: settings, two boss records whose names sort one way and
// whose file names sort the other ("boss" < "boss-x", "boss-x.json" < "boss.json"),
// a text, a screen layout, a field scene and a picture.
void MakeAssets(const fs::path& root) {
    Write(root / "GameSettings.json", "{\"kind\":\"GameSettings\",\"BossClearExp\":40}\n");
    Write(root / "BossData/boss.json", "{\"kind\":\"BossDefinition\",\"hp\":[3,5,8]}");
    Write(root / "BossData/boss-x.json", "{\"kind\":\"BossDefinition\",\"hp\":[2]}");
    Write(root / "Localization/en.json", "{\"kind\":\"Localization\",\"ko\":{\"a\":\"b\"}}");
    Write(root / "scenes/GameUI.json", "{\"kind\":\"Scene\",\"objects\":[]}");
    Write(root / "scenes/Field.json", "{\"kind\":\"Scene\",\"objects\":[\"x\"]}");
    Write(root / "Collections/pic.png", "not json but a picture");
}

uint64_t DigestOf(const fs::path& root, const std::map<std::string, std::string>& overrides = {}) {
    engine::ResourceStore store;
    EXPECT_TRUE(store.Open(root));
    store.LoadAll(2);
    return DesignerDataDigest::Compute(store, overrides);
}

TEST(DesignerDataDigest, IsTheNumberKeptReplaysWereRecordedWith) {
    testing_support::TempDir dir;
    MakeAssets(dir.path());
    // The numbers earlier builds wrote into their replays for this folder.
    EXPECT_EQ(DigestOf(dir.path()), 0x3a4fb9e700a605d3ull);
    EXPECT_EQ(DigestOf(dir.path(), {{"Other", "x"}, {"BossClearExp", "41"}}), 0x98b8cf601ca3023full);
}

TEST(DesignerDataDigest, MovesWithWhatDecidesPlayOnly) {
    struct Case {
        const char* file;
        const char* text;
        bool moves;
    };
    const Case cases[] = {
        {"BossData/boss.json", "{\"kind\":\"BossDefinition\",\"hp\":[3,5,9]}", true},
        {"scenes/Field.json", "{\"kind\":\"Scene\",\"objects\":[\"y\"]}", true},
        {"BossData/boss-y.json", "{}", true},  // a new record
        {"Localization/en.json", "{\"kind\":\"Localization\",\"ko\":{\"a\":\"c\"}}", false},
        {"scenes/GameUI.json", "{\"kind\":\"Scene\",\"objects\":[1]}", false},
        {"Collections/pic.png", "another picture", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing_support::TempDir dir;
        MakeAssets(dir.path());
        const uint64_t before = DigestOf(dir.path());
        Write(dir.path() / c.file, c.text);
        EXPECT_EQ(DigestOf(dir.path()) != before, c.moves);
    }
}

TEST(DesignerDataDigest, IsOfTheDataTheRunLoaded) {
    testing_support::TempDir dir;
    MakeAssets(dir.path());
    const uint64_t asLoaded = DigestOf(dir.path());
    engine::ResourceStore store;
    ASSERT_TRUE(store.Open(dir.path()));
    store.LoadAll(2);
    // Edited on disk after the run read it: the run plays what it loaded.
    Write(dir.path() / "BossData/boss.json", "{\"kind\":\"BossDefinition\",\"hp\":[1]}");
    EXPECT_EQ(DesignerDataDigest::Compute(store, {}), asLoaded);
    // A store that has not parsed a file reads it (as it is now).
    engine::ResourceStore unread;
    ASSERT_TRUE(unread.Open(dir.path()));
    EXPECT_EQ(DesignerDataDigest::Compute(unread, {}), DigestOf(dir.path()));
    EXPECT_NE(DesignerDataDigest::Compute(unread, {}), asLoaded);
    // A file that cannot be read gives no digest.
    fs::remove(dir.path() / "scenes/Field.json");
    EXPECT_EQ(DesignerDataDigest::Compute(unread, {}), 0u);
}

}  // namespace
