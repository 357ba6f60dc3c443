// The cloud functions: games, coins, results, unlocks and the time reward, each
// one transaction holding the player's row.
#include "server/Service.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "game/profile/ExpBoosterInfo.h"
#include "server/Api.h"
#include "server/Clock.h"
#include "server/Security.h"

namespace qvserver {

// --- cloud functions --------------------------------------------------------------------------

Json Service::ExecuteCloudScript(const std::string& playerId, const Json& body) {
    const std::string name = Text(body, "FunctionName", 1, 64);
    const Json* argsPtr = Member(body, "FunctionParameter");
    const Json args = argsPtr ? *argsPtr : Json::object();
    if (!args.is_object()) throw BadParams("FunctionParameter: expected an object");
    const auto start = std::chrono::steady_clock::now();
    Json result;
    ResultCall call;
    std::function<Json(DbConn&)> run;
    // The chosen function is kept as a closure because a report may run it twice: on a snapshot up
    // to Confirm, then in full inside the transaction. The report paths issue no write of their
    // own before they call Confirm, and a new write has to stay behind that call too.
    if (name == "startGame") run = [&](DbConn& c) { return StartGame(c, playerId, args); };
    else if (name == "AddCoin") run = [&](DbConn& c) { return AddCoin(c, playerId, args, call); };
    else if (name == "gameResultProc") run = [&](DbConn& c) { return GameResultProc(c, playerId, args, call); };
    else if (name == "gameResultProc_challenge")
        run = [&](DbConn& c) { return GameResultProcChallenge(c, playerId, args, call); };
    else if (name == "unlockProjectileItem_v2")
        run = [&](DbConn& c) { return UnlockProjectileItem(c, playerId, args, false); };
    else if (name == "unlockProjectileItem1000")
        run = [&](DbConn& c) { return UnlockProjectileItem(c, playerId, args, true); };
    else if (name == "takeTimeReward") run = [&](DbConn& c) { return TakeTimeReward(c, playerId, args); };
    else throw ApiError{400, "CloudScriptNotFound", 1340, "FunctionName: no cloud function is called " + name};
    // A game's report is checked before its write transaction, so the check
    // (playing the game) holds no lock another player's call waits for.
    const Json* gameId = Member(args, "gameId");
    // AddCoin without a gameId is a video or review reward, not the report of a game, so it skips
    // the check and goes straight to its transaction.
    const bool report = name == "gameResultProc" || name == "gameResultProc_challenge" || (name == "AddCoin" && gameId);
    std::optional<ReportInFlight> inFlight;
    // The guard lives in the outer scope, so it is released after the transaction below has ended,
    // also when something throws. Its key joins player and game, so reports of different games do
    // not wait for one another.
    if (report && m_confirm.check) {
        // 1. Another report of this game in flight is waited for: this one then finds the game reported.
        if (gameId && gameId->is_string())
            inFlight.emplace(*this, playerId + "/" + gameId->get<std::string>().substr(0, 64));
        // 2. The route runs on a snapshot up to its confirmation step (its bounds refuse here, as they would below).
        call.phase = ResultCall::Phase::Check;
        bool reached = false;
        try {
            m_db.Snapshot([&](DbConn& c) { run(c); });
        } catch (const ResultCall::Reached&) { reached = true; }
        // 3. The check, with no connection or lock held.
        if (reached) call.checked = m_confirm.check(call.game, call.claim, call.held);
        // From here on Confirm settles with the stored outcome instead of throwing Reached.
        call.phase = ResultCall::Phase::Pay;
    }
    // One transaction per call: the player's row is locked first, so two calls
    // of one player run one after the other and neither loses the other's change.
    m_db.Transaction([&](DbConn& c) {
        c.LockPlayer(playerId);
        result = run(c);
    });
    // Wall time, which includes a wait for another report and the replay check; the same figure is
    // answered as processor time.
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {{"FunctionName", name},         {"Revision", 1},
            {"FunctionResult", result},     {"Logs", Json::array()},
            {"ExecutionTimeSeconds", secs}, {"ProcessorTimeSeconds", secs},
            {"MemoryConsumedBytes", 0},     {"APIRequestsIssued", 0},
            {"HttpRequestsIssued", 0}};
}

namespace {

// A copy of the row as it was read. The functions work out their answers from it, so it has to be
// read under the player's lock to match what the UPDATE then changes.
struct PlayerRow {
    int64_t coins, level, exp, lastRewardAt, reviewPaid, videoCredit, lastVideoAt, lastChallengeCoinAt;
    bool rewarded;
    std::string boosters;
};

PlayerRow ReadPlayer(DbConn& c, const std::string& id) {
    auto rows = c.Query(
        "SELECT coins, level, exp, last_reward_at, review_reward_paid, video_credit, last_video_at, "
        "last_challenge_coin_at, exp_booster_infos "
        "FROM players WHERE id = ?",
        {id});
    if (rows.empty()) throw ApiError{404, "AccountNotFound", 1001, "the player no longer exists"};
    const DbRow& r = rows[0];
    // The values follow the member order of PlayerRow, not of the query alone: column 3 is used
    // twice, the second time to tell a player who has had no time reward from one rewarded at
    // second 0.
    return {r.Int(0), r.Int(1), r.Int(2), r.Int(3), r.Int(4), r.Int(5), r.Int(6), r.Int(7), !r.IsNull(3), r.Text(8)};
}

// The sum of the boosters running at `now` as the server holds them, each
// judged as the game judges it (the game's own booster record and date
// parser), so the server pays what the game shows.
double BoosterRatio(const std::string& boosters, int64_t now) {
    if (boosters.empty()) return 0;
    Json j = Json::parse(boosters, nullptr, false);
    // A stored text that does not parse counts as no boosters, so it cannot block the payment of a
    // result.
    if (!j.is_array()) return 0;
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(now));
    float sum = 0;
    for (const auto& b : j) {
        if (!b.is_object() || !b.contains("utcEndDate") || !b["utcEndDate"].is_string() || !b.contains("incExpRatio") ||
            !b["incExpRatio"].is_number())
            continue;
        quorvane::ExpBoosterInfo booster;
        booster.utcEndDate = b["utcEndDate"].get<std::string>();
        booster.incExpRatio = b["incExpRatio"].get<float>();
        std::chrono::system_clock::duration remained{};
        // Running boosters add up: 0.5 and 0.25 together give 0.75. An expired one adds nothing.
        if (booster.CheckIsRemainedTime(at, remained)) sum += booster.incExpRatio;
    }
    // A negative sum pays as 0 and a sum of 12 as 10, whatever the stored records say.
    return std::clamp(static_cast<double>(sum), 0.0, 10.0);
}

std::set<std::string> OwnedItems(DbConn& c, const std::string& id) {
    std::set<std::string> owned;
    for (const auto& r : c.Query("SELECT item_id FROM player_items WHERE player_id = ?", {id})) owned.insert(r.Text(0));
    return owned;
}

// Does not look whether the player owns the item; the callers test that first, under the player's
// lock. The row is written on the caller's connection, so it belongs to the same transaction as
// the payment.
void Grant(DbConn& c, const std::string& id, const std::string& item, int64_t now) {
    c.Exec("INSERT INTO player_items (player_id, item_id, instance_id, granted_at) VALUES (?, ?, ?, ?)",
           {id, item, RandomHex(8), now});
}

// The booster ratio the client reports is checked for its form only: the
// server's own boosters decide.
void CheckRatio(const Json& args) {
    const Json* r = Member(args, "addExpRatio");
    // NaN compares false with both ends of the range, so it needs the finite test of its own.
    if (r && (!r->is_number() || !std::isfinite(r->get<double>()) || r->get<double>() < 0 || r->get<double>() > 100))
        throw BadParams("addExpRatio: expected a number from 0 to 100");
}

}  // namespace

