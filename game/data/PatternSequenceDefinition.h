// The patterns a boss turns by, played in order and repeated from the start
// after the last.
#pragma once
#include <vector>

#include "game/data/PatternDefinition.h"

namespace quorvane {

struct PatternSequenceDefinition {
    std::vector<PatternDefinition> sequence;
};

}  // namespace quorvane
