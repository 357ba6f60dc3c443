/*
 * Writes log lines to the sink if one is set, otherwise to stderr, and lets ReportProblem bypass
 * the on/off switch.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
bool InitialEnabled() {
    const char* env = std::getenv("QV_LOG");
    // Logging is on unless QV_LOG is exactly 0; unset or another value leaves it on.
    return !(env && std::strcmp(env, "0") == 0);
}
bool g_enabled = InitialEnabled();
Log::Sink g_sink;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
    }
    return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    if (!g_enabled) return;
    if (g_sink) {
        g_sink(level, std::string(message));
        return;
    }
    // The explicit length is needed because a string_view need not end in a null byte.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
}

void Log::SetEnabled(bool enabled) { g_enabled = enabled; }
bool Log::Enabled() { return g_enabled; }
void Log::SetSink(Sink sink) { g_sink = std::move(sink); }

// Prints to stderr even when logging is disabled, and passes the message to the sink in addition.
void ReportProblem(std::string_view message) {
    std::fprintf(stderr, "quorvane: %.*s\n", static_cast<int>(message.size()), message.data());
    if (g_sink) g_sink(LogLevel::Error, std::string(message));
}

}  // namespace engine
