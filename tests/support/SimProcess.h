// Runs `quorvane sim` as a child process with the given arguments and feeds it
// request lines; answers the response lines, the exit code and standard error.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

struct SimRun {
    std::vector<nlohmann::json> responses;  // one per output line (a line that is not JSON becomes a string)
    std::string stderrText;
    int exitCode = -1;
};

SimRun RunSim(const std::vector<std::string>& args, const std::string& input);

// Any command line of the executable (`{"check-assets", "--help"}`), with
// standard output as text (also in `stdoutText`, beside the JSON lines) and
// the environment changed by `env`: "NAME=VALUE" sets, "NAME" alone unsets.
struct ProcessRun : SimRun {
    std::string stdoutText;
};
ProcessRun RunQuorvane(const std::vector<std::string>& args, const std::string& input,
                       const std::vector<std::string>& env = {});

// "ASAN_OPTIONS=..." for a process that opens a window: as in force, without the leak check at exit.
// The window's system libraries (Mesa's GL driver, libdbus) keep a few allocations to the end, and the
// driver is unloaded by then, so a sanitizer build's leak checker can neither name nor suppress them.
// Empty outside a sanitizer run.
inline std::string WindowProcessAsanOptions() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return asan ? std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0" : std::string();
}

// The requests as the input of RunSim, one line each.
inline std::string Lines(const std::vector<nlohmann::json>& requests) {
    std::string out;
    for (const nlohmann::json& r : requests) out += r.dump() + "\n";
    return out;
}

// Request builders for the lines scripts send most.
inline nlohmann::json Find(const std::string& name) { return {{"cmd", "find"}, {"name", name}}; }
inline nlohmann::json Click(const std::string& name) { return {{"cmd", "click"}, {"name", name}}; }

}  // namespace testing_support
