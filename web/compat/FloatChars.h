// Floating-point number texts as GCC's libstdc++ writes and reads them with
// std::to_chars / std::from_chars: the shortest text that reads back to the
// same value, in fixed or scientific form, whichever is shorter (fixed on a
// tie). The web build's <charconv> (web/compat/charconv) answers with these,
// since its C++ library has no floating-point to_chars or from_chars; they are
// plain C++ so that the test suite can hold them against libstdc++.
#pragma once

namespace qv_float_chars {

struct ToResult {
    char* ptr;  // one past the last character written (`last` when it did not fit)
    bool ok;    // false: the text does not fit in [first, last)
};
ToResult ToCharsShortest(char* first, char* last, float value);
ToResult ToCharsShortest(char* first, char* last, double value);

struct FromResult {
    const char* ptr;  // one past the number read (`first` when none was)
    int error;        // 0 read, 1 no number there, 2 out of the type's range (value left as it was)
};
// The general form: an optional '-', digits with an optional '.', an optional
// exponent; "inf", "infinity", "nan" (any case). No leading '+' or space, no hexadecimal.
FromResult FromChars(const char* first, const char* last, float& value);
FromResult FromChars(const char* first, const char* last, double& value);

}  // namespace qv_float_chars
