/*
 * Works out a booster's remaining time against a UTC time supplied by the caller.
 */
#include "game/profile/ExpBoosterInfo.h"

namespace quorvane {

bool ExpBoosterInfo::CheckIsRemainedTime(DateTimeText::TimePoint utcNow,
                                         std::chrono::system_clock::duration& remainedTime) const {
    DateTimeText::TimePoint end;
    if (!DateTimeText::TryParse(utcEndDate, end)) return false;
    // Set even when the end has passed, so a false result can come with a negative duration.
    remainedTime = end - utcNow;
    return remainedTime > std::chrono::system_clock::duration::zero();
}

}  // namespace quorvane
