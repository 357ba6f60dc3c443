// The replay file: everything written reads back the same; a damaged or
// doctored file is refused with a message naming what and where, never read
// as something else and never a crash; the data directory keeps the last 20
// games and the best of each mode.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "game/replay/Replay.h"
#include "game/replay/ReplayStore.h"
#include "tests/support/EngineFixture.h"

namespace {

using quorvane::Replay;
using quorvane::ReplayCheckpoint;
using quorvane::ReplayEvent;
using quorvane::ReplayPhase;
using quorvane::ReplayResult;

// A replay with every kind of member filled in.
Replay Sample() {
    Replay r;
    r.mode = quorvane::EGameMode::Challenge;
    r.challengeId = "challenge_1";
    r.setIdx = 3;
    r.gameId = "0123456789abcdef";
    // The last word has all 64 bits set, so a format that narrowed these numbers or passed them
    // through a smaller type would not read back equal.
    r.randomAtStart = {1, 2, 3, 0xFFFFFFFFFFFFFFFFull};
    r.randomAfterStart = {5, 6, 7, 8};
    r.startPhase = ReplayPhase::Late;
    r.afterStartPhase = ReplayPhase::End;
    r.effectsAtStart = 0x9E3779B97F4A7C15ull;
    r.fixedAccumulator = 0.0133333;
    r.timeScale = 1;
    r.bulletCount = 9;
    r.normalLookIdx = 4;
    r.profile = {7, 123, "PROJ_12", 15, 0.5f};
    r.dataDigest = 0x1234567890abcdefull;
    r.buildVersion = "1.0";
    r.recordedAt = 1798000000;
    // An event names its button by an index into the replay's own list of paths. Two paths are
    // entered here, so the indexes in use stay below 2; the doctored "button 7 of 2" below counts
    // on that.
    const uint32_t skip = r.ButtonIndex("GameUI/UIManager_Game/IngameContinueUI/skipBtn");
    const uint32_t close = r.ButtonIndex("GameUI/UIManager_Game/TutorialUI/closeBtn");
    // Frames never go down, two events share frame 10, and 70000 does not fit in 16 bits. The last
    // event must lie before the result's frame 90100, or the sample itself would be refused.
    r.events = {{ReplayEvent::Kind::Click, 10, ReplayPhase::Input, close},
                {ReplayEvent::Kind::Tap, 10, ReplayPhase::Input, 0},
                {ReplayEvent::Kind::Tap, 200, ReplayPhase::Input, 0},
                {ReplayEvent::Kind::Back, 5000, ReplayPhase::Input, 0},
                {ReplayEvent::Kind::Click, 70000, ReplayPhase::End, skip}};
    r.checkpoints = {{300, 16, true, 5, 0, 0xAAAAull}, {90000, 17, false, 11, 2, 0xBBBBull}};
    r.result = {ReplayResult::End::GameOver, 90100, 17, 11, 2, {"boss_ch_1_6", "boss_2_3"}, 8, 40};
    return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const Replay r = Sample();
    std::string error;
    const auto back = Replay::Decode(r.Encode(), &error);
    ASSERT_TRUE(back) << error;
    // Equality is Replay's own ==, so a new member is covered here only once that comparison and
    // Sample both include it.
    EXPECT_EQ(*back, r);
    const auto fromText = Replay::FromBase64(r.ToBase64(), &error);
    ASSERT_TRUE(fromText) << error;
    EXPECT_EQ(*fromText, r);
}

TEST(ReplayFile, EveryCutAndEveryChangedByteIsRefusedWithAMessage) {
    const std::string bytes = Sample().Encode();
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        EXPECT_FALSE(Replay::Decode(bytes.substr(0, n), &error)) << "the first " << n << " bytes read as a replay";
        EXPECT_FALSE(error.empty());
    }
    for (size_t i = 0; i < bytes.size(); ++i)
        for (unsigned char bit : {0x01, 0x80}) {
            // XOR with a set bit changes the byte whatever it held, first its lowest bit, then its
            // highest: 0x51 becomes 0x50 and 0xD1. Header and check sum bytes are tried like the
            // rest.
            std::string changed = bytes;
            changed[i] = static_cast<char>(changed[i] ^ bit);
            std::string error;
            EXPECT_FALSE(Replay::Decode(changed, &error)) << "byte " << i << " changed still reads";
            EXPECT_FALSE(error.empty());
        }
}