// Mode 0 is the classic game and takes no further arguments; mode 1 is a challenge and has to name
// one and a stage set the player may enter. The challenge and the set go to OpenGame, and the
// later report is judged by what the game record holds.
Json Service::StartGame(DbConn& c, const std::string& playerId, const Json& args) {
    const int mode = static_cast<int>(Whole(args, "mode", 0, 1));
    std::string chId;
    int64_t set = 0;
    if (mode == 1) {
        chId = Text(args, "challengeId", 1, 64);
        const ChallengeInfo* ch = m_rules.FindChallenge(chId);
        if (!ch) throw BadParams("challengeId: " + chId + " is not a challenge of this title");
        // Sets count from 0: a challenge of 4 sets takes 0 to 3, and one without sets takes just
        // 0.
        set = Whole(args, "set", 0, std::max<int64_t>(static_cast<int64_t>(ch->sets.size()) - 1, 0));
        // The next set, or one cleared before.
        auto prog = c.Query("SELECT cleared_lv FROM player_challenges WHERE player_id = ? AND challenge_id = ?",
                            {playerId, chId});
        const int64_t stored = prog.empty() ? 0 : prog[0].Int(0);
        // Five stages make a set. With stage 10 cleared, 10 / 5 = 2, so sets 0 to 2 are open; a
        // player without progress gets set 0.
        if (set > stored / 5)
            throw Refused("startGame: set " + std::to_string(set + 1) + " of " + chId +
                          " is past the stage sets this player has reached");
    }
    const GameRecord g = OpenGame(c, playerId, mode, chId, set, NowMs());
    return {{"gameId", g.id}, {"seed", g.seed}};
}

