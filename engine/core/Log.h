// The diagnostic log. Lines go to standard error; the log can be switched off
// for a whole run (the game does so at start-up) and tests can capture it.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // When disabled, no line is written and no capture sees it.
    static void SetEnabled(bool enabled);
    static bool Enabled();

    // Replaces the sink (standard error) for tests; an empty function restores it.
    using Sink = std::function<void(LogLevel, const std::string&)>;
    static void SetSink(Sink sink);
};

// Messages that must reach the person running the program whatever the log
// switch says: broken assets, unreadable saves, an unwritable data directory.
// They always go to standard error (and to the log sink when one is set).
void ReportProblem(std::string_view message);

}  // namespace engine