TEST(ReplayFile, ContentsOutsideWhatAGameCanBeAreNamed) {
    // Files made whole (check sum right) that no game can have written.
    struct Case {
        const char* what;
        void (*doctor)(Replay&);
        const char* named;
    };
    const Case cases[] = {
        {"an input after the end", [](Replay& r) { r.events.back().frame = r.result.frame + 1; },
         "after the game ended"},
        {"a click on no button", [](Replay& r) { r.events.front().button = 7; }, "a click on button 7 of 2"},
        {"a stage ending after the end", [](Replay& r) { r.checkpoints.back().frame = r.result.frame + 5; },
         "a stage ending after the game ended"},
        {"a control character in a text", [](Replay& r) { r.gameId = "a\nb"; },
         "the game id holds a control character"},
        {"a time scale beyond 1", [](Replay& r) { r.timeScale = 2; }, "the time scale"},
        {"a negative score", [](Replay& r) { r.result.score = -1; }, "the score is -1"},
        {"a challenge without its id", [](Replay& r) { r.challengeId.clear(); }, "without its challenge id"},
        {"tutorial flags beyond the four", [](Replay& r) { r.profile.tutorialFlag = 16; }, "the tutorial flags is 16"},
    };
    for (const Case& c : cases) {
        Replay r = Sample();
        c.doctor(r);
        std::string error;
        // Encode has to write the doctored values as they stand, since the refusal is expected
        // from Decode. The message must hold the named text, so a refusal for another reason fails
        // the case.
        EXPECT_FALSE(Replay::Decode(r.Encode(), &error)) << c.what << " was read";
        EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(Replay::Decode("PK\x03\x04 not a replay", &error));
    EXPECT_NE(error.find("not a replay file"), std::string::npos) << error;
    std::string newer = Sample().Encode();
    // Byte 4 follows the four-letter mark and holds the format version. The check sum is not
    // redone, yet the message must speak of the version, so Decode has to look at the version
    // before the check sum.
    newer[4] = 2;
    EXPECT_FALSE(Replay::Decode(newer, &error));
    EXPECT_NE(error.find("format version 2; this build reads version 1"), std::string::npos) << error;
    // The first text is sound Base64 but gives just three bytes, the second has padding in the
    // middle, the third a character outside the alphabet.
    for (const char* text : {"QVRP", "QVR=P===", "QVRP*A=="}) EXPECT_FALSE(Replay::FromBase64(text, &error)) << text;
}

TEST(ReplayStore, KeepsTheLastTwentyAndTheBestOfEachMode) {
    testing_support::TempDir dir;
    quorvane::ReplayStore store(dir.path());
    std::string error;
    // Game 3 is the best classic score, game 5 the challenge stage furthest on.
    for (int game = 1; game <= 30; ++game) {
        Replay r = Sample();
        r.mode = game % 2 ? quorvane::EGameMode::Classic : quorvane::EGameMode::Challenge;
        r.result.score = game == 3 ? 999 : game;
        // Game 4 has a score of 4 but stage 80, and game 3 has stage 10 but score 999: classic
        // games are ranked by score, challenge games by stage.
        r.result.stage = game == 4 ? 80 : 10;
        ASSERT_TRUE(store.Save(r, &error)) << error;
    }
    std::set<std::string> names;
    for (const auto& e : store.List()) {
        names.insert(e.path.filename().string());
        EXPECT_TRUE(e.replay) << e.problem;
    }
    // Games 11 to 30 are the last twenty; 3 and 4 lie before them and stay as the best of their
    // modes, which makes 22. Game 10 is the newest one dropped.
    EXPECT_EQ(names.size(), 22u);
    EXPECT_TRUE(names.count("000003-classic.qvreplay"));
    EXPECT_TRUE(names.count("000004-challenge.qvreplay"));
    EXPECT_TRUE(names.count("000011-classic.qvreplay"));  // the first of the last twenty
    EXPECT_FALSE(names.count("000010-challenge.qvreplay"));
    EXPECT_TRUE(names.count("000030-challenge.qvreplay"));

    // A damaged file is named with what is wrong and kept; the next game still goes in.
    const auto oldest = store.List().front().path;
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // List reads the directory again.
    std::ofstream(oldest, std::ios::binary | std::ios::trunc) << "QVRP\x01 cut short";
    bool damagedNamed = false;
    for (const auto& e : store.List())
        if (e.path == oldest) damagedNamed = !e.replay && e.problem.find(oldest.string()) != std::string::npos;
    EXPECT_TRUE(damagedNamed);
    EXPECT_TRUE(store.Save(Sample(), &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(oldest));
    std::string why;
    EXPECT_FALSE(quorvane::ReplayStore::Load(dir.path() / "none.qvreplay", &why));
    EXPECT_NE(why.find("no such replay file"), std::string::npos) << why;
}

}  // namespace
