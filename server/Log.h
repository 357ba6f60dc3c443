// The server's log: one JSON line per request on standard error, and error
// lines. Nothing logged carries a ticket, a secret, an identifier or a body.
#pragma once
#include <string>

namespace qvserver {

void LogRequest(const std::string& method, const std::string& route, const std::string& player, int status, double ms,
                const std::string& addr);
void LogError(const std::string& message);
void LogInfo(const std::string& message);

}  // namespace qvserver