// Finds the game a result belongs to and refuses it when it is missing, another mode's or already
// reported. It does not mark the game: the caller does that with MarkReported once its own checks
// have passed. Under the player's lock, two reports of one game cannot both find it unreported.
GameRecord Service::TakeGame(DbConn& c, const std::string& playerId, const Json& args, int mode,
                             const std::string& function) {
    // Read as optional so that a missing id and an empty one get the same refusal, which names
    // startGame.
    const std::string id = Text(args, "gameId", 0, 64, false);
    if (id.empty()) throw Refused(function + ": gameId: required; a result names the game that startGame opened");
    auto g = FindGame(c, playerId, id, NowMs());
    if (!g || g->mode != mode)
        throw BadParams("gameId: " + id.substr(0, 64) + " is not a " + (mode == 1 ? "challenge" : "classic") +
                        " game of this player");
    // The separate 409 lets a caller tell a repeated report from a wrong game id.
    if (g->reported)
        throw ApiError{409, "GameAlreadyReported", 1410, "gameId: the result of this game was taken already"};
    return *g;
}

double Service::GameSeconds(const GameRecord& game) const {
    // Stretches the recorded window by the highest clock rate the title allows, so the limits
    // built on it favour the player: 60000 ms at a rate of 1.5 counts as 90 seconds.
    return static_cast<double>(game.windowMs) / 1000.0 * static_cast<double>(m_rules.Config().MaxGameClockRate);
}

// Divides a report into its two passes. While checking, it copies what the replay needs into
// `call` and leaves by throwing Reached; while paying, it hands the stored outcome to settle and
// returns its answer. Without a replay check set up it returns false, which the classic result
// treats as paid but unconfirmed.
bool Service::Confirm(DbConn& c, const GameRecord& game, const ClaimedResult& claim, ResultCall& call) const {
    if (!m_confirm.check || !m_confirm.settle) return false;
    if (call.phase == ResultCall::Phase::Check) {
        const PlayerRow p = ReadPlayer(c, game.playerId);
        call.game = game;
        call.claim = claim;
        // Level, experience and items as they stood before this report, because the gains are
        // added after this call.
        call.held = {p.level, p.exp, OwnedItems(c, game.playerId)};
        // The exception ends the calling function here, before its writes; ExecuteCloudScript
        // catches it around the snapshot.
        throw ResultCall::Reached{};
    }
    // The check ran before this transaction (ExecuteCloudScript); it is never
    // played inside one, where every other write would wait for it.
    if (!call.checked) throw ApiError{503, "ReplayCheckUnavailable", 1421, "the result was not checked; send it again"};
    // Runs on the transaction's connection, so whatever it writes there stands or falls with the
    // payment.
    return m_confirm.settle(c, game, claim, *call.checked);
}

