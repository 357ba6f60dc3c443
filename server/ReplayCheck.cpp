/*
 * Confirms a game's result by playing its replay on a headless copy of the game. ReplayChecker
 * owns that game: Check first compares the replay with what the server knows, then PlayLocked runs
 * it frame by frame, and the earnings of the played game are compared with the claim.
 * ReplayConfirmation wraps this for the result routes in two steps, check before the write
 * transaction and settle inside it, with PlayerDifference applied in both because the player may
 * change in between. RunReplayCheckerProcess is the other end: the loop of a process that holds
 * one checker and answers requests over pipes.
 */
#include "server/ReplayCheck.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/DataDirLock.h"
#include "game/replay/Replay.h"
#include "game/replay/ReplaySystem.h"
#include "game/root/GameApp.h"
#include "server/Api.h"
#include "server/LeaderboardReplays.h"
#include "server/ReplayCheckers.h"

namespace qvserver {

namespace {

// Counts the processor time of the calling thread alone, so time spent waiting is left out. Two
// readings can be subtracted only when both were taken on the same thread.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A second of slack between the server's clock and the frames of a game.
constexpr double kClockSlackSeconds = 1.0;

std::string Number(int64_t v) { return std::to_string(v); }

constexpr const char* kScratchPrefix = "quorvane-server-replays-";

// A checker's folder outlives it when the checker is killed (its server was
// killed, or it was ended for a check past its deadline). Each checker, as it
// starts, removes the folders of its kind that are stale: this user's, older
// than a minute (a checker starting now has made its folder but may not have
// locked it yet), and whose game's data lock nobody holds (the lock goes with
// its process, however it ends). A folder of a checker still running is left.
void RemoveStaleScratchFolders(const std::filesystem::path& tempDir) {
    namespace fs = std::filesystem;
    // The error codes keep this cleanup from throwing: a folder that cannot be listed ends the
    // loop, and one that cannot be removed is left for a later start.
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(tempDir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path folder = it->path();
        if (folder.filename().string().rfind(kScratchPrefix, 0) != 0) continue;
        // lstat does not follow links, so a symbolic link that bears the prefix is passed over
        // rather than having its target judged.
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        std::error_code timeError;
        const auto changed = fs::last_write_time(folder, timeError);
        if (timeError || now - changed < std::chrono::minutes(1)) continue;
        // Getting the lock shows that no running game holds the folder. It is only a test, so it
        // is released again before the folder is deleted.
        engine::DataDirLock lock;
        std::string busy;
        if (!lock.Acquire(folder, &busy)) continue;
        lock.Release();
        std::error_code removeError;
        fs::remove_all(folder, removeError);
    }
}

}  // namespace

ReplayChecker::ReplayChecker(const std::filesystem::path& assets) {
    // The checking game keeps its (throwaway) data in a folder of its own.
    RemoveStaleScratchFolders(std::filesystem::temp_directory_path());
    // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards holds
    // the name of the folder it made.
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(kScratchPrefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        m_startError = "cannot make a data folder for the checking game";
        return;
    }
    // Set only once the folder exists and before the game starts: the destructor removes it even
    // after a failed start, and removes nothing when no folder was made.
    m_dataDir = pattern;
    m_platform = std::make_unique<engine::HeadlessPlatform>();
    m_app = std::make_unique<quorvane::GameApp>(*m_platform);
    quorvane::GameAppOptions options;
    options.assets = assets;
    options.dataDir = m_dataDir;
    options.language = "en";
    // Kept so that a failed start leaves the log as it was; after a successful one the log is
    // switched off.
    const bool logWasOn = engine::Log::Enabled();
    if (!m_app->Start(options, &m_startError)) {
        engine::Log::SetEnabled(logWasOn);
        m_startError = "the checking game does not start: " + m_startError;
        m_app.reset();
        return;
    }
    engine::Log::SetEnabled(false);
    // Checks only play replays, so recording and storing are turned off. This is the one place
    // where m_ready becomes true; every earlier exit leaves it false with a reason in
    // m_startError.
    if (quorvane::ReplaySystem* replays = quorvane::ReplaySystem::Current()) {
        replays->SetRecording(false);
        replays->SetStoring(false);
        replays->backKeyStops = false;
        m_ready = true;
    } else {
        m_startError = "the checking game has no replay system";
    }
}

// The game holds a reference to the platform, so it is stopped and destroyed first; its data
// folder goes last, when nothing uses it.
ReplayChecker::~ReplayChecker() {
    if (m_app) m_app->Stop();
    m_app.reset();
    m_platform.reset();
    std::error_code ec;
    if (!m_dataDir.empty()) std::filesystem::remove_all(m_dataDir, ec);
}

// Takes the lock and leaves the playing to PlayLocked, as Check does. A file that does not decode
// is reported as such even when the game is not ready, and these two early refusals carry no
// processor time.
ReplayVerdict ReplayChecker::Play(std::string_view replayBytes, const FrameObserver& onFrame) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const double cpuStart = ThreadCpuSeconds();
    ReplayVerdict verdict;
    std::string error;
    const std::optional<quorvane::Replay> replay = quorvane::Replay::Decode(replayBytes, &error);
    if (!replay) {
        verdict.difference = "replay: " + error;
        return verdict;
    }
    if (!m_ready) {
        verdict.difference = "the server cannot play replays now: " + m_startError;
        return verdict;
    }
    return PlayLocked(*replay, onFrame, cpuStart);
}

