// Usage events: one JSON line per event in events.jsonl, flushed at once,
// rotated before the file passes its limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/online/JsonlUsageEventsProvider.h"
#include "game/online/UsageEvents.h"
#include "tests/support/EngineFixture.h"

namespace {

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

TEST(UsageEvents, BandsOfThreeStartAtOneFourSeven) {
    const std::pair<int, const char*> cases[] = {{1, "1-3"}, {3, "1-3"},    {4, "4-6"},    {5, "4-6"},   {6, "4-6"},
                                                 {7, "7-9"}, {30, "28-30"}, {31, "31-33"}, {61, "61-63"}};
    for (auto [value, band] : cases) EXPECT_EQ(quorvane::UsageEvents::BandOfThree(value), band) << value;
}

TEST(UsageEvents, EachEventIsOneFlushedLineWithTimeNameAndFields) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "events.jsonl";
    quorvane::JsonlUsageEventsProvider provider(file);
    provider.CustomEvent("classic_game_over_1_30", {{"stage", "4-6"}, {"play_count", "1-3"}});
    // readable before the provider is gone: flushed per event
    auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "classic_game_over_1_30");
    EXPECT_EQ(lines[0]["fields"], (nlohmann::json{{"stage", "4-6"}, {"play_count", "1-3"}}));
    ASSERT_TRUE(lines[0]["time"].is_string());
    EXPECT_EQ(lines[0]["time"].get<std::string>().size(), std::string("2026-12-24T13:05:00Z").size());
    // text that is not UTF-8 does not break the line
    provider.CustomEvent("odd", {{"f", std::string("\xff\xfe")}});
    lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[1].is_discarded());
}

TEST(UsageEvents, TheFileRotatesAtItsLimitAndKeepsOneOlderFile) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "events.jsonl";
    const uintmax_t limit = 1000;
    {
        // an earlier run left events behind: they are kept and counted
        std::ofstream(file) << R"({"time":"t","name":"earlier","fields":{}})"
                            << "\n";
    }
    quorvane::JsonlUsageEventsProvider provider(file, limit);
    for (int i = 0; i < 200; ++i) provider.CustomEvent("e" + std::to_string(i), {{"i", std::to_string(i)}});
    EXPECT_LE(std::filesystem::file_size(file), limit);
    auto old = file;
    old += ".1";
    ASSERT_TRUE(std::filesystem::exists(old));
    EXPECT_LE(std::filesystem::file_size(old), limit);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "events.jsonl.2"));
    // the newest event is the last line of the current file
    const auto lines = ReadLines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["name"], "e199");
}

TEST(UsageEvents, AnUnwritableFileDropsEventsWithoutFailing) {
    testing_support::TempDir dir;
    // a directory where the file should be
    std::filesystem::create_directory(dir.path() / "events.jsonl");
    quorvane::JsonlUsageEventsProvider provider(dir.path() / "events.jsonl");
    provider.CustomEvent("a", {});
    provider.CustomEvent("b", {});
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "events.jsonl"));
}

}  // namespace