// Admits one report per key and lets one more wait: while A is being checked, B waits and C gets a
// 503. A throw from here leaves the object unbuilt, so its destructor does not run and A's entry
// stays in place.
Service::ReportInFlight::ReportInFlight(Service& service, std::string key) : m_service(service), m_key(std::move(key)) {
    std::unique_lock<std::mutex> lock(m_service.m_reportsMutex);
    // One report of a game waits for the one in flight; more are not held (each would hold a worker).
    if (m_service.m_reportsInFlight.count(m_key) && m_service.m_reportsWaiting.count(m_key))
        throw ApiError{503, "ReplayCheckUnavailable", 1421,
                       "gameId: a report of this game is being checked; send it again later"};
    if (m_service.m_reportsInFlight.count(m_key)) {
        m_service.m_reportsWaiting.insert(m_key);
        // The wait gives up the mutex, which the destructor of the report in flight needs to
        // remove its key. Reports of other games wake this thread too, so the condition looks for
        // its own key.
        m_service.m_reportsDone.wait(lock, [&] { return !m_service.m_reportsInFlight.count(m_key); });
        m_service.m_reportsWaiting.erase(m_key);
    }
    m_service.m_reportsInFlight.insert(m_key);
}

Service::ReportInFlight::~ReportInFlight() {
    {
        // The lock ends with this block, before the wake-up, so a woken thread does not run
        // straight into a mutex still held here.
        std::lock_guard<std::mutex> lock(m_service.m_reportsMutex);
        m_service.m_reportsInFlight.erase(m_key);
    }
    // Waiters for different games share one condition variable; waking a single thread could pick
    // one whose game is still in flight and leave the right one asleep.
    m_service.m_reportsDone.notify_all();
}

namespace {
std::string SecondsText(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}
}  // namespace

// A gameId makes this the report of a challenge game, bounded by its time and closed for good.
// Without one, the amount itself has to match a reward the player has open.
Json Service::AddCoin(DbConn& c, const std::string& playerId, const Json& args, ResultCall& call) {
    const int64_t coin = Whole(args, "coin", 0, kMaxCoins);
    const TitleConfig& cfg = m_rules.Config();
    PlayerRow p = ReadPlayer(c, playerId);
    // Tested before the two paths part, so it covers both.
    if (p.coins + coin > kMaxCoins)
        throw Refused("AddCoin: the balance would pass the highest balance a player may hold");
    // The gold of a challenge game that ended inside a stage set is that
    // game's report: it names the game, and the stages its time allows bound it.
    if (Member(args, "gameId")) {
        const GameRecord g = TakeGame(c, playerId, args, 1, "AddCoin");
        const ChallengeInfo* ch = m_rules.FindChallenge(g.challengeId);
        // Stages count from 1 and sets from 0: start set 2 begins at stage 11.
        const int64_t from = g.startSet * 5 + 1;
        const double seconds = GameSeconds(g);
        // The stage under way when the game ended counts too, hence the + 1. A challenge that is
        // no longer in the rules leaves that one stage.
        const int64_t played = ch ? GameRules::ChallengeStagesWithin(*ch, from, seconds) + 1 : 1;
        // Three limits hold at once and the lowest decides: 30, 12 and 20 would give 12.
        const int64_t bound = std::min(
            {m_rules.UnfinishedChallengeCoinBound(), played + GameRules::kReplays, m_rules.CoinsWithin(seconds, 1)});
        if (coin > bound)
            throw Refused("AddCoin: " + std::to_string(coin) + " coins is more than a challenge game of " +
                          SecondsText(seconds) + " s can take (" + std::to_string(bound) + ")");
        // The -1 values stand for no score and no stage claimed.
        ClaimedResult claim{"AddCoin", coin, {}, -1, -1, 0, "", &args};
        // The answer is not used, since this path changes no bests. The call still has to come
        // before the writes: the checking pass ends here.
        Confirm(c, g, claim, call);
        MarkReported(c, g.id, NowMs());
        // The end of a challenge game leads to the result screen and its video offer.
        c.Exec("UPDATE players SET coins = coins + ?, video_credit = video_credit + 1 WHERE id = ?", {coin, playerId});
        return {{"coin", p.coins + coin}};
    }
    // Outside a game the game gives coins in two ways only: the video after a
    // reported game (one per game) and the review reward once.
    if (coin == cfg.VideoAdsRewardAmount && p.videoCredit > 0)
        c.Exec("UPDATE players SET coins = coins + ?, video_credit = video_credit - 1, last_video_at = ? WHERE id = ?",
               {coin, NowSeconds(), playerId});
    else if (coin == cfg.ReviewRewardAmount && !p.reviewPaid)
        c.Exec("UPDATE players SET coins = coins + ?, review_reward_paid = 1 WHERE id = ?", {coin, playerId});
    else if (coin != 0)
        throw Refused("AddCoin: " + std::to_string(coin) + " coins is not an amount the game gives now" +
                      (coin == cfg.VideoAdsRewardAmount ? " (one video reward per reported game)" : ""));
    return {{"coin", p.coins + coin}};
}