// The caller must hold m_mutex and have seen m_ready true, since the replay system is used here
// without a null check. cpuStart is the caller's own reading, so the time of decoding counts as
// well.
ReplayVerdict ReplayChecker::PlayLocked(const quorvane::Replay& r, const FrameObserver& onFrame, double cpuStart) {
    ReplayVerdict verdict;
    // The size of the replay encoded again as file bytes, not the length of the Base64 text it
    // came in.
    verdict.bytes = r.Encode().size();
    verdict.frames = r.result.frame;
    auto refuse = [&](const std::string& why) {
        verdict.difference = why;
        verdict.cpuSeconds = ThreadCpuSeconds() - cpuStart;
        return verdict;
    };
    std::string error;
    quorvane::ReplaySystem* replays = quorvane::ReplaySystem::Current();
    if (!replays->Play(r, &error)) return refuse("replay: " + error);
    replays->onPlaybackFrame = onFrame;
    using Playback = quorvane::ReplaySystem::Playback;
    // The game is home within a few frames of the last check; the rest is the replay's own length.
    const uint64_t most = static_cast<uint64_t>(r.result.frame) + 60 * 60;
    for (uint64_t n = 0; n < most; ++n) {
        const Playback s = replays->PlaybackStatus().state;
        if (s != Playback::Waiting && s != Playback::Playing) break;
        m_app->engine().RunFrame();
    }
    // Cleared on every path after the loop, so that neither the tidying frame below nor a later
    // check calls this caller's observer.
    replays->onPlaybackFrame = nullptr;
    // The playback tidies its game away in the frame after its end: the next check finds it home.
    m_app->engine().RunFrame();
    const quorvane::ReplaySystem::Status& status = replays->PlaybackStatus();
    if (status.state == Playback::Differed) return refuse("replay: " + status.difference);
    // Reached when the frame limit ran out or the playback ended in some other state. It is
    // stopped and given one more frame, so that the next check does not start on top of this game.
    if (status.state != Playback::Matched) {
        replays->Stop();
        m_app->engine().RunFrame();
        return refuse("replay: its game did not come to its end");
    }
    // These values come from the game just played, not from the result recorded in the replay.
    const quorvane::ReplayResult& played = status.played;
    verdict.confirmed = true;
    verdict.coin = played.coin;
    verdict.score = played.score;
    verdict.stage = played.stage;
    verdict.level = played.level;
    verdict.exp = played.exp;
    verdict.bossIds = played.bossIds;
    verdict.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    return verdict;
}

