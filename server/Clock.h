// Time texts of the backend: the game's "MM/dd/yyyy HH:mm:ss" (UTC) and the
// ISO form the client API answers with.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qvserver {

int64_t NowMs();
inline int64_t NowSeconds() { return NowMs() / 1000; }
std::string FormatGameTime(int64_t epochSeconds);
// The epoch seconds of a "MM/dd/yyyy HH:mm:ss" text; none when it is not one.
std::optional<int64_t> ParseGameTime(const std::string& text);
// Either the game's form or "yyyy-MM-ddTHH:mm:ss" with optional fraction and "Z".
std::optional<int64_t> ParseAnyTime(const std::string& text);
std::string FormatIso(int64_t epochMs);

}  // namespace qvserver
