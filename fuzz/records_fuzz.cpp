// The designer records' loader: the first byte chooses the record the rest
// (JSON text) is read as: a boss definition, a challenge stage set, a pattern
// sequence, a pattern or a curve. Bad input gives problem lines and defaults,
// never a crash; a record named by asset is looked up in an empty store.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/ResourceStore.h"
#include "game/data/RecordLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const nlohmann::json j = nlohmann::json::parse(data + 1, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    static engine::ResourceStore store;  // holds no files
    std::vector<std::string> errors;
    const quorvane::LoadContext c(store, "Fuzz/Record", errors);
    switch (data[0] % 5) {
        case 0: {
            quorvane::BossDefinition out;
            quorvane::RecordLoader::ReadBossDefinition(c, j, "", out);
            break;
        }
        case 1: {
            quorvane::ChallengeStageSetData out;
            quorvane::RecordLoader::ReadChallengeStageSet(c, j, "", out);
            break;
        }
        case 2: {
            quorvane::PatternSequenceDefinition out;
            quorvane::RecordLoader::ReadPatternSequence(c, j, "", out);
            break;
        }
        case 3: {
            quorvane::PatternDefinition out;
            quorvane::RecordLoader::ReadPattern(c, j, "", out);
            break;
        }
        default: {
            quorvane::KeyframedCurve out;
            quorvane::RecordLoader::ReadCurve(c, j, "", out);
            break;
        }
    }
    return 0;
}
