#include "FloatChars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv_float_chars {

namespace {

// The shortest decimal digits (no leading or trailing zeros) and exponent that
// read back to `value` (finite, not zero): value ~ 0.d1d2d3... x 10^(exponent + 1),
// that is, d1.d2d3... x 10^exponent.
struct Decimal {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

template <class T>
T ReadBack(const char* text) {
    if constexpr (sizeof(T) == sizeof(float)) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

// Splits printf's "%.*e" text ("-1.2345e+07") into digits and exponent.
void Split(const char* text, Decimal& d) {
    d.count = 0;
    const char* p = text;
    if (*p == '-') ++p;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
    d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
}

// Writes digits and exponent back as a text strtod reads ("1.2345e7").
void Join(const Decimal& d, bool negative, char* out) {
    char* o = out;
    if (negative) *o++ = '-';
    *o++ = d.digits[0];
    if (d.count > 1) {
        *o++ = '.';
        std::memcpy(o, d.digits + 1, static_cast<size_t>(d.count - 1));
        o += d.count - 1;
    }
    std::snprintf(o, 16, "e%d", d.exponent);
}

// The decimal one unit in the last digit away (up: +1, down: -1), with carries;
// false when it would lose or gain a digit in a way that leaves the length.
bool Neighbour(const Decimal& from, int direction, Decimal& to) {
    to = from;
    int i = to.count - 1;
    if (direction > 0) {
        while (i >= 0 && to.digits[i] == '9') to.digits[i--] = '0';
        if (i < 0) {  // 9.99 -> 10.0: one digit more at the front, the same count
            to.digits[0] = '1';
            for (int k = 1; k < to.count; ++k) to.digits[k] = '0';
            ++to.exponent;
            return true;
        }
        ++to.digits[i];
    } else {
        while (i >= 0 && to.digits[i] == '0') to.digits[i--] = '9';
        if (i < 0) return false;
        --to.digits[i];
        if (to.digits[0] ==
            '0') {  // 1.00 -> 0.99: 9.9 x 10^(e-1), one digit fewer; the shorter length was tried already
            return false;
        }
    }
    return true;
}

void Trim(Decimal& d) {
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
}

template <class T>
Decimal Shortest(T value) {
    constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    const bool negative = std::signbit(value);
    char text[64];
    Decimal d, n;
    for (int digits = 1; digits <= kMaxDigits; ++digits) {
        // The correctly rounded decimal of this length is the nearest one to the value.
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        Split(text, d);
        if (ReadBack<T>(text) == value) {
            Trim(d);
            return d;
        }
        // At a power of two the range that reads back is wider on one side, so the
        // nearest decimal may miss it while the next one on the other side hits it.
        for (int direction : {1, -1}) {
            if (!Neighbour(d, direction, n)) continue;
            Join(n, negative, text);
            if (ReadBack<T>(text) == value) {
                Trim(n);
                return n;
            }
        }
    }
    std::snprintf(text, sizeof text, "%.*e", kMaxDigits - 1, static_cast<double>(value));
    Split(text, d);
    Trim(d);
    return d;
}

ToResult Put(char* first, char* last, const char* text, size_t size) {
    if (static_cast<size_t>(last - first) < size) return {last, false};
    std::memcpy(first, text, size);
    return {first + size, true};
}

template <class T>
ToResult ToChars(char* first, char* last, T value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return negative ? Put(first, last, "-nan", 4) : Put(first, last, "nan", 3);
    if (std::isinf(value)) return negative ? Put(first, last, "-inf", 4) : Put(first, last, "inf", 3);
    if (value == 0) return negative ? Put(first, last, "-0", 2) : Put(first, last, "0", 1);

    const Decimal d = Shortest(value);
    const int x = d.exponent;
    // Length of d1.d2...e+XX and of the fixed form, without the sign.
    const int expDigits = std::abs(x) >= 100 ? 3 : 2;
    const int sciLength = d.count + (d.count > 1 ? 1 : 0) + 2 + expDigits;
    int fixedLength;
    if (x >= 0) fixedLength = d.count <= x + 1 ? x + 1 : d.count + 1;
    else fixedLength = 2 + (-x - 1) + d.count;

    std::string out;
    if (negative) out += '-';
    if (fixedLength <= sciLength) {
        if (x >= 0 && d.count <= x + 1) {
            // A whole number: written as printf's "%.0f" writes it, every digit of
            // the value itself (12300000000000000752874940220463813902204928, not 123 and zeros).
            char text[400];
            std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value < 0 ? -value : value));
            out += text;
        } else if (x >= 0) {
            out.append(d.digits, static_cast<size_t>(x + 1));
            out += '.';
            out.append(d.digits + x + 1, static_cast<size_t>(d.count - x - 1));
        } else {
            out += "0.";
            out.append(static_cast<size_t>(-x - 1), '0');
            out.append(d.digits, static_cast<size_t>(d.count));
        }
    } else {
        out += d.digits[0];
        if (d.count > 1) {
            out += '.';
            out.append(d.digits + 1, static_cast<size_t>(d.count - 1));
        }
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", x < 0 ? '-' : '+', std::abs(x));
        out += exp;
    }
    return Put(first, last, out.data(), out.size());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How long the general-form number at the start of [p, end) is; 0 when there is none.
size_t NumberLength(const char* p, const char* end) {
    const char* s = p;
    if (s < end && *s == '-') ++s;
    auto word = [&](const char* w) {
        const size_t n = std::strlen(w);
        if (static_cast<size_t>(end - s) < n) return false;
        for (size_t i = 0; i < n; ++i)
            if ((s[i] | 0x20) != w[i]) return false;
        return true;
    };
    if (word("infinity")) return static_cast<size_t>(s + 8 - p);
    if (word("inf")) return static_cast<size_t>(s + 3 - p);
    if (word("nan")) {
        const char* q = s + 3;
        if (q < end && *q == '(') {  // nan(chars)
            const char* r = q + 1;
            while (r < end && (IsDigit(*r) || ((*r | 0x20) >= 'a' && (*r | 0x20) <= 'z') || *r == '_')) ++r;
            if (r < end && *r == ')') q = r + 1;
        }
        return static_cast<size_t>(q - p);
    }
    const char* q = s;
    bool any = false;
    while (q < end && IsDigit(*q)) {
        ++q;
        any = true;
    }
    if (q < end && *q == '.') {
        ++q;
        while (q < end && IsDigit(*q)) {
            ++q;
            any = true;
        }
    }
    if (!any) return 0;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-')) ++e;
        if (e < end && IsDigit(*e)) {
            while (e < end && IsDigit(*e)) ++e;
            q = e;
        }
    }
    return static_cast<size_t>(q - p);
}

template <class T>
FromResult FromCharsOf(const char* first, const char* last, T& value) {
    const size_t length = NumberLength(first, last);
    if (length == 0) return {first, 1};
    const std::string text(first, length);
    errno = 0;
    char* end = nullptr;
    const T read = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.c_str(), &end))
                                              : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end != text.c_str() + length) return {first, 1};
    if (errno == ERANGE) return {first + length, 2};
    value = read;
    return {first + length, 0};
}

}  // namespace

ToResult ToCharsShortest(char* first, char* last, float value) { return ToChars(first, last, value); }
ToResult ToCharsShortest(char* first, char* last, double value) { return ToChars(first, last, value); }
FromResult FromChars(const char* first, const char* last, float& value) { return FromCharsOf(first, last, value); }
FromResult FromChars(const char* first, const char* last, double& value) { return FromCharsOf(first, last, value); }

}  // namespace qv_float_chars