// Checks the form of the arguments first, then the claim against what the game's length allows,
// and pays last. The bounds stand before Confirm, so a claim beyond them is refused without a
// replay.
Json Service::GameResultProc(DbConn& c, const std::string& playerId, const Json& args, ResultCall& call) {
    const int64_t coin = Whole(args, "coin", 0, kMaxCoins);
    const Json* bosses = Member(args, "bossIds");
    if (!bosses || !bosses->is_array() || bosses->size() > 10000)
        throw BadParams("bossIds: expected an array of at most 10000 boss ids");
    std::vector<std::string> ids;
    for (size_t i = 0; i < bosses->size(); ++i) {
        const Json& b = (*bosses)[i];
        if (!b.is_string()) throw BadParams("bossIds[" + std::to_string(i) + "]: expected a text");
        if (!m_rules.IsClassicBoss(b.get<std::string>()))
            throw BadParams("bossIds[" + std::to_string(i) + "]: " + b.get<std::string>().substr(0, 64) +
                            " is not a boss of the classic game");
        ids.push_back(b.get<std::string>());
    }
    CheckRatio(args);
    // Score and stage may be left out; -1 marks that, and the tests below skip a negative value.
    const int64_t score = Member(args, "score") ? Whole(args, "score", 0, INT32_MAX) : -1;
    const int64_t stage = Member(args, "stage") ? Whole(args, "stage", 0, INT32_MAX) : -1;
    const GameRecord g = TakeGame(c, playerId, args, 0, "gameResultProc");

    // The game's time bounds what it can have cleared and taken.
    const auto n = static_cast<int64_t>(ids.size());
    const double seconds = GameSeconds(g);
    const int64_t cleared = GameRules::ClassicStagesWithin(seconds);
    // A boss stands at every sixth stage: time for 20 cleared stages allows 20 / 6 = 3 bosses.
    if (n > cleared / 6)
        throw Refused("gameResultProc: " + std::to_string(n) + " bosses is more than a game of " +
                      SecondsText(seconds) + " s can clear (" + std::to_string(cleared / 6) + ")");
    // With n bosses cleared the game ended before stage 6(n + 1).
    if (stage >= 0 && (stage > cleared + 1 || stage > 6 * n + 6 || (stage - 1) / 6 < n))
        throw Refused("gameResultProc: stage " + std::to_string(stage) + " does not go with " + std::to_string(n) +
                      " bosses cleared in a game of " + SecondsText(seconds) + " s");
    // The furthest stage the game can have got to. With 2 bosses and time for 14 stages it is
    // min(17, 15) = 15.
    const int64_t reached = std::min(6 * n + 5, cleared + 1);
    // Coins are limited by the stages reached and by the time played, whichever allows less.
    const int64_t bound = std::min(m_rules.ClassicStageCoins(reached), m_rules.CoinsWithin(seconds, 0));
    if (coin > bound)
        throw Refused("gameResultProc: " + std::to_string(coin) + " coins is more than a game that cleared " +
                      std::to_string(n) + " bosses in " + SecondsText(seconds) + " s can take (" +
                      std::to_string(bound) + ")");
    // A reported stage sets the limit for the score; without one, the furthest possible stage
    // does.
    if (score >= 0 && score > m_rules.ClassicScoreBound(stage >= 0 ? stage : reached))
        throw Refused("gameResultProc: a score of " + std::to_string(score) + " is more than that game can make");
    const int64_t now = NowSeconds();
    PlayerRow p = ReadPlayer(c, playerId);
    if (p.coins + coin > kMaxCoins)
        throw Refused("gameResultProc: the balance would pass the highest balance a player may hold");
    ClaimedResult claim{"gameResultProc", coin, ids, score, stage, 0, "", &args};
    // The leaderboards take only what a played replay confirmed; a result on
    // the bounds alone is paid but leaves the bests as they were.
    const bool confirmed = Confirm(c, g, claim, call);

    // Taken once, at the time of the report, so the bosses in the list are paid at one ratio.
    const double ratio = BoosterRatio(p.boosters, now);
    std::set<std::string> owned = OwnedItems(c, playerId);
    Json newItems = Json::array();
    for (const auto& id : ids) {
        // The gain is asked for again with the level the bosses before left in `p`, so the order
        // and number of the ids matter.
        GameRules::AddExp(p.level, p.exp, m_rules.BossClearGain(p.level, ratio));
        std::string item;
        if (m_rules.BossReward(id, &item) && !item.empty() && !owned.count(item)) {
            Grant(c, playerId, item, now);
            // Keeps a boss listed twice from granting its item twice, which the set read from the
            // database would not show.
            owned.insert(item);
            newItems.push_back(item);
        }
    }
    MarkReported(c, g.id, NowMs());
    // Unconfirmed, the values compared are below every best, which then stay.
    const int64_t bestScore = confirmed ? score : -1, bestStage = confirmed ? stage : -1;
    // Coins and credit are added in SQL, while level and exp overwrite the row with values worked
    // out from `p`; that loses no change because the row has been locked since before it was read.
    // Each best is bound twice, for the comparison and for the new value, so the value list has to
    // keep the order of the question marks.
    c.Exec(
        "UPDATE players SET coins = coins + ?, level = ?, exp = ?, video_credit = video_credit + 1, readonly_version = "
        "readonly_version + 1, "
        "best_score = CASE WHEN best_score < ? THEN ? ELSE best_score END, best_stage = CASE WHEN best_stage < ? THEN "
        "? ELSE best_stage END "
        "WHERE id = ?",
        {coin, p.level, p.exp, bestScore, bestScore, bestStage, bestStage, playerId});
    // Comes after the UPDATE, so a read on this connection already sees the new bests.
    if (confirmed) PostConfirmedBests(c, playerId);
    return {{"coin", p.coins + coin}, {"level", p.level}, {"curExp", p.exp}, {"newItems", newItems}};
}