// The cheap comparisons come first, so that a replay of another game, seed or player is refused
// without playing it. Check calls PlayLocked rather than Play because it already holds m_mutex,
// which cannot be locked twice by one thread. A refusal carries the size and frame count at most,
// never earnings, because the played verdict is copied only at the very end.
ReplayVerdict ReplayChecker::Check(std::string_view replayBase64, const ReplayClaim& claim,
                                   const FrameObserver& onFrame) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const double cpuStart = ThreadCpuSeconds();
    ReplayVerdict verdict;
    auto refuse = [&](const std::string& why) {
        verdict.difference = why;
        verdict.cpuSeconds = ThreadCpuSeconds() - cpuStart;
        return verdict;
    };
    if (!m_ready) return refuse("the server cannot play replays now: " + m_startError);
    std::string error;
    std::optional<quorvane::Replay> replay = quorvane::Replay::FromBase64(replayBase64, &error);
    if (!replay) return refuse("replay: " + error);
    const quorvane::Replay& r = *replay;
    verdict.bytes = r.Encode().size();
    verdict.frames = r.result.frame;

    // 1. It is the replay of this game, as the server opened it for this player.
    if (r.gameId != claim.gameId) return refuse("replay: it is of game \"" + r.gameId + "\", not of " + claim.gameId);
    if (static_cast<int>(r.mode) != claim.mode)
        return refuse(std::string("replay: it is of a ") +
                      (r.mode == quorvane::EGameMode::Challenge ? "challenge" : "classic") + " game");
    // Sets count from 0 in the data and from 1 in the message: setIdx 2 is named as set 3.
    if (claim.mode == 1 && (r.challengeId != claim.challengeId || r.setIdx != claim.startSet))
        return refuse("replay: it plays set " + Number(r.setIdx + 1) + " of " + r.challengeId +
                      ", the game began at set " + Number(claim.startSet + 1) + " of " + claim.challengeId);
    // The replay stores the generator's state, not the seed, so the server's seed is put through
    // the same generator and the states are compared. This overwrites the generator's shared
    // state, so it has to be done under the lock and before the playback begins.
    engine::Random::Seed(static_cast<uint64_t>(claim.seed));
    if (engine::Random::State() != r.randomAtStart)
        return refuse("replay: its game did not start from the seed the server gave it");
    const std::string player = PlayerDifference(r.profile.level, r.profile.exp, r.profile.equippedItem, claim.level,
                                                claim.exp, claim.ownedItems);
    if (!player.empty()) return refuse(player);
    // At 60 frames a second 18000 frames last 300 s. With the second of slack a window of 299 s
    // still admits them, and one of 298 s does not.
    const double lasts = static_cast<double>(r.result.frame) / 60.0;
    if (lasts > claim.windowSeconds + kClockSlackSeconds)
        return refuse("replay: its game lasts " + Number(static_cast<int64_t>(lasts)) + " s; the server opened it " +
                      Number(static_cast<int64_t>(claim.windowSeconds)) + " s ago");

    // 2. It plays as recorded, to its end.
    const ReplayVerdict playedBack = PlayLocked(r, onFrame, cpuStart);
    if (!playedBack.confirmed) return refuse(playedBack.difference);
    const quorvane::ReplaySystem::Status& status = quorvane::ReplaySystem::Current()->PlaybackStatus();

    // 3. The result claims exactly what the replayed game earned.
    const quorvane::ReplayResult& played = status.played;
    // How the game ended must fit the function that reports it: gameResultProc_challenge needs a
    // cleared set, and the other functions need a game that did not clear one.
    const bool cleared = played.end == quorvane::ReplayResult::End::SetCleared;
    if (claim.function == "gameResultProc_challenge" && !cleared)
        return refuse("replay: its game lost stage " + Number(played.stage) + "; the result says stage " +
                      Number(claim.clearedStageLv) + " was cleared");
    if (claim.function != "gameResultProc_challenge" && cleared)
        return refuse("replay: its game cleared its stage set, which this result does not report");
    if (claim.function == "gameResultProc_challenge" && played.stage != claim.clearedStageLv)
        return refuse("clearedStageLv: the result says " + Number(claim.clearedStageLv) +
                      "; its replay cleared stage " + Number(played.stage));
    // Coins are compared for every function. Bosses, score and stage follow for classic results
    // only, so a challenge game that ended inside its set is held to its coins and its way of
    // ending.
    if (played.coin != claim.coin)
        return refuse("coin: the result says " + Number(claim.coin) + "; its replay took " + Number(played.coin));
    if (claim.function == "gameResultProc") {
        // The lists must agree in order and in repeats too: the same two bosses the other way
        // round are refused, and the message then says "2 others" because the counts are equal.
        if (played.bossIds != claim.bossIds)
            return refuse("bossIds: the result names " + Number(static_cast<int64_t>(claim.bossIds.size())) +
                          " bosses; its replay cleared " + Number(static_cast<int64_t>(played.bossIds.size())) +
                          (played.bossIds.size() == claim.bossIds.size() ? " others" : ""));
        // A negative score or stage means that the result did not claim one, so there is nothing
        // to compare; the replay's own values still go out in the verdict.
        if (claim.score >= 0 && played.score != claim.score)
            return refuse("score: the result says " + Number(claim.score) + "; its replay scored " +
                          Number(played.score));
        if (claim.stage >= 0 && played.stage != claim.stage)
            return refuse("stage: the result says " + Number(claim.stage) + "; its replay reached " +
                          Number(played.stage));
    }
    // Only here, with every comparison passed, does the verdict take over the confirmation and the
    // earnings. PlayLocked leaves playedWith empty, so it is filled in from the replay's profile.
    verdict = playedBack;
    verdict.playedWith = r.profile.equippedItem;
    verdict.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    return verdict;
}

