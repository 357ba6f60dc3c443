/*
 * Loads the title config and the game's asset files into the server's rules, then answers from
 * them which items, bosses and challenges exist and how much experience, coins, score or progress
 * a result may claim. TitleConfig::FromJson notes in Given which settings were present;
 * GameRules::Load starts from that config, fills shared settings that were not given from the
 * game's record, and derives the highest boss hit points and the longest challenge run. The bounds
 * use those derived values, so Load must have succeeded before they are asked for. The queries
 * change nothing in the rules object.
 */
#include "server/Rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "game/data/FixedTables.h"

namespace qvserver {

namespace fs = std::filesystem;

namespace {

// The whole-number settings of the title config and the range each may take.
struct IntSetting {
    const char* name;
    // A pointer to member, so one piece of code can set whichever field a row names. Both ends of
    // the range are allowed.
    int64_t TitleConfig::*value;
    int64_t min, max;
};
// Load looks up its five shared names here and uses the result without a null test, so those rows
// must stay. A MaxBonusBossHp of 0 means that the figure is taken from the boss data.
constexpr IntSetting kIntSettings[] = {
    {"StartingCoins", &TitleConfig::StartingCoins, 0, 1000000000},
    {"ItemRandomUnlockPrice", &TitleConfig::ItemRandomUnlockPrice, 0, 1000000000},
    {"ItemRandomUnlockPrice1000", &TitleConfig::ItemRandomUnlockPrice1000, 0, 1000000000},
    {"BossClearExp", &TitleConfig::BossClearExp, 0, 1000000},
    {"VideoAdsRewardAmount", &TitleConfig::VideoAdsRewardAmount, 1, 1000000},
    {"ReviewRewardAmount", &TitleConfig::ReviewRewardAmount, 1, 1000000},
    {"TimeRewardTurm", &TitleConfig::TimeRewardTurm, 1, 525600},
    {"TimeRewardAmount", &TitleConfig::TimeRewardAmount, 0, 1000000},
    {"SessionMinutes", &TitleConfig::SessionMinutes, 1, 525600},
    {"AuthCodeSeconds", &TitleConfig::AuthCodeSeconds, 10, 86400},
    {"ChallengeCoinIntervalSeconds", &TitleConfig::ChallengeCoinIntervalSeconds, 0, 86400},
    {"VideoRewardIntervalSeconds", &TitleConfig::VideoRewardIntervalSeconds, 0, 86400},
    {"MaxBonusBossHp", &TitleConfig::MaxBonusBossHp, 0, 100000},
    {"MaxGameClockRate", &TitleConfig::MaxGameClockRate, 1, 10000},
};

// Matches the exact name, case included, and gives null for a name not in the table. The pointer
// leads into a constant table and stays valid.
const IntSetting* FindIntSetting(const std::string& name) {
    for (const auto& s : kIntSettings)
        if (name == s.name) return &s;
    return nullptr;
}

}  // namespace

// All or nothing: an unknown key or a bad value fails the whole config, and `out` is assigned only
// at the end, so a failure leaves it as it was. Absent keys keep their defaults and stay out of
// Given.
bool TitleConfig::FromJson(const nlohmann::json& j, TitleConfig& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    if (!j.is_object()) return fail("the title config must be a JSON object");
    TitleConfig c;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "TitleId" || key == "min_app_version") {
            // The type test comes first because get<std::string>() throws on anything but a
            // string.
            if (!it->is_string() || it->get<std::string>().empty() || it->get<std::string>().size() > 64)
                return fail(key + ": expected a text of 1 to 64 characters");
            (key == "TitleId" ? c.TitleId : c.MinAppVersion) = it->get<std::string>();
            // Given lets Load put this value before the game's own record and lets Describe name
            // its source.
            c.Given.insert(key);
            continue;
        }
        if (key == "review_url") {
            const std::string url = it->is_string() ? it->get<std::string>() : std::string();
            // rfind with position 0 tests just the start of the text, so it works as a prefix
            // test.
            if (!it->is_string() || url.size() > 512 || (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0))
                return fail(key + ": expected an http:// or https:// address of at most 512 characters");
            c.ReviewUrl = url;
            c.Given.insert(key);
            continue;
        }
        if (key == "SecretHashIterations") {
            // The upper limit fits a 32-bit int, so the get<int>() below cuts nothing off.
            if (!it->is_number_integer() || it->get<int64_t>() < 1000 || it->get<int64_t>() > 10000000)
                return fail(key + ": expected a whole number from 1000 to 10000000");
            c.SecretHashIterations = it->get<int>();
            c.Given.insert(key);
            continue;
        }
        const IntSetting* f = FindIntSetting(key);
        if (!f) return fail(key + ": not a setting of the title config");
        // 5.0 is a floating-point number to the JSON library and is refused; 5 is accepted.
        if (!it->is_number_integer()) return fail(key + ": expected a whole number");
        // A number from 2^63 to 2^64 - 1 turns negative here; no row has a minimum below 0, so the
        // range test still refuses it.
        const int64_t v = it->get<int64_t>();
        if (v < f->min || v > f->max)
            return fail(key + ": " + std::to_string(v) + " is outside " + std::to_string(f->min) + ".." +
                        std::to_string(f->max));
        c.*(f->value) = v;
        c.Given.insert(key);
    }
    out = c;
    return true;
}

