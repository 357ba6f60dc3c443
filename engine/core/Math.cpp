/*
 * Turns text into colours and back. Both parsers answer nullopt on malformed text rather than a
 * partial colour, and Parse hands anything starting with '#' to FromHtml without trying the names.
 * ToHtml rounds so that a colour read from HTML is written back with the same bytes.
 */
#include "engine/core/Math.h"

#include <cctype>
#include <cstdio>

namespace engine {

namespace {
// Answers -1 for a character that is no hex digit, which FromHtml tests for.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> Color::FromHtml(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    // Seven characters give three channels and nine give four; with three, alpha keeps its preset
    // 1.
    const size_t count = (text.size() - 1) / 2;
    for (size_t i = 0; i < count; ++i) {
        const int hi = HexDigit(text[1 + 2 * i]);
        const int lo = HexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Color> Color::Parse(std::string_view text) {
    if (!text.empty() && text[0] == '#') return FromHtml(text);
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    struct Named {
        const char* name;
        Color color;
    };
    static const Named kNames[] = {
        {"red", {1, 0, 0, 1}},
        {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"yellow", {1, 0.92156863f, 0.015686275f, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.64705884f, 0, 1}},
        {"purple", {0.5019608f, 0, 0.5019608f, 1}},
        {"clear", {0, 0, 0, 0}},
    };
    for (const auto& n : kNames)
        if (lower == n.name) return n.color;
    return std::nullopt;
}

std::string Color::ToHtml() const {
    // Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 128, written as 80.
    auto byte = [](float v) { return static_cast<int>(mathf::Clamp01(v) * 255.f + 0.5f); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
    return buf;
}

}  // namespace engine