// Level and experience must be equal, while the item only has to be among those owned. Check calls
// it with the replay's profile against the claim, settle with the player the check found against
// the database rows.
std::string PlayerDifference(int64_t playedLevel, int64_t playedExp, const std::string& playedWith, int64_t level,
                             int64_t exp, const std::set<std::string>& ownedItems) {
    if (playedLevel != level || playedExp != exp)
        return "replay: played at level " + Number(playedLevel) + " with " + Number(playedExp) +
               " experience; the player is at level " + Number(level) + " with " + Number(exp);
    if (!ownedItems.count(playedWith)) return "replay: played with " + playedWith + ", which the player does not own";
    return "";
}

// Both steps are lambdas that outlive this call, so they copy replayOf, a local. The checkers are
// held by reference and must live as long as the confirmation is used.
ResultConfirmation ReplayConfirmation(ReplayCheckers& checkers, double clockRate) {
    auto replayOf = [](const ClaimedResult& claim) -> const Json* {
        const Json* args = claim.args;
        // Returns a pointer into the claim's own arguments, valid only as long as they are. A
        // missing or null replay gives nullptr, while one of another type than text is refused as
        // a bad parameter.
        const Json* replay = args && args->is_object() && args->contains("replay") ? &(*args)["replay"] : nullptr;
        if (!replay || replay->is_null()) return nullptr;  // the server's bounds alone
        if (!replay->is_string()) throw BadParams("replay: expected the replay file as Base64 text");
        return replay;
    };
    ResultConfirmation confirmation;
    confirmation.check = [&checkers, clockRate, replayOf](const GameRecord& game, const ClaimedResult& claim,
                                                          const HeldPlayer& player) {
        CheckedResult checked;
        const Json* replay = replayOf(claim);
        if (!replay) return checked;
        ReplayClaim rc;
        rc.gameId = game.id;
        rc.mode = game.mode;
        rc.challengeId = game.challengeId;
        rc.startSet = game.startSet;
        rc.seed = game.seed;
        // Real milliseconds become the game seconds they may hold: 90000 ms at a rate of 1.1 allow
        // 99 s.
        rc.windowSeconds = static_cast<double>(game.windowMs) / 1000.0 * clockRate;
        rc.level = player.level;
        rc.exp = player.exp;
        rc.ownedItems = player.items;
        rc.function = claim.function;
        rc.coin = claim.coin;
        rc.bossIds = claim.bossIds;
        rc.score = claim.score;
        rc.stage = claim.stage;
        rc.clearedStageLv = claim.clearedStageLv;
        ReplayVerdict verdict;
        // Two failures are kept apart: a checker that cannot be had gives 503, so the client may
        // send the same result again, while a replay that was judged and not confirmed gives 400.
        try {
            verdict = checkers.Check(replay->get<std::string>(), rc);
        } catch (const ReplayCheckers::Unavailable& e) {
            throw ApiError{503, "ReplayCheckUnavailable", 1421,
                           std::string("the server cannot check the game's replay now (") + e.what() +
                               "); send the result again later"};
        }
        if (!verdict.confirmed) throw ApiError{400, "ReplayRefused", 1420, verdict.difference};
        // Carries to settle the player as the check found it, and the score and stage of the
        // replayed game rather than the claimed ones, which may be absent.
        checked.played = true;
        checked.level = player.level;
        checked.exp = player.exp;
        checked.item = verdict.playedWith;
        checked.score = verdict.score;
        checked.stage = verdict.stage;
        return checked;
    };
    confirmation.settle = [replayOf](DbConn& c, const GameRecord& game, const ClaimedResult& claim,
                                     const CheckedResult& checked) {
        if (!checked.played) return false;
        // The game was played as the player the check found; the player is still that player.
        auto player = c.Query("SELECT level, exp FROM players WHERE id = ?", {game.playerId});
        if (player.empty()) throw ApiError{404, "AccountNotFound", 1001, "the player no longer exists"};
        // Only the item played with matters, so one row is looked up and a set of that item, or an
        // empty one, is handed to PlayerDifference.
        const bool owns =
            !c.Query("SELECT 1 FROM player_items WHERE player_id = ? AND item_id = ?", {game.playerId, checked.item})
                 .empty();
        const std::string difference =
            PlayerDifference(checked.level, checked.exp, checked.item, player[0].Int(0), player[0].Int(1),
                             owns ? std::set<std::string>{checked.item} : std::set<std::string>{});
        if (!difference.empty()) throw ApiError{400, "ReplayRefused", 1420, difference};
        // A classic game's run is kept with the player's leaderboard entries when it is their best.
        if (claim.function == "gameResultProc") {
            // replayOf cannot give nullptr here as long as settle gets the claim that check saw:
            // played is true only after a replay was found in it. The same run is offered to both
            // boards, each with its own value.
            const std::string replay = replayOf(claim)->get<std::string>();
            KeepLeaderboardReplay(c, game.playerId, "high_score", checked.score, replay);
            KeepLeaderboardReplay(c, game.playerId, "top_stage", checked.stage, replay);
        }
        return true;
    };
    return confirmation;
}