namespace {

// The parser is told not to throw, so broken JSON comes back as a discarded value and is reported
// with the file's path. `error` may be null.
bool ReadJsonFile(const fs::path& path, nlohmann::json& out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = path.string() + ": cannot be read";
        return false;
    }
    out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded()) {
        if (error) *error = path.string() + ": not valid JSON";
        return false;
    }
    return true;
}

}  // namespace

// Meant for one call on a fresh object: a second would append the items again and refuse the known
// challenge ids as duplicates. A false return can leave the rules partly filled.
bool GameRules::Load(const std::string& assetsDir, const TitleConfig& config, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    m_config = config;
    for (const auto& item : quorvane::FixedItemTable()) {
        // m_items serves the lookups; m_itemOrder keeps the order of the table.
        m_items.insert(item.Id);
        m_itemOrder.push_back(item.Id);
    }
    for (const auto& boss : quorvane::FixedBossTable()) m_bossRewards[boss.id] = boss.projectileID;

    // The gold a bonus stage can pay is its boss's hit points (plus the one
    // extra hit the level may add): the highest over the designed bonus stages.
    const fs::path bossData = fs::path(assetsDir) / "BossData" / "BossDataCollection.json";
    nlohmann::json j;
    if (!ReadJsonFile(bossData, j, error)) return false;
    if (!j.is_object() || !j.contains("datas") || !j["datas"].is_array())
        return fail(bossData.string() + ": expected an object with an array \"datas\"");
    int64_t hp = 0;
    for (size_t i = 0; i < j["datas"].size(); ++i) {
        const auto& e = j["datas"][i];
        const std::string where = bossData.string() + ": datas[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains("stage") || !e["stage"].is_number_integer())
            return fail(where + ".stage: expected a whole number");
        if (!e.contains("res") || !e["res"].is_object() || !e["res"].contains("hp") ||
            !e["res"]["hp"].is_number_integer())
            return fail(where + ".res.hp: expected a whole number");
        const int64_t stage = e["stage"].get<int64_t>();
        // Takes stages divisible by 3 but not by 6: 3, 9 and 15 count, 6 and 12 do not.
        // ClassicStageCoins counts bonus stages by the same pattern.
        if (stage % 6 != 0 && stage % 3 == 0) hp = std::max(hp, e["res"]["hp"].get<int64_t>());
        // Taken over all entries, bonus or not, for ClassicScoreBound.
        m_maxBossHp = std::max(m_maxBossHp, e["res"]["hp"].get<int64_t>());
    }
    m_bonusBossHp = config.MaxBonusBossHp > 0 ? config.MaxBonusBossHp : hp;

    // The game's settings record: the rules the game and the server share.
    const fs::path settingsFile = fs::path(assetsDir) / "GameSettings.json";
    nlohmann::json settings;
    if (!ReadJsonFile(settingsFile, settings, error)) return false;
    if (!settings.is_object()) return fail(settingsFile.string() + ": expected an object");
    // The rules the game's settings record gives too, in the title config's ranges.
    const char* const shared[] = {"ItemRandomUnlockPrice", "BossClearExp", "VideoAdsRewardAmount", "TimeRewardTurm",
                                  "TimeRewardAmount"};
    // The title config wins, then GameSettings.json, then the default already in the config.
    // m_sources records which one it was for Describe.
    for (const char* name : shared) {
        const IntSetting& f = *FindIntSetting(name);
        if (config.Given.count(f.name)) {
            m_sources[f.name] = "title config";
            continue;
        }
        auto it = settings.find(f.name);
        if (it == settings.end()) {
            m_sources[f.name] = "built in";
            continue;
        }
        if (!it->is_number_integer() || it->get<int64_t>() < f.min || it->get<int64_t>() > f.max)
            return fail(settingsFile.string() + ": " + f.name + ": expected a whole number from " +
                        std::to_string(f.min) + " to " + std::to_string(f.max));
        // Writes to the copy in m_config; the caller's config stays as it was.
        m_config.*(f.value) = it->get<int64_t>();
        m_sources[f.name] = "GameSettings.json";
    }

    // Challenge definitions: every file of the challenge folder.
    const fs::path chDir = fs::path(assetsDir) / "Challenges";
    std::error_code ec;
    std::vector<fs::path> files;
    // A missing folder sets `ec` and yields no entries, so the loop is skipped and the test after
    // it reports the error.
    for (const auto& entry : fs::directory_iterator(chDir, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) return fail(chDir.string() + ": " + ec.message());
    // Directory order is not fixed; sorting makes the load, and which of two files with the same
    // id is refused, the same each time.
    std::sort(files.begin(), files.end());
    // The floor is 5, even when no challenge has a run that long.
    m_longestChallengeRun = 5;
    for (const auto& file : files) {
        nlohmann::json c;
        if (!ReadJsonFile(file, c, error)) return false;
        // Other kinds of JSON object in the folder are passed over, but a file that does not parse
        // still fails the load.
        if (!c.is_object() || c.value("kind", "") != "ChallengeDefinition") continue;
        if (!c.contains("id") || !c["id"].is_string() || c["id"].get<std::string>().empty())
            return fail(file.string() + ".id: expected a text");
        if (!c.contains("stageSetDatas") || !c["stageSetDatas"].is_array())
            return fail(file.string() + ".stageSetDatas: expected an array");
        ChallengeInfo info;
        info.id = c["id"].get<std::string>();
        const auto& sets = c["stageSetDatas"];
        for (size_t s = 0; s < sets.size(); ++s) {
            const std::string where = file.string() + ": stageSetDatas[" + std::to_string(s) + "]";
            if (!sets[s].is_object() || !sets[s].contains("stageDatas") || !sets[s]["stageDatas"].is_array())
                return fail(where + ".stageDatas: expected an array");
            std::vector<ChallengeStage> stages;
            for (const auto& st : sets[s]["stageDatas"]) {
                ChallengeStage cs;
                if (!st.is_object() || !st.contains("stageType") || !st["stageType"].is_number_integer())
                    return fail(where + ": a stage without a whole-number stageType");
                cs.stageType = st["stageType"].get<int>();
                // Optional: when it is absent or not a text, the field keeps its default.
                if (st.contains("bossTemplateKey") && st["bossTemplateKey"].is_string())
                    cs.bossTemplateKey = st["bossTemplateKey"].get<std::string>();
                stages.push_back(std::move(cs));
            }
            info.sets.push_back(std::move(stages));
        }
        // A set without a boss stage runs on into the next: the longest run of
        // stages one unfinished game can play bounds its coins.
        int64_t run = 0;
        // `run` carries over from set to set but starts at 0 for each challenge. Two sets of five
        // with a single boss stage at the very end give 10; with a boss stage closing each set
        // they give 5.
        for (const auto& set : info.sets)
            for (const auto& st : set) {
                ++run;
                m_longestChallengeRun = std::max(m_longestChallengeRun, run);
                // Reset after counting, since the boss stage itself belongs to the run it ends.
                if (st.stageType == 2) run = 0;
            }
        // emplace keeps the first definition and reports the second, which fails the load.
        if (!m_challenges.emplace(info.id, info).second)
            return fail(file.string() + ": the challenge id " + info.id + " is defined twice");
    }
    return true;
}

// The names must match the JSON keys, as they are looked up in m_sources and Given. MaxBonusBossHp
// shows the figure Load settled on, not a configured 0.
std::string GameRules::Describe() const {
    const TitleConfig& c = m_config;
    const std::pair<const char*, int64_t> values[] = {
        {"ItemRandomUnlockPrice", c.ItemRandomUnlockPrice},
        {"ItemRandomUnlockPrice1000", c.ItemRandomUnlockPrice1000},
        {"BossClearExp", c.BossClearExp},
        {"VideoAdsRewardAmount", c.VideoAdsRewardAmount},
        {"ReviewRewardAmount", c.ReviewRewardAmount},
        {"TimeRewardTurm", c.TimeRewardTurm},
        {"TimeRewardAmount", c.TimeRewardAmount},
        {"StartingCoins", c.StartingCoins},
        {"SessionMinutes", c.SessionMinutes},
        {"MaxGameClockRate", c.MaxGameClockRate},
        {"MaxBonusBossHp", m_bonusBossHp},
    };
    std::string out = "rules in force:";
    for (const auto& [name, value] : values) {
        auto src = m_sources.find(name);
        // m_sources holds just the shared settings; for the others, Given decides between the
        // title config and the default.
        const std::string from = src != m_sources.end() ? src->second
                                 : c.Given.count(name)  ? "title config"
                                                        : "built in";
        out += std::string(" ") + name + "=" + std::to_string(value) + " (" + from + ")";
    }
    return out;
}

// False for an unknown boss, with `projectileId` left untouched; it may be null when the caller
// only asks whether the boss exists.
bool GameRules::BossReward(const std::string& bossId, std::string* projectileId) const {
    auto it = m_bossRewards.find(bossId);
    if (it == m_bossRewards.end()) return false;
    if (projectileId) *projectileId = it->second;
    return true;
}

// An id outside the boss table is not classic either, whatever its prefix.
bool GameRules::IsClassicBoss(const std::string& bossId) const {
    return m_bossRewards.count(bossId) && bossId.rfind("boss_ch_", 0) != 0;
}

namespace {
// Gives the one- or two-digit number after the prefix, or -1. PROJ_7 gives 7; PROJ_, PROJ_123 and
// PROJ_x give -1.
int NumberOf(const std::string& id, const std::string& prefix) {
    if (id.rfind(prefix, 0) != 0 || id.size() == prefix.size() || id.size() > prefix.size() + 2) return -1;
    int n = 0;
    for (size_t i = prefix.size(); i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return -1;
        n = n * 10 + (id[i] - '0');
    }
    // Writing the number out again refuses leading zeros: PROJ_07 gives 7, and "7" is not "07", so
    // two spellings cannot stand for one item.
    return std::to_string(n) == id.substr(prefix.size()) ? n : -1;
}
}  // namespace

// PROJ_16 is the last id of this page and PROJ_17 the first of the next. The -1 for a malformed id
// falls outside both ranges.
bool GameRules::OnFirstUnlockPage(const std::string& id) const {
    const int n = NumberOf(id, "PROJ_");
    return IsItem(id) && n >= 1 && n <= 16;
}

bool GameRules::OnSecondUnlockPage(const std::string& id) const {
    const int n = NumberOf(id, "PROJ_");
    return IsItem(id) && n >= 17 && n <= 32;
}

// Null for an unknown id. The pointer leads into m_challenges, so it must not outlive this object.
const ChallengeInfo* GameRules::FindChallenge(const std::string& id) const {
    auto it = m_challenges.find(id);
    return it == m_challenges.end() ? nullptr : &it->second;
}

// Raises the level by at most one a call and keeps the rest in `exp`. Were MaxExp(level) 100, 90
// plus 30 would give the next level with 20 left. The sum is capped at INT32_MAX before the
// comparison.
void GameRules::AddExp(int64_t& level, int64_t& exp, int64_t add) {
    exp = std::min<int64_t>(exp + add, INT32_MAX);
    if (exp >= MaxExp(level)) {
        exp -= MaxExp(level);
        level += 1;
    }
}

// Nothing up to level 7, then 20 at level 8, 32 at level 20, and 40 from level 28 on.
int64_t GameRules::BonusExp(int64_t level) {
    if (level < 8) return 0;
    return std::min<int64_t>(level + 12, 40);
}

// The ratio is added to 1, so 0 means no boost. With BossClearExp 10 at level 8 and a ratio of
// 0.5, (10 + 20) * 1.5 gives 45. llround rounds halves away from zero.
int64_t GameRules::BossClearGain(int64_t level, double boosterRatio) const {
    const double base = static_cast<double>(m_config.BossClearExp + BonusExp(level));
    return static_cast<int64_t>(std::llround(base * (1.0 + boosterRatio)));
}

// An upper limit, not an expected sum. With m_bonusBossHp 10 and 9 stages there are 2 bonus stages
// of 11 coins, so the result is 9 + 22 + kReplays * 12. Replays are counted at the bonus-stage
// rate, the highest a stage can pay.
int64_t GameRules::ClassicStageCoins(int64_t stages) const {
    // Each stage may turn one army to gold (1 coin); a bonus stage's gold boss
    // pays one coin a hit, its hit points plus the one extra hit the level may
    // add. A lost stage can be played twice more.
    if (stages < 1) stages = 1;
    // The division rounds down: 2 stages give 0, 3 to 8 give 1, and 9 gives 2.
    const int64_t bonusStages = (stages + 3) / 6;  // stages 3, 9, 15, ... up to `stages`
    const int64_t bonusStageGold = m_bonusBossHp + 1;
    const int64_t perStageMost = bonusStageGold + 1;
    return stages + bonusStages * bonusStageGold + kReplays * perStageMost;
}

// With m_maxBossHp 20 a stage is worth 2 * 21 = 42 points, so stage 4 allows (4 + kReplays) * 42.
// A stage below 1 counts as 1.
int64_t GameRules::ClassicScoreBound(int64_t stage) const {
    // A point a boss hit and, on a full combo, as many again; the level's
    // extra hit counted in; the lost stage played twice more.
    const int64_t perStage = 2 * (m_maxBossHp + 1);
    return (std::max<int64_t>(stage, 1) + kReplays) * perStage;
}

// Type 1 is a bonus stage and 2 a boss stage. Any other number gets the shortest time, so an
// unfamiliar type can only raise the number of stages that fit.
double GameRules::MinStageSeconds(int stageType) {
    // Normal: the 0.3 s announcement and the 0.5 s before play. Bonus: its 1 s
    // banner and the 0.5 s. Boss: its 1.4 s banner, the 0.5 s and the
    // boss-clear panel's two 0.4 s pauses.
    switch (stageType) {
        case 1: return 1.5;
        case 2: return 2.7;
        default: return 0.8;
    }
}

// In mode 0 with m_bonusBossHp 10, 2.5 s allow 12 * 2.5 = 30 coins. In other modes the rate is
// 1.25 a second, so 10 s give 12.5, cut to 12. Negative time counts as 0.
int64_t GameRules::CoinsWithin(double seconds, int mode) const {
    // A bonus stage's gold boss pays from its 1 s banner on: its hit points,
    // the extra hit and a gold army. Elsewhere one gold army a stage pays,
    // once play has begun (0.3 s announcement and 0.5 s).
    const double perSecond = mode == 0 ? static_cast<double>(m_bonusBossHp + 2) / 1.0 : 1.0 / 0.8;
    return static_cast<int64_t>(std::floor(std::max(0.0, seconds) * perSecond));
}

namespace {
// Stages are counted one by one; no game lasts anywhere near this many.
constexpr int64_t kMostStagesCounted = 1000000;
}  // namespace

// Adds up the shortest time of each stage from stage 1 and stops at the first that does not fit,
// which is not counted. The cap ends the loop when `seconds` is huge.
int64_t GameRules::ClassicStagesWithin(double seconds) {
    int64_t cleared = 0;
    for (double spent = 0; cleared < kMostStagesCounted; ++cleared) {
        spent += MinStageSeconds(ClassicStageType(cleared + 1));
        if (spent > seconds) break;
    }
    return cleared;
}

// Counts from `fromLevel` instead of the start. It needs no cap, because StageTypeAt gives -1 past
// the last stage. With normal stages of 0.8 s, 2.5 s fit three of them.
int64_t GameRules::ChallengeStagesWithin(const ChallengeInfo& ch, int64_t fromLevel, double seconds) {
    int64_t cleared = 0;
    for (double spent = 0;; ++cleared) {
        const int type = StageTypeAt(ch, fromLevel + cleared);
        if (type < 0) break;
        spent += MinStageSeconds(type);
        if (spent > seconds) break;
    }
    return cleared;
}

// Levels count from 1, five to a set: level 7 is index 1 of set 1, the second stage of the second
// set. A set with fewer than five stages gives -1 for the missing places, which ends the count in
// ChallengeStagesWithin.
int GameRules::StageTypeAt(const ChallengeInfo& ch, int64_t level) {
    // Must come before the casts below, where a negative remainder would turn into a huge index.
    if (level < 1) return -1;
    const size_t set = static_cast<size_t>((level - 1) / 5), stage = static_cast<size_t>((level - 1) % 5);
    if (set >= ch.sets.size() || stage >= ch.sets[set].size()) return -1;
    return ch.sets[set][stage].stageType;
}

}  // namespace qvserver
