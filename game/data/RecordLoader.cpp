/*
 * Turns JSON records of bosses, patterns and challenges into their structs, each reader handing
 * nested JSON to the reader of the next level down. LoadChallengeDefinition is the way in for a
 * whole challenge: it descends through stage sets, stages, boss and monster entries and pattern
 * sequences to single curves. Boss, sequence and pattern readers go through Resolve, which accepts
 * a record in place or an asset name. The load context travels along and carries the store, the
 * file being read and one shared error list. Reading goes on after most problems, so one pass can
 * report many of them.
 */
#include "game/data/RecordLoader.h"

#include <limits>

#include "engine/resources/ResourceStore.h"
#include "game/data/DataReader.h"

namespace quorvane {

namespace {

// One army is made per angle: more than the designed number is refused.
void CheckSpawnAngleCount(DataReader& r, const std::vector<float>& angles) {
    // Exactly the limit still passes. A longer list is only reported, not cut: the angles stay in
    // the record, and the refusal takes effect through the error list.
    if (angles.size() > static_cast<size_t>(BossDefinition::kMaxArmySpawnAngles))
        r.Fail("armySpawnAngles", "at most " + std::to_string(BossDefinition::kMaxArmySpawnAngles) +
                                      " angles (one army each), not " + std::to_string(angles.size()));
}

}  // namespace

// The kinds nest one way only, boss to sequence to pattern, so a chain of named assets cannot come
// back to a kind it has already passed. Keep that in mind before letting a record name an asset of
// its own or a higher kind.
template <class Fn>
void RecordLoader::Resolve(const LoadContext& c, const nlohmann::json& j, const std::string& path, const char* kind,
                           Fn&& read) {
    if (j.is_string()) {
        std::string file;
        const nlohmann::json* doc = c.LoadKind(path, j.get<std::string>(), kind, &file);
        // A name that cannot be loaded leaves the caller's record as it was, because read never
        // runs.
        if (!doc) return;
        // From here on problems belong to the named file, so the context is rebuilt for it and the
        // path starts again from empty. The error list stays the same one, which lets the
        // outermost caller count problems from every file.
        LoadContext named(c.store(), file, c.errors());
        read(named, *doc, std::string());
        return;
    }
    read(c, j, path);
}

void RecordLoader::ReadCurve(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                             KeyframedCurve& out) {
    if (!j.is_array()) {
        c.Fail(path, "expected a list of keys {\"time\", \"value\", \"inSlope\", \"outSlope\"}");
        return;
    }
    // Keys gather in a local curve, so the early returns leave the caller's curve, such as the
    // constant default of a pattern, untouched.
    KeyframedCurve curve;
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string where = path + "[" + std::to_string(i) + "]";
        DataReader r(c, j[i], where);
        // One element that is no object abandons the whole list, not just that element.
        if (!r.IsObject()) return;
        Keyframe key;
        // Unlike a non-object, a key lacking a member is reported and still stored, with the
        // default for whatever is missing.
        if (!j[i].contains("time") || !j[i].contains("value")) c.Fail(where, "a key needs \"time\" and \"value\"");
        r.Read("time", key.time);
        r.Read("value", key.value);
        r.Read("inSlope", key.inSlope);
        r.Read("outSlope", key.outSlope);
        r.Finish();
        // Equal times are allowed, since only a smaller time is reported: 0, 1, 1 passes, while 0,
        // 2, 1 reports element [2]. The key is appended either way.
        if (!curve.keys.empty() && key.time < curve.keys.back().time)
            c.Fail(where + ".time", "keys must come in time order");
        curve.keys.push_back(key);
    }
    out = std::move(curve);
}

void RecordLoader::ReadPattern(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                               PatternDefinition& out) {
    // The lambda must use its own cc, doc and p instead of the outer c, j and path: for a named
    // asset they refer to the other file, and errors would otherwise name the wrong one.
    Resolve(c, j, path, "PatternDefinition",
            [&out](const LoadContext& cc, const nlohmann::json& doc, const std::string& p) {
                DataReader r(cc, doc, p);
                r.Read("startDelay", out.startDelay);
                r.Read("endDelay", out.endDelay);
                r.Read("speed", out.speed);
                r.Read("dirToRight", out.dirToRight);
                if (const nlohmann::json* curve = r.Take("speedCurve"))
                    ReadCurve(cc, *curve, r.Field("speedCurve"), out.speedCurve);
                r.Finish();
            });
}

