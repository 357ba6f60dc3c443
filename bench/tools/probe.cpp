// Whole-program measurements of a JSON-lines process (the headless sim, or
// the bare one-line process beside it):
//   probe startup RUNS -- CMD ARGS...
//     starts CMD RUNS times; each time writes one request line and measures
//     the wall time from the fork to the first answered line; prints
//     {"median_ms":..,"min_ms":..,"maxrss_kb":..} (maxrss of the largest run).
//   probe session FILE -- CMD ARGS...
//     starts CMD once, sends the lines of FILE one at a time, each after the
//     answer to the one before; prints {"lines":[{"ms":..,"answer":".."},...],
//     "total_ms":..,"maxrss_kb":..}, maxrss being the peak resident memory of
//     the process over the whole session (from wait4).
//   probe window RUNS WARM:FRAMES -- CMD ARGS...
//     starts a window program RUNS times with QV_WINDOW_PROBE=WARM:FRAMES;
//     prints {"first_frame_ms":..,"first_frame_min_ms":..,"cpu_ms_per_frame":..,
//     "maxrss_kb":..}: the median time from the fork to its first presented
//     frame, the median CPU time per frame it reports, the largest peak memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int in = -1;   // we write the child's standard input here
    int out = -1;  // and read its standard output here
    std::string buffered;
};

bool Spawn(char** argv, Child& child) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return false;
    child.pid = ::fork();
    if (child.pid < 0) return false;
    if (child.pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[0]);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::close(fromChild[1]);
        ::execvp(argv[0], argv);
        std::fprintf(stderr, "probe: cannot run %s: %s\n", argv[0], std::strerror(errno));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    child.in = toChild[1];
    child.out = fromChild[0];
    return true;
}

bool WriteLine(Child& child, const std::string& line) {
    std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(child.in, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadLine(Child& child, std::string& line) {
    for (;;) {
        const size_t nl = child.buffered.find('\n');
        if (nl != std::string::npos) {
            line = child.buffered.substr(0, nl);
            child.buffered.erase(0, nl + 1);
            return true;
        }
        char buf[4096];
        const ssize_t n = ::read(child.out, buf, sizeof buf);
        if (n <= 0) return false;
        child.buffered.append(buf, static_cast<size_t>(n));
    }
}

// Closes the child's input, drains its output and reaps it; the peak resident memory in KiB.
long Finish(Child& child, int* status) {
    ::close(child.in);
    std::string rest;
    while (ReadLine(child, rest)) {}
    ::close(child.out);
    struct rusage usage {};
    ::wait4(child.pid, status, 0, &usage);
    return usage.ru_maxrss;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

int Startup(int runs, char** argv) {
    std::vector<double> times;
    long maxrss = 0;
    for (int i = 0; i < runs; ++i) {
        Child child;
        const auto start = Clock::now();
        if (!Spawn(argv, child)) return 1;
        std::string answer;
        if (!WriteLine(child, "{\"cmd\":\"state\"}") || !ReadLine(child, answer)) {
            std::fprintf(stderr, "probe: %s gave no answer\n", argv[0]);
            return 1;
        }
        times.push_back(Ms(Clock::now() - start));
        int status = 0;
        maxrss = std::max(maxrss, Finish(child, &status));
    }
    std::sort(times.begin(), times.end());
    std::printf("{\"median_ms\":%.3f,\"min_ms\":%.3f,\"maxrss_kb\":%ld}\n", times[times.size() / 2], times.front(),
                maxrss);
    return 0;
}

int Session(const char* file, char** argv) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "probe: cannot read %s\n", file);
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) lines.push_back(l);
    Child child;
    const auto start = Clock::now();
    if (!Spawn(argv, child)) return 1;
    std::string out = "{\"lines\":[";
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto t0 = Clock::now();
        std::string answer;
        if (!WriteLine(child, lines[i]) || !ReadLine(child, answer)) {
            std::fprintf(stderr, "probe: no answer to line %zu: %s\n", i + 1, lines[i].c_str());
            return 1;
        }
        char ms[64];
        std::snprintf(ms, sizeof ms, "%.3f", Ms(Clock::now() - t0));
        out += std::string(i ? "," : "") + "{\"ms\":" + ms + ",\"answer\":\"" + Escaped(answer.substr(0, 300)) + "\"}";
    }
    int status = 0;
    const long maxrss = Finish(child, &status);
    std::printf("%s],\"total_ms\":%.3f,\"maxrss_kb\":%ld,\"exit\":%d}\n", out.c_str(), Ms(Clock::now() - start), maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

// A window program run with QV_WINDOW_PROBE=WARM:FRAMES (app/desktop/WindowProbe.h):
// RUNS times, the wall time from the fork to its first presented frame and
// the CPU time per frame it reports; the peak resident memory of the largest run.
int Window(int runs, const char* warmAndFrames, char** argv) {
    std::vector<double> first, cpu;
    long maxrss = 0;
    for (int i = 0; i < runs; ++i) {
        ::setenv("QV_WINDOW_PROBE", warmAndFrames, 1);
        Child child;
        const auto start = Clock::now();
        if (!Spawn(argv, child)) return 1;
        ::close(child.in);
        child.in = ::open("/dev/null", O_WRONLY);
        bool sawFirst = false, sawFrames = false;
        std::string line;
        while ((!sawFirst || !sawFrames) && ReadLine(child, line)) {
            if (!sawFirst && line.find("\"firstFrame\"") != std::string::npos) {
                first.push_back(Ms(Clock::now() - start));
                sawFirst = true;
            } else if (line.find("\"cpuMsPerFrame\":") != std::string::npos) {
                cpu.push_back(std::atof(line.c_str() + line.find("\"cpuMsPerFrame\":") + 16));
                sawFrames = true;
            }
        }
        int status = 0;
        maxrss = std::max(maxrss, Finish(child, &status));
        if (!sawFirst || !sawFrames) {
            std::fprintf(stderr, "probe: %s showed no %s\n", argv[0], sawFirst ? "frame figures" : "first frame");
            return 1;
        }
    }
    std::sort(first.begin(), first.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("{\"first_frame_ms\":%.3f,\"first_frame_min_ms\":%.3f,\"cpu_ms_per_frame\":%.4f,\"maxrss_kb\":%ld}\n",
                first[first.size() / 2], first.front(), cpu[cpu.size() / 2], maxrss);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: probe startup RUNS -- CMD ARGS... | probe session FILE -- CMD ARGS...\n"
                 "       probe window RUNS WARM:FRAMES -- CMD ARGS...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    if (argc >= 6 && std::strcmp(argv[1], "window") == 0 && std::strcmp(argv[4], "--") == 0) {
        const int runs = std::atoi(argv[2]);
        return runs > 0 ? Window(runs, argv[3], argv + 5) : Usage();
    }
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) return Usage();
    if (std::strcmp(argv[1], "startup") == 0) {
        const int runs = std::atoi(argv[2]);
        return runs > 0 ? Startup(runs, argv + 4) : Usage();
    }
    if (std::strcmp(argv[1], "session") == 0) return Session(argv[2], argv + 4);
    return Usage();
}