// Pays for the one boss stage that ended the game, unlike the classic result with its list. The
// claimed stage is tested against the challenge's layout first, then against where the game began
// and how long it ran.
Json Service::GameResultProcChallenge(DbConn& c, const std::string& playerId, const Json& args, ResultCall& call) {
    const std::string chId = Text(args, "challengeId", 1, 64);
    const ChallengeInfo* ch = m_rules.FindChallenge(chId);
    if (!ch) throw BadParams("challengeId: " + chId + " is not a challenge of this title");
    const int64_t stages = static_cast<int64_t>(ch->sets.size()) * 5;
    const int64_t coin = Whole(args, "coin", 0, kMaxCoins);
    // Stages are numbered through the sets: a challenge of 4 sets takes 1 to 20.
    const int64_t level = Whole(args, "clearedStageLv", 1, std::max<int64_t>(stages, 1));
    const std::string bossId = Text(args, "clearedBossId", 0, 64, false);
    CheckRatio(args);
    if (GameRules::StageTypeAt(*ch, level) != 2)
        throw BadParams("clearedStageLv: stage " + std::to_string(level) + " of " + chId +
                        " is not a boss stage, so it ends no set");
    // Stage 10 gives (10 - 1) / 5 = 1, the second set; stage 11 gives the third.
    const auto& set = ch->sets[static_cast<size_t>((level - 1) / 5)];
    const std::string expectedBoss = set.empty() ? std::string() : set.back().bossTemplateKey;
    if (bossId != expectedBoss)
        throw BadParams("clearedBossId: the last boss of that stage set is " + expectedBoss + ", not " + bossId);

    const GameRecord g = TakeGame(c, playerId, args, 1, "gameResultProc_challenge");
    // Keeps a game opened for one challenge from being reported as a result of another.
    if (g.challengeId != chId)
        throw BadParams("challengeId: the game " + g.id + " is a game of " + g.challengeId + ", not of " + chId);
    const int64_t now = NowSeconds();
    PlayerRow p = ReadPlayer(c, playerId);
    auto prog =
        c.Query("SELECT cleared_lv FROM player_challenges WHERE player_id = ? AND challenge_id = ?", {playerId, chId});
    const int64_t stored = prog.empty() ? 0 : prog[0].Int(0);
    // The game began at the first stage of its set and ran on through sets
    // without a boss stage: the first boss stage from there ends it.
    const int64_t from = g.startSet * 5 + 1;
    if (level < from)
        throw BadParams("clearedStageLv: stage " + std::to_string(level) + " is before the set this game began at");
    // Looks at the stages before `level`: in a game begun at stage 6 with a boss at stage 10, a
    // claim of 10 passes and one of 15 is refused.
    for (int64_t l = from; l < level; ++l)
        if (GameRules::StageTypeAt(*ch, l) == 2)
            throw Refused("gameResultProc_challenge: stage " + std::to_string(level) + " of " + chId +
                          " is past the boss stage that ends this game");
    const double seconds = GameSeconds(g);
    // Both ends count, so stages 6 to 10 need time for five.
    if (GameRules::ChallengeStagesWithin(*ch, from, seconds) < level - from + 1)
        throw Refused("gameResultProc_challenge: stages " + std::to_string(from) + " to " + std::to_string(level) +
                      " cannot be cleared in a game of " + SecondsText(seconds) + " s");
    const int64_t bound = std::min(GameRules::ChallengeCoinBound(from, level), m_rules.CoinsWithin(seconds, 1));
    if (coin > bound)
        throw Refused("gameResultProc_challenge: " + std::to_string(coin) + " coins is more than stages " +
                      std::to_string(from) + " to " + std::to_string(level) + " can give (" + std::to_string(bound) +
                      ")");
    if (p.coins + coin > kMaxCoins)
        throw Refused("gameResultProc_challenge: the balance would pass the highest balance a player may hold");
    ClaimedResult claim{"gameResultProc_challenge", coin, {}, -1, -1, level, bossId, &args};
    // The answer is not used, as this result writes no best score or stage.
    Confirm(c, g, claim, call);
    MarkReported(c, g.id, NowMs());

    GameRules::AddExp(p.level, p.exp, m_rules.BossClearGain(p.level, BoosterRatio(p.boosters, now)));
    Json newItems = Json::array();
    std::string item;
    if (m_rules.BossReward(bossId, &item) && !item.empty() && !OwnedItems(c, playerId).count(item)) {
        Grant(c, playerId, item, now);
        newItems.push_back(item);
    }
    // Progress does not go back: clearing an earlier set again pays but leaves cleared_lv alone.
    // The upsert covers both a first clear and a later one.
    if (level > stored)
        c.Exec(
            "INSERT INTO player_challenges (player_id, challenge_id, cleared_lv) VALUES (?, ?, ?) "
            "ON CONFLICT (player_id, challenge_id) DO UPDATE SET cleared_lv = excluded.cleared_lv",
            {playerId, chId, level});
    c.Exec(
        "UPDATE players SET coins = coins + ?, level = ?, exp = ?, readonly_version = readonly_version + 1 WHERE id = "
        "?",
        {coin, p.level, p.exp, playerId});
    return {{"coin", p.coins + coin}, {"level", p.level}, {"curExp", p.exp}, {"newItems", newItems}};
}

