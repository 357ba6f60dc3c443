/*
 * Turns date-and-time text into UTC time points and back. TryParse trims the text and tries the
 * dashed form, then the slashed one with fresh fields and a fresh cursor. The readers move a
 * Cursor along the text and fill a Fields, leaving most range checks to TryParse, so the numbers
 * are raw until it has checked them. An attempt counts only when it uses up the whole text, which
 * is how trailing characters are refused. Format goes the other way and shares nothing with the
 * readers.
 */
#include "game/profile/DateTimeText.h"

#include <cctype>
#include <cstdio>

namespace quorvane {

namespace {

using namespace std::chrono;

// A left-to-right reader over the text.
struct Cursor {
    std::string_view s;
    size_t i = 0;

    bool AtEnd() const { return i >= s.size(); }
    // The '\0' given at the end matches no digit, space or separator, so the loops and Take calls
    // stop there without a bounds check of their own.
    char Peek() const { return AtEnd() ? '\0' : s[i]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++i;
        return true;
    }
    // minDigits..maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int& out) {
        int count = 0;
        int value = 0;
        while (count < maxDigits && std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = value * 10 + (s[i] - '0');
            ++i, ++count;
        }
        // Written even when too few digits were read, so a caller must look at the result before
        // using the number. Callers ask for at most four digits, so the sum cannot overflow.
        out = value;
        return count >= minDigits;
    }
    void SkipSpaces() {
        while (Peek() == ' ') ++i;
    }
    bool TakeWord(std::string_view word) {
        // The subtraction relies on i never passing the end of s. `word` must be in capitals,
        // since only the text is raised before comparing; on a mismatch the cursor stays where it
        // was.
        if (s.size() - i < word.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
        i += word.size();
        return true;
    }
};

struct Fields {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    nanoseconds fraction{0};
    minutes offset{0};  // local time minus UTC
};

// [H]H:MM[:SS[.fraction]]
bool ReadTime(Cursor& c, Fields& f) {
    if (!c.Number(1, 2, f.hour) || !c.Take(':') || !c.Number(2, 2, f.minute)) return false;
    if (c.Take(':')) {
        if (!c.Number(2, 2, f.second)) return false;
        if (c.Take('.') || c.Take(',')) {
            long long scaled = 0;
            int digits = 0;
            while (std::isdigit(static_cast<unsigned char>(c.Peek()))) {
                // Digits past the ninth are passed over but dropped, since nanoseconds hold no
                // more.
                if (digits < 9) scaled = scaled * 10 + (c.Peek() - '0'), ++digits;
                ++c.i;
            }
            if (digits == 0) return false;
            // Pads to nanoseconds: ".25" gives 25 from two digits, and seven more tens make
            // 250000000.
            for (int k = digits; k < 9; ++k) scaled *= 10;
            f.fraction = nanoseconds(scaled);
        }
    }
    return true;
}

// Z, or +HH[:MM] / -HH[:MM]
bool ReadOffset(Cursor& c, Fields& f) {
    if (c.Take('Z') || c.Take('z')) return true;
    const char sign = c.Peek();
    if (sign != '+' && sign != '-') return true;  // no offset: UTC
    ++c.i;
    int h = 0, m = 0;
    if (!c.Number(2, 2, h)) return false;
    if (c.Take(':')) {
        if (!c.Number(2, 2, m)) return false;
    } else if (std::isdigit(static_cast<unsigned char>(c.Peek()))) {
        if (!c.Number(2, 2, m)) return false;
    }
    if (h > 14 || m > 59) return false;
    f.offset = minutes(h * 60 + m);
    // Negated as a whole so the minutes take the sign too: -05:30 is -330 minutes, not -270.
    if (sign == '-') f.offset = -f.offset;
    return true;
}

// 12-hour clock marker after the time of day.
bool ReadMeridiem(Cursor& c, Fields& f) {
    c.SkipSpaces();
    const bool pm = c.TakeWord("PM");
    const bool am = !pm && c.TakeWord("AM");
    if (!pm && !am) return true;
    // With a marker the hour must suit a 12-hour clock, so "13:00 PM" is refused. Then 12 AM
    // becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    if (f.hour < 1 || f.hour > 12) return false;
    if (am && f.hour == 12) f.hour = 0;
    if (pm && f.hour != 12) f.hour += 12;
    return true;
}

bool ReadIso(Cursor& c, Fields& f) {
    if (!c.Number(4, 4, f.year) || !c.Take('-') || !c.Number(1, 2, f.month) || !c.Take('-') || !c.Number(1, 2, f.day))
        return false;
    if (c.AtEnd()) return true;
    if (!c.Take('T') && !c.Take('t') && !c.Take(' ')) return false;
    c.SkipSpaces();
    return ReadTime(c, f) && ReadOffset(c, f);
}

// yyyy/MM/dd or MM/dd/yyyy, then an optional time of day.
bool ReadSlashed(Cursor& c, Fields& f) {
    int a = 0, b = 0, d = 0;
    const size_t start = c.i;
    if (!c.Number(1, 4, a)) return false;
    // The count of digits, not the value, tells a year from a month; three digits could be
    // neither.
    const size_t firstDigits = c.i - start;
    if (firstDigits == 3) return false;
    const bool yearFirst = firstDigits == 4;
    if (!c.Take('/') || !c.Number(1, 2, b) || !c.Take('/')) return false;
    if (yearFirst) {
        if (!c.Number(1, 2, d)) return false;
        f.year = a, f.month = b, f.day = d;
    } else {
        if (!c.Number(4, 4, d)) return false;
        f.month = a, f.day = b, f.year = d;
    }
    c.SkipSpaces();
    if (c.AtEnd()) return true;
    return ReadTime(c, f) && ReadMeridiem(c, f) && ReadOffset(c, f);
}

}  // namespace

bool DateTimeText::TryParse(std::string_view text, TimePoint& out) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return false;

