// An experience booster sent by the backend: extra experience as a fraction
// (0.5 is +50%) while its end date lies ahead. Its dates are the backend's
// date-and-time texts; only the end date is consulted.
#pragma once
#include <string>

#include "game/profile/DateTimeText.h"

namespace quorvane {

struct ExpBoosterInfo {
    std::string utcStartDate;
    std::string utcEndDate;
    float incExpRatio = 0;

    // True when utcEndDate reads as a date and time and lies more than zero
    // seconds after utcNow; remainedTime is then the time left.
    bool CheckIsRemainedTime(DateTimeText::TimePoint utcNow, std::chrono::system_clock::duration& remainedTime) const;

    bool operator==(const ExpBoosterInfo&) const = default;
};

}  // namespace quorvane