// A purchase that cannot go through is answered as a "result" with the balance, not thrown, so the
// caller has to read that member. The row is read before the page test because that answer needs
// the coins too.
Json Service::UnlockProjectileItem(DbConn& c, const std::string& playerId, const Json& args, bool secondPage) {
    const std::string item = Text(args, "itemId", 1, 64);
    const int64_t price =
        secondPage ? m_rules.Config().ItemRandomUnlockPrice1000 : m_rules.Config().ItemRandomUnlockPrice;
    const bool onPage = secondPage ? m_rules.OnSecondUnlockPage(item) : m_rules.OnFirstUnlockPage(item);
    PlayerRow p = ReadPlayer(c, playerId);
    if (!onPage)
        return {{"result", "FAILURE"},
                {"coin", p.coins},
                {"message", item + " is not an item of the " + (secondPage ? "second" : "first") + " unlock page"}};
    // Ownership is tested before the price, so an owner short of coins still hears ALREADY_OWNED
    // and nobody pays twice for an item.
    if (OwnedItems(c, playerId).count(item)) return {{"result", "ALREADY_OWNED"}, {"coin", p.coins}};
    // A balance equal to the price is enough and ends at 0. The row is locked, so the subtraction
    // below starts from the balance tested here.
    if (p.coins < price) return {{"result", "NOT_ENOUGHT_COIN"}, {"coin", p.coins}};
    const int64_t now = NowSeconds();
    Grant(c, playerId, item, now);
    c.Exec("UPDATE players SET coins = coins - ? WHERE id = ?", {price, playerId});
    return {{"result", "SUCCESS"}, {"itemId", item}, {"coin", p.coins - price}};
}