int RunReplayCheckerProcess(const std::string& assets) {
    // The verdicts go out on the standard output this process was started
    // with; whatever else writes to the standard output goes to the log.
    const int verdicts = ::dup(1);
    ::dup2(2, 1);
    if (verdicts < 0) return 1;
    ReplayChecker checker(assets);
    // Sent before any request is read and also when the start failed, so that the server learns
    // the reason before this process ends with 1.
    if (!checker_wire::Write(verdicts, Json{{"ready", checker.Ready()}, {"error", checker.StartError()}}.dump()))
        return 1;
    if (!checker.Ready()) return 1;
    for (;;) {
        const std::optional<std::string> message = checker_wire::Read(0, std::nullopt);
        if (!message) return 0;  // the server is gone, or ends its checkers
        ReplayVerdict verdict;
        // Parsing without exceptions gives a discarded value for broken text; at() then throws on
        // it, as it does for a missing field. Both end in the catch below, so a malformed request
        // gets an unconfirmed verdict as its answer and the loop goes on.
        const Json j = Json::parse(*message, nullptr, false);
        try {
            verdict = checker.Check(j.at("replay").get<std::string>(), checker_wire::ClaimFromJson(j.at("claim")));
        } catch (const Json::exception& e) {
            verdict.difference = std::string("the server's check was sent a malformed request: ") + e.what();
        }
        // Each message read gets one verdict back, in order. When it cannot be written there is
        // nobody left to answer, so the process ends normally.
        if (!checker_wire::Write(verdicts, checker_wire::VerdictToJson(verdict).dump())) return 0;
    }
}

}  // namespace qvserver