    Fields f;
    bool read = false;
    {
        Cursor c{text};
        read = ReadIso(c, f) && (c.SkipSpaces(), c.AtEnd());
    }
    if (!read) {
        // The failed attempt may have left numbers behind: "05/01/2026" stores 5 as the year
        // before it is refused.
        f = Fields{};
        Cursor c{text};
        read = ReadSlashed(c, f) && (c.SkipSpaces(), c.AtEnd());
    }
    if (!read) return false;

    const year_month_day date{year(f.year), month(static_cast<unsigned>(f.month)), day(static_cast<unsigned>(f.day))};
    // ok() turns down dates such as February 30 but accepts year 0, hence the second test.
    if (!date.ok() || f.year < 1) return false;
    if (f.hour > 23 || f.minute > 59 || f.second > 59) return false;

    const sys_days days{date};
    // The offset is local time minus UTC, so it is subtracted: 12:30 at +09:00 becomes 03:30 UTC.
    const auto stamp = days + hours(f.hour) + minutes(f.minute) + seconds(f.second) + f.fraction - f.offset;
    out = time_point_cast<system_clock::duration>(stamp);
    return true;
}

std::string DateTimeText::Format(TimePoint time, std::string_view format) {
    // floor rounds towards the past, so a time before 1970 keeps its own day and a clock reading
    // that is not negative: one second before the epoch is 1969-12-31 23:59:59.
    const auto dayStart = floor<days>(time);
    const year_month_day date{dayStart};
    const hh_mm_ss<seconds> clock{floor<seconds>(time - dayStart)};

    auto number = [](int value, int width) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
        return std::string(buffer);
    };
    std::string out;
    for (size_t i = 0; i < format.size();) {
        const std::string_view rest = format.substr(i);
        // Tokens are matched by case, so MM is the month and mm the minutes. An incomplete token
        // such as a single M falls through to the last branch and is copied.
        if (rest.starts_with("yyyy")) {
            out += number(static_cast<int>(date.year()), 4), i += 4;
        } else if (rest.starts_with("MM")) {
            out += number(static_cast<int>(static_cast<unsigned>(date.month())), 2), i += 2;
        } else if (rest.starts_with("dd")) {
            out += number(static_cast<int>(static_cast<unsigned>(date.day())), 2), i += 2;
        } else if (rest.starts_with("HH")) {
            out += number(static_cast<int>(clock.hours().count()), 2), i += 2;
        } else if (rest.starts_with("mm")) {
            out += number(static_cast<int>(clock.minutes().count()), 2), i += 2;
        } else if (rest.starts_with("ss")) {
            out += number(static_cast<int>(clock.seconds().count()), 2), i += 2;
        } else {
            out += format[i], i += 1;
        }
    }
    return out;
}

}  // namespace quorvane
