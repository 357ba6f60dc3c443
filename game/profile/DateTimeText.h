// Date-and-time texts of the profile: the booster end dates the backend writes
// and the time-reward stamp in GLOBAL::TimeFormat. All times are UTC; a text
// with an explicit offset is moved to UTC, one without is taken as UTC.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace quorvane {

class DateTimeText {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Reads the common forms of a date and time:
    //   "2026-05-01", "2026-05-01T12:30:00", "2026-05-01 12:30:00.250Z", "...+09:00"
    //   "05/01/2026 12:30:00" (month first, as GLOBAL::TimeFormat), "5/1/2026 1:30:00 PM"
    //   "2026/05/01 12:30:00"
    // Seconds and the time of day may be left out. False when the text is none of these
    // or names a date or time that does not exist.
    static bool TryParse(std::string_view text, TimePoint& out);

    // Writes `time` with a format of the tokens yyyy, MM, dd, HH, mm, ss (anything else
    // is copied), e.g. GLOBAL::TimeFormat "MM/dd/yyyy HH:mm:ss".
    static std::string Format(TimePoint time, std::string_view format);
};

}  // namespace quorvane
