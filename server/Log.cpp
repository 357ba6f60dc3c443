/*
 * Writes each request, error or information message to standard error as one line of JSON; the
 * three Log functions build the object and Write serialises and sends it.
 */
#include "server/Log.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include <nlohmann/json.hpp>

#include "server/Clock.h"

namespace qvserver {

namespace {
std::mutex g_logMutex;

void Write(const nlohmann::json& line) {
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
    // default handler would throw out of the logging call.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // One write a line, straight to the descriptor: lines of several threads never mix.
    std::lock_guard<std::mutex> lock(g_logMutex);
    size_t done = 0;
    // write may take only part of the text, so the loop carries on from what was taken; a failure
    // drops the rest of the line.
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}
}  // namespace

void LogRequest(const std::string& method, const std::string& route, const std::string& player, int status, double ms,
                const std::string& addr) {
    // The cast cuts the duration to thousandths: 12.34567 becomes 12345, then 12.345.
    Write({{"time", FormatIso(NowMs())},
           {"method", method},
           {"route", route.substr(0, 128)},
           {"player", player},
           {"status", status},
           {"ms", static_cast<double>(static_cast<int64_t>(ms * 1000)) / 1000},
           {"addr", addr}});
}

void LogError(const std::string& message) {
    Write({{"time", FormatIso(NowMs())}, {"level", "error"}, {"message", message}});
}

void LogInfo(const std::string& message) {
    Write({{"time", FormatIso(NowMs())}, {"level", "info"}, {"message", message}});
}

}  // namespace qvserver
