/*
 * Runs replay checks in child processes, each joined to the server by two pipes that carry JSON
 * messages behind a four-byte length. A check claims a free slot under the mutex, starts a process
 * in it if there is none, writes the request, waits for the answer up to a deadline and gives the
 * slot back. The mutex guards the busy flags and the count of checks; the process id and
 * descriptors of a busy slot belong to the check that claimed it. A failed exchange ends the
 * process and leaves the slot empty, to be started again when next needed.
 */
#include "server/ReplayCheckers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "server/Log.h"

// Passed to posix_spawn, so a checker inherits the server's environment.
extern char** environ;

namespace qvserver {

namespace checker_wire {

using Json = nlohmann::json;

namespace {
// 64 << 20 is 67108864 bytes. Write and Read both hold to it, so an accepted length fits the
// four-byte prefix and a garbled prefix cannot make Read collect gigabytes.
constexpr size_t kMostBytes = 64u << 20;  // far above any replay a request may carry
}

// ClaimFromJson takes its keys with at(), which throws on a missing one, so a key renamed or
// dropped here must change there too.
Json ClaimToJson(const ReplayClaim& c) {
    return {{"gameId", c.gameId},     {"mode", c.mode},   {"challengeId", c.challengeId},
            {"startSet", c.startSet}, {"seed", c.seed},   {"windowSeconds", c.windowSeconds},
            {"level", c.level},       {"exp", c.exp},     {"ownedItems", c.ownedItems},
            {"function", c.function}, {"coin", c.coin},   {"bossIds", c.bossIds},
            {"score", c.score},       {"stage", c.stage}, {"clearedStageLv", c.clearedStageLv}};
}

// Throws nlohmann::json::exception on a missing key or a value that cannot convert, so a
// half-filled claim is never returned; extra keys are ignored.
ReplayClaim ClaimFromJson(const Json& j) {
    ReplayClaim c;
    c.gameId = j.at("gameId").get<std::string>();
    c.mode = j.at("mode").get<int>();
    c.challengeId = j.at("challengeId").get<std::string>();
    c.startSet = j.at("startSet").get<int64_t>();
    c.seed = j.at("seed").get<int64_t>();
    c.windowSeconds = j.at("windowSeconds").get<double>();
    c.level = j.at("level").get<int64_t>();
    c.exp = j.at("exp").get<int64_t>();
    c.ownedItems = j.at("ownedItems").get<std::set<std::string>>();
    c.function = j.at("function").get<std::string>();
    c.coin = j.at("coin").get<int64_t>();
    c.bossIds = j.at("bossIds").get<std::vector<std::string>>();
    c.score = j.at("score").get<int64_t>();
    c.stage = j.at("stage").get<int64_t>();
    c.clearedStageLv = j.at("clearedStageLv").get<int64_t>();
    return c;
}

Json VerdictToJson(const ReplayVerdict& v) {
    return {{"confirmed", v.confirmed},
            {"difference", v.difference},
            {"coin", v.coin},
            {"score", v.score},
            {"stage", v.stage},
            {"level", v.level},
            {"exp", v.exp},
            {"bossIds", v.bossIds},
            {"playedWith", v.playedWith},
            {"frames", v.frames},
            {"cpuSeconds", v.cpuSeconds},
            {"bytes", v.bytes}};
}

// The discarded value of a failed parse is not an object, so the first at() throws; Check relies
// on that to tell nonsense from a verdict.
ReplayVerdict VerdictFromJson(const Json& j) {
    ReplayVerdict v;
    v.confirmed = j.at("confirmed").get<bool>();
    v.difference = j.at("difference").get<std::string>();
    v.coin = j.at("coin").get<int64_t>();
    v.score = j.at("score").get<int64_t>();
    v.stage = j.at("stage").get<int64_t>();
    v.level = j.at("level").get<int64_t>();
    v.exp = j.at("exp").get<int64_t>();
    v.bossIds = j.at("bossIds").get<std::vector<std::string>>();
    v.playedWith = j.at("playedWith").get<std::string>();
    v.frames = j.at("frames").get<uint32_t>();
    v.cpuSeconds = j.at("cpuSeconds").get<double>();
    v.bytes = j.at("bytes").get<size_t>();
    return v;
}

// An oversized message is refused before a byte is sent. A later failure may leave part of a
// message in the pipe, so the stream cannot be used again.
bool Write(int fd, const std::string& bytes) {
    if (bytes.size() > kMostBytes) return false;
    const auto n = static_cast<uint32_t>(bytes.size());
    // Highest byte first: 300 bytes is 0x0000012C, sent as 0, 0, 1, 44.
    std::string message = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
    message += bytes;
    size_t done = 0;
    while (done < message.size()) {
        // A pipe may take just part of a long message, so the loop goes on from `done`. With
        // SIGPIPE ignored, a closed reader shows up here as an error instead of ending the
        // process.
        const ssize_t w = ::write(fd, message.data() + done, message.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// One loop serves both parts: it collects 4 bytes, turns them into a length, clears the buffer and
// collects that many more. It asks for no more than is still wanted, so the next message stays in
// the pipe.
std::optional<std::string> Read(int fd, std::optional<std::chrono::steady_clock::time_point> deadline, bool* timedOut) {
    if (timedOut) *timedOut = false;
    std::string got;
    size_t want = 4;
    bool haveLength = false;
    char buf[65536];
    for (;;) {
        while (got.size() < want) {
            if (deadline) {
                // The cast drops fractions, so less than one millisecond left already counts as
                // timed out.
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) {
                    if (timedOut) *timedOut = true;
                    return std::nullopt;
                }
                pollfd p{fd, POLLIN, 0};
                // Waits at most a second at a time, which keeps the cast to int in range; a quiet
                // or interrupted wait goes round again and recomputes the time left.
                const int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
                if (r < 0 && errno != EINTR) return std::nullopt;
                if (r <= 0) continue;
            }
            const ssize_t n = ::read(fd, buf, std::min(sizeof buf, want - got.size()));
            if (n < 0 && errno == EINTR) continue;
            // Zero bytes means the other end has closed; a message cut off in the middle is
            // dropped.
            if (n <= 0) return std::nullopt;
            got.append(buf, static_cast<size_t>(n));
        }
        if (haveLength) return got;
        const auto* b = reinterpret_cast<const unsigned char*>(got.data());
        // The bytes must be unsigned, since a plain char of 0x80 or more can be negative and spoil
        // the sum. 0, 0, 1, 44 gives 256 + 44 = 300.
        want = (size_t(b[0]) << 24) | (size_t(b[1]) << 16) | (size_t(b[2]) << 8) | size_t(b[3]);
        if (want > kMostBytes) return std::nullopt;
        got.clear();
        haveLength = true;
        if (want == 0) return got;
    }
}

}  // namespace checker_wire

namespace {
// How long a checker's game may take to start.
constexpr auto kStartDeadline = std::chrono::seconds(60);
}  // namespace

// A failed start is kept in m_startError, not thrown, and m_ready then stays false for the
// object's life, since nothing else sets it.
ReplayCheckers::ReplayCheckers(Options options) : m_options(std::move(options)) {
    // A count of zero or less still gives one slot, so m_slots[0] exists. The vector is not
    // resized later, which keeps the slot pointers in Check valid.
    m_slots.resize(static_cast<size_t>(std::max(1, m_options.count)));
    // The first checker starts now, so a game that cannot start is known at
    // once; the others when the checks they take come.
    std::string why;
    if (!Spawn(m_slots[0], &why) || !AwaitReady(m_slots[0], &why)) {
        m_startError = why;
        return;
    }
    m_ready = true;
}

// The slots are ended one after another, each with up to about three seconds to exit. No Check may
// still be running then.
ReplayCheckers::~ReplayCheckers() {
    // Their input ends: each checker ends its game and exits.
    for (Slot& s : m_slots) End(s, false);
}

// Fills the slot only on success and closes both pipes on failure. It does not wait for the game:
// AwaitReady must follow before the first request.
bool ReplayCheckers::Spawn(Slot& s, std::string* why) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps the pipe ends out of other programs started meanwhile; a stray copy of
    // the write end would hold this checker's input open after End closes it.
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        *why = std::string("cannot make a pipe for a replay checker: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        *why = std::string("cannot make a pipe for a replay checker: ") + std::strerror(errno);
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The copies on 0 and 1 do not inherit close-on-exec, so they survive the start. They must be
    // made before the close from 3 upwards, which takes the originals away.
    posix_spawn_file_actions_adddup2(&files, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&files, fromChild[1], 1);
    // Nothing else of the server (its listening socket, its connections, its database) reaches the checker.
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The server's threads block its stop signals and it ignores SIGPIPE; the
    // checker starts with neither, in a process group of its own, so a Ctrl-C
    // at the server's terminal reaches the server, which ends its checkers
    // once the requests in flight are answered.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    // Without its flag, posix_spawn ignores the attribute set above.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<std::string> args = {"quorvane-server", "--replay-checker", "--assets", m_options.assets};
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must stay unchanged until posix_spawn
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, m_options.program.c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // posix_spawn returns its error number and does not report through errno. The child's pipe
    // ends are closed by now in either case; a kept fromChild[1] would hide the checker's end from
    // Read.
    if (rc != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        *why = "cannot start a replay checker (" + m_options.program + "): " + std::strerror(rc);
        return false;
    }
    s.pid = pid;
    s.in = toChild[1];
    s.out = fromChild[0];
    return true;
}

// Must take the first message before any request is sent, or it would be read as a verdict. When
// it returns false the slot has been ended and can be started again.
bool ReplayCheckers::AwaitReady(Slot& s, std::string* why) {
    bool timedOut = false;
    const auto first = checker_wire::Read(s.out, std::chrono::steady_clock::now() + kStartDeadline, &timedOut);
    nlohmann::json j = first ? nlohmann::json::parse(*first, nullptr, false) : nlohmann::json();
    if (!j.is_object() || !j.value("ready", false)) {
        *why = !first ? (timedOut ? "a replay checker's game did not start in time"
                                  : "a replay checker ended as it started")
                      : "a replay checker's game does not start: " + j.value("error", std::string("(no reason given)"));
        End(s, true);
        return false;
    }
    return true;
}

// Closing the input is what tells a checker to exit, so it comes before the wait. On an empty slot
// this does nothing.
void ReplayCheckers::End(Slot& s, bool kill) {
    if (s.in >= 0) ::close(s.in);
    if (s.out >= 0) ::close(s.out);
    s.in = s.out = -1;
    if (s.pid <= 0) return;
    if (kill) ::kill(s.pid, SIGKILL);
    // Its input has ended; a checker that is not gone after a few seconds is killed.
    for (int i = 0; i < 300; ++i) {
        // 0 means still running; the process id means collected, and an error is taken as gone
        // too. 300 rounds of 10 ms make about 3 s.
        if (::waitpid(s.pid, nullptr, WNOHANG) != 0) {
            s.pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(s.pid, SIGKILL);
    ::waitpid(s.pid, nullptr, 0);
    // Marks the slot as not started and keeps a later kill from hitting a reused process id.
    s.pid = -1;
}

// Unavailable means that nothing was decided. A pool that never started and a replay that stops
// two checkers give a verdict with the reason in `difference` instead.
ReplayVerdict ReplayCheckers::Check(const std::string& replayBase64, const ReplayClaim& claim) {
    if (!m_ready) {
        ReplayVerdict v;
        v.difference = "the server cannot play replays now: " + m_startError;
        return v;
    }
    Slot* slot = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // With 2 slots and `most` 8, two checks run, six wait and a ninth throws. A `most` below
        // the slot count is raised to it, so no slot is left idle by the limit.
        if (m_inCheck >= std::max(m_options.most, static_cast<int>(m_slots.size())))
            throw Unavailable("every replay checker is busy");
        ++m_inCheck;
        m_free.wait(lock, [&] {
            for (Slot& s : m_slots)
                if (!s.busy) return true;
            return false;
        });
        // A running checker first; one not started yet (or ended) starts below.
        for (Slot& s : m_slots)
            if (!s.busy && (!slot || (slot->pid <= 0 && s.pid > 0))) slot = &s;
        // `slot` is not null here: the wait ended with a free slot and the lock has been held
        // since.
        slot->busy = true;
    }
    // Gives back the slot and the count on every way out, exceptions included. One freed slot
    // serves one waiter, so one is woken.
    struct Release {
        ReplayCheckers& pool;
        Slot& slot;
        ~Release() {
            {
                std::lock_guard<std::mutex> lock(pool.m_mutex);
                slot.busy = false;
                --pool.m_inCheck;
            }
            pool.m_free.notify_one();
        }
    } release{*this, *slot};

    const std::string request =
        nlohmann::json{{"replay", replayBase64}, {"claim", checker_wire::ClaimToJson(claim)}}.dump();
    // A checker that ended (its game brought down, or killed from outside) is
    // started again, and the check tried once more on the new one.
    for (int attempt = 1;; ++attempt) {
        std::string why;
        // Throwing here leaves the slot empty but usable: the next check to claim it tries to
        // start it again.
        if (slot->pid <= 0 && (!Spawn(*slot, &why) || !AwaitReady(*slot, &why))) throw Unavailable(why);
        bool timedOut = false;
        std::optional<std::string> answer;
        if (checker_wire::Write(slot->in, request))
            answer = checker_wire::Read(slot->out, std::chrono::steady_clock::now() + m_options.deadline, &timedOut);
        if (answer) {
            const nlohmann::json j = nlohmann::json::parse(*answer, nullptr, false);
            try {
                return checker_wire::VerdictFromJson(j);
            } catch (const nlohmann::json::exception&) {
                // A checker that answers nonsense is ended like one that stopped.
            }
        }
        // Killed without grace: a late answer to this request would otherwise be read as the
        // verdict of the next one.
        End(*slot, true);
        // A timeout is not tried again, as that would hold the caller for another whole deadline.
        if (timedOut) {
            LogError("a replay check took longer than " + std::to_string(m_options.deadline.count() / 1000) +
                     " s; its checker was ended");
            throw Unavailable("the replay's check took too long");
        }
        LogError("a replay checker ended during a check; a new one is started");
        if (attempt == 2) {
            ReplayVerdict v;
            v.difference = "replay: the server's game stopped while playing it";
            return v;
        }
    }
}

}  // namespace qvserver
