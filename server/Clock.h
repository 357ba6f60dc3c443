// Time texts of the backend: the game's "MM/dd/yyyy HH:mm:ss" (UTC) and the
// ISO form the client API answers with. Booster dates are read with the
// game's own parser (game/profile/DateTimeText.h).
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
std::string FormatIso(int64_t epochMs);

}  // namespace qvserver
