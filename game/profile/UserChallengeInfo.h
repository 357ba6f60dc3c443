// The player's progress in one challenge: the highest stage level cleared,
// counted from 1 across the whole challenge (0 when none).
#pragma once
#include <string>

namespace quorvane {

struct UserChallengeInfo {
    std::string challengeId;
    int clearedStageLevel = 0;

    bool operator==(const UserChallengeInfo&) const = default;
};

}  // namespace quorvane
