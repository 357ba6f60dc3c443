// Reads the designer records of bosses, patterns and challenges from their
// JSON form. Wherever a record is expected, the JSON may hold the record
// itself (an object) or the name of an asset of that kind in the store:
//
//   "patternSequenceData": "Patterns/Sequences/SlowSpin"    (a PatternSequenceDefinition asset)
//   "patternSequenceData": {"sequence": [{"speed": 1.5, "dirToRight": true}]}
//
// Every problem adds one line naming the file and the field; the record keeps
// its defaults where a member is missing or wrong.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/BossDefinition.h"
#include "game/data/ChallengeDefinition.h"
#include "game/data/KeyframedCurve.h"
#include "game/data/LoadContext.h"
#include "game/data/PatternDefinition.h"
#include "game/data/PatternSequenceDefinition.h"

namespace quorvane {

class RecordLoader {
public:
    // A list of keys {"time", "value", "inSlope", "outSlope"} in time order.
    static void ReadCurve(const LoadContext& c, const nlohmann::json& j, const std::string& path, KeyframedCurve& out);
    static void ReadPattern(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                            PatternDefinition& out);
    static void ReadPatternSequence(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                                    PatternSequenceDefinition& out);
    static void ReadMonsterEntry(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                                 BossMonsterEntry& out);
    static void ReadBossDefinition(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                                   BossDefinition& out);
    static void ReadChallengeStage(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                                   ChallengeStageData& out);
    static void ReadChallengeStageSet(const LoadContext& c, const nlohmann::json& j, const std::string& path,
                                      ChallengeStageSetData& out);
    // The challenge of the ChallengeDefinition asset `name`; false when it has problems.
    static bool LoadChallengeDefinition(engine::ResourceStore& store, const std::string& name, ChallengeDefinition& out,
                                        std::vector<std::string>& errors);

private:
    // Reads a record given inline or by asset name (of `kind`) with `read`.
    template <class Fn>
    static void Resolve(const LoadContext& c, const nlohmann::json& j, const std::string& path, const char* kind,
                        Fn&& read);
};

}  // namespace quorvane
