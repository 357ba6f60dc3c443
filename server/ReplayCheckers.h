// The server's replay checkers: processes of their own, each running one
// headless game. The game keeps its state in the process (its scene, its
// random source, its systems), so one process plays one replay at a time;
// several processes check several results at once, and a check that brings
// its game down takes only its checker with it.
//
// A checker is the server's own executable started as
// `quorvane-server --replay-checker --assets DIR`: it reads checks on its
// standard input and writes verdicts on its standard output, each a message
// of a 4-byte big-endian length and that many bytes of JSON. Its first
// message says whether its game started.
//
//   ReplayCheckers checkers({"/proc/self/exe", assets, 2, 8, std::chrono::seconds(60)});
//   ReplayVerdict v = checkers.Check(replayBase64, claim);  // throws ReplayCheckers::Unavailable
#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/ReplayCheck.h"

namespace qvserver {

class ReplayCheckers {
public:
    struct Options {
        std::string program;  // the executable a checker runs (the server's own)
        std::string assets;   // the game's asset folder
        int count = 2;        // checkers
        // Checks running or waiting for a checker at once; past it a result
        // is not waited for (Unavailable), so checks hold only so many of the
        // server's workers.
        int most = 8;
        std::chrono::milliseconds deadline{60000};  // one check's longest wait for its verdict
    };
    // The server cannot check the result now (every checker busy and too many
    // waiting, a check past its deadline, a checker that does not start); the
    // result may be sent again later.
    struct Unavailable : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Starts the first checker and waits until its game has started; the
    // others start when checks need them.
    explicit ReplayCheckers(Options options);
    ~ReplayCheckers();
    ReplayCheckers(const ReplayCheckers&) = delete;
    ReplayCheckers& operator=(const ReplayCheckers&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& StartError() const { return m_startError; }
    int Count() const { return static_cast<int>(m_slots.size()); }

    // Checks the replay against the claim on a free checker (ReplayChecker::Check).
    ReplayVerdict Check(const std::string& replayBase64, const ReplayClaim& claim);

private:
    struct Slot {
        pid_t pid = -1;
        int in = -1;   // the checker's standard input
        int out = -1;  // its standard output
        bool busy = false;
    };
    // Starts the slot's checker; false with `why` when it cannot.
    bool Spawn(Slot& s, std::string* why);
    // Waits for the started checker's first message; false with `why` when its game did not start.
    bool AwaitReady(Slot& s, std::string* why);
    // Ends the slot's checker (killed when it does not end on its own at once).
    void End(Slot& s, bool kill);

    Options m_options;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_free;
    int m_inCheck = 0;  // checks running or waiting
    bool m_ready = false;
    std::string m_startError;
};

// The checker's side: plays the checks it reads on standard input with one
// headless game on `assets` and writes their verdicts on standard output,
// until its input ends. Answers the process's exit status.
int RunReplayCheckerProcess(const std::string& assets);

// The messages between the server and its checkers.
namespace checker_wire {
nlohmann::json ClaimToJson(const ReplayClaim& c);
ReplayClaim ClaimFromJson(const nlohmann::json& j);
nlohmann::json VerdictToJson(const ReplayVerdict& v);
ReplayVerdict VerdictFromJson(const nlohmann::json& j);
// Writes one message whole; false when the other side is gone.
bool Write(int fd, const std::string& bytes);
// Reads one message; none when the other side is gone, the message is
// malformed or (with a deadline) it did not come in time (`timedOut` set).
std::optional<std::string> Read(int fd, std::optional<std::chrono::steady_clock::time_point> deadline,
                                bool* timedOut = nullptr);
}  // namespace checker_wire

}  // namespace qvserver