void RecordLoader::ReadPatternSequence(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                                       PatternSequenceDefinition& out) {
    Resolve(c, j, path, "PatternSequenceDefinition",
            [&out](const LoadContext& cc, const nlohmann::json& doc, const std::string& p) {
                DataReader r(cc, doc, p);
                // Each element is read into a fresh pattern, so nothing carries over from the one
                // before. A pattern with problems is still appended, which keeps the positions in
                // the sequence equal to those in the JSON. Patterns already in out stay in front.
                r.Each("sequence", [&](const nlohmann::json& item, const std::string& where) {
                    PatternDefinition pattern;
                    ReadPattern(cc, item, where, pattern);
                    out.sequence.push_back(std::move(pattern));
                });
                r.Finish();
            });
}

void RecordLoader::ReadMonsterEntry(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                                    BossMonsterEntry& out) {
    // There is no Resolve here, so a monster entry has to be written in place; only its pattern
    // sequence may be an asset name.
    DataReader r(c, j, path);
    r.Read("hp", out.hp, 0, BossDefinition::kMaxHp);
    r.Read("armySpawnAngles", out.armySpawnAngles);
    CheckSpawnAngleCount(r, out.armySpawnAngles);
    if (const nlohmann::json* seq = r.Take("patternSequenceData"))
        ReadPatternSequence(c, *seq, r.Field("patternSequenceData"), out.patternSequenceData);
    r.Finish();
}

void RecordLoader::ReadBossDefinition(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                                      BossDefinition& out) {
    Resolve(c, j, path, "BossDefinition",
            [&out](const LoadContext& cc, const nlohmann::json& doc, const std::string& p) {
                DataReader r(cc, doc, p);
                r.Read("hp", out.hp, 0, BossDefinition::kMaxHp);
                r.Read("isRandomSapwnAngles", out.isRandomSapwnAngles);
                r.Read("armySpawnAngles", out.armySpawnAngles);
                CheckSpawnAngleCount(r, out.armySpawnAngles);
                if (const nlohmann::json* seq = r.Take("patternSequenceData"))
                    ReadPatternSequence(cc, *seq, r.Field("patternSequenceData"), out.patternSequenceData);
                r.Each("monsterDatas", [&](const nlohmann::json& item, const std::string& where) {
                    BossMonsterEntry entry;
                    ReadMonsterEntry(cc, item, where, entry);
                    out.monsterDatas.push_back(std::move(entry));
                });
                r.Finish();
            });
}

void RecordLoader::ReadChallengeStage(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                                      ChallengeStageData& out) {
    DataReader r(c, j, path);
    r.Read("stageType", out.stageType);
    r.Read("bossTemplateKey", out.bossTemplateKey);
    r.Read("monsterTemplateKey", out.monsterTemplateKey);
    // Without a bossData member the stage keeps the boss record it came with.
    if (const nlohmann::json* boss = r.Take("bossData"))
        ReadBossDefinition(c, *boss, r.Field("bossData"), out.bossData);
    r.Finish();
}

void RecordLoader::ReadChallengeStageSet(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                                         ChallengeStageSetData& out) {
    DataReader r(c, j, path);
    r.Each("stageDatas", [&](const nlohmann::json& item, const std::string& where) {
        ChallengeStageData stage;
        ReadChallengeStage(c, item, where, stage);
        out.stageDatas.push_back(std::move(stage));
    });
    r.Finish();
}

bool RecordLoader::LoadChallengeDefinition(engine::ResourceStore& store, const std::string& name,
                                           ChallengeDefinition& out, std::vector<std::string>& errors) {
    // The list may already hold lines from earlier loads, so success is judged by growth: 3 lines
    // before and 3 after is true, 3 before and 4 after is false.
    const size_t before = errors.size();
    std::string error;
    const nlohmann::json* doc = store.LoadJson(name, &error);
    // This is the only failure that leaves out untouched.
    if (!doc) {
        errors.push_back(error);
        return false;
    }
    LoadContext c(store, LoadContext::FileOf(store, name), errors);
    ChallengeDefinition challenge;
    DataReader r(c, *doc, "");
    r.Read("id", challenge.id);
    r.Each("stageSetDatas", [&](const nlohmann::json& item, const std::string& where) {
        ChallengeStageSetData set;
        ReadChallengeStageSet(c, item, where, set);
        challenge.stageSetDatas.push_back(std::move(set));
    });
    r.Finish();
    // The two checks below concern the challenge as a whole, so they wait until all its members
    // have been read.
    if (challenge.id.empty()) c.Fail("id", "a challenge needs an id");
    if (challenge.stageSetDatas.size() > static_cast<size_t>(ChallengeDefinition::kMaxStageSets))
        c.Fail("stageSetDatas", "at most " + std::to_string(ChallengeDefinition::kMaxStageSets) +
                                    " sets (no later set is ever played), not " +
                                    std::to_string(challenge.stageSetDatas.size()));
    // The challenge is handed over even when problems were found, so a caller has to go by the
    // answer and not by whether out was filled.
    out = std::move(challenge);
    return errors.size() == before;
}

}  // namespace quorvane
