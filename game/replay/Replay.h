// A replay: what decides one game (classic, or one challenge stage set), so
// that it can be played again frame by frame: how it started (the random
// source, the fixed-step clock, the profile values that shape play), the
// frames of the player's inputs (taps on the field, buttons clicked, the back
// key), the stages as they ended, and the game's result.
//
// The file is small and versioned (docs/REPLAY.md has the layout); Decode
// checks every byte of it and answers what is wrong and where, never more.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/GameTypes.h"
#include "game/gameplay/GameRecorder.h"

namespace quorvane {

// Where in a frame an input reached the game: the input step (a touch of the
// window or the page, a tap of the protocol), late in the frame (after the
// tweens: the built-in player, answers of the server), or between two frames
// (requests of the protocol).
enum class ReplayPhase : uint8_t { Input = 0, Late = 1, End = 2 };

struct ReplayEvent {
    enum class Kind : uint8_t { Tap = 0, Click = 1, Back = 2 };
    Kind kind = Kind::Tap;
    uint32_t frame = 0;                      // frames since the start
    ReplayPhase phase = ReplayPhase::Input;  // a click's; taps and the back key come in the input step
    uint32_t button = 0;                     // a click's button, an index into Replay::buttons
    bool operator==(const ReplayEvent&) const = default;
};

// A stage as it ended: cleared, or lost (a loss ends a stage too).
struct ReplayCheckpoint {
    uint32_t frame = 0;
    int32_t stage = 0;
    bool cleared = false;
    int32_t score = 0;
    int32_t coin = 0;
    uint64_t digest = 0;  // the state digest of that frame (StateDigest)
    bool operator==(const ReplayCheckpoint&) const = default;
};

// What the game had earned when it ended.
struct ReplayResult {
    using End = GameEnd;
    End end = End::GameOver;
    uint32_t frame = 0;
    int32_t stage = 0;
    int32_t score = 0;
    int32_t coin = 0;
    std::vector<std::string> bossIds;
    int32_t level = 0;  // the profile's level and experience then
    int32_t exp = 0;
    bool operator==(const ReplayResult&) const = default;
};

// The profile values that shape play.
struct ReplayProfile {
    int32_t level = 0;
    int32_t exp = 0;
    std::string equippedItem;
    int32_t tutorialFlag = 0;
    float boosterRatio = 0;  // the first experience booster's ratio (the boss-clear panel runs it), 0 without
    bool operator==(const ReplayProfile&) const = default;
};

struct Replay {
    static constexpr uint8_t kVersion = 1;
    // Files are refused past these (a 10-minute game holds a few thousand events).
    static constexpr size_t kMaxEvents = 1u << 20;
    static constexpr size_t kMaxTexts = 1024;
    static constexpr size_t kMaxTextLength = 256;

    EGameMode mode = EGameMode::Classic;
    std::string challengeId;  // challenge games
    int32_t setIdx = 0;
    std::string gameId;  // the game server's id of the game, empty offline
    // The random source at the start, and once the step that started the game
    // was over (a button's sound draws after the click has started the game).
    std::array<uint64_t, 4> randomAtStart{};
    std::array<uint64_t, 4> randomAfterStart{};
    ReplayPhase startPhase = ReplayPhase::Input;
    ReplayPhase afterStartPhase = ReplayPhase::Input;  // where randomAfterStart was taken
    uint64_t effectsAtStart = 0;                       // the particles' stream of seeds at the start
    double fixedAccumulator = 0;                       // game time carried towards the next fixed step
    float timeScale = 1;
    int32_t bulletCount = 0;    // the projectiles of the last stage played, which the character readies first
    int32_t normalLookIdx = 0;  // the next normal-stage look, which a challenge game leaves as it was
    ReplayProfile profile;
    uint64_t dataDigest = 0;           // DataDigest of the designer data the game was played with
    std::string buildVersion;          // the game's version that recorded it
    int64_t recordedAt = 0;            // seconds since 1970 (UTC), informative
    std::vector<std::string> buttons;  // object paths of the buttons clicked
    std::vector<ReplayEvent> events;   // in order of frame (and of the game within a frame)
    std::vector<ReplayCheckpoint> checkpoints;
    ReplayResult result;

    bool operator==(const Replay&) const = default;

    std::string Encode() const;
    // The replay, or none with `error` naming what is wrong and at which byte.
    static std::optional<Replay> Decode(std::string_view bytes, std::string* error);

    // The file's bytes as standard Base64 text (for a JSON member), and back.
    std::string ToBase64() const;
    static std::optional<Replay> FromBase64(std::string_view text, std::string* error);

    // The index of `path` in `buttons`, added when new.
    uint32_t ButtonIndex(const std::string& path);
    // "classic game, stage 12, score 143" (challenge: "challenge Challenge_1 set 2, ...").
    std::string Describe() const;
};

// The check sum that ends a replay file: CRC-32 (the polynomial of zlib and PNG)
// of every byte before it, so a damaged file is told from a good one.
uint32_t ReplayCrc32(std::string_view bytes);

}  // namespace quorvane