// The client's time and coin are checked for form alone; the server's clock and the configured
// amount decide what happens.
Json Service::TakeTimeReward(DbConn& c, const std::string& playerId, const Json& args) {
    const std::string time = Text(args, "time", 19, 19);
    if (!ParseGameTime(time)) throw BadParams("time: expected a UTC time as MM/dd/yyyy HH:mm:ss");
    Whole(args, "coin", 0, kMaxCoins);  // the configured amount is paid, whatever the client asks
    const TitleConfig& cfg = m_rules.Config();
    const int64_t now = NowSeconds();
    PlayerRow p = ReadPlayer(c, playerId);
    // The interval is in minutes: a last reward at second 1000 and an interval of 60 make the next
    // one due at 4600.
    const int64_t due = p.lastRewardAt + cfg.TimeRewardTurm * 60;
    // A player without an earlier reward does not wait, whatever `due` works out to.
    if (p.rewarded && now < due)
        throw Refused("takeTimeReward: the next time reward is due at " + FormatGameTime(due) + " UTC");
    if (p.coins + cfg.TimeRewardAmount > kMaxCoins)
        throw Refused("takeTimeReward: the balance would pass the highest balance a player may hold");
    // One `now` feeds the number, the stored text and the answer, so the three agree.
    const std::string text = FormatGameTime(now);
    c.Exec(
        "UPDATE players SET coins = coins + ?, last_reward_at = ?, last_rewarded_time = ?, readonly_version = "
        "readonly_version + 1 WHERE id = ?",
        {cfg.TimeRewardAmount, now, text, playerId});
    return {{"coin", p.coins + cfg.TimeRewardAmount}, {"time", text}};
}

}  // namespace qvserver
