/*
 * Runs the program under test to completion and gathers what it printed. Input and both output
 * streams go through files in a temporary folder, so the child cannot stall on a full pipe while
 * the parent only waits. The results are read after the child has ended and before the folder goes
 * out of scope.
 */
#include "tests/support/SimProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/EngineFixture.h"

namespace testing_support {

// Slices the ProcessRun to its SimRun part, so stdoutText is dropped.
SimRun RunSim(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> all = {"sim"};
    all.insert(all.end(), args.begin(), args.end());
    return RunQuorvane(all, input);
}

ProcessRun RunQuorvane(const std::vector<std::string>& args, const std::string& input,
                       const std::vector<std::string>& env) {
    TempDir io;
    const std::string in = (io.path() / "in").string(), out = (io.path() / "out").string(),
                      err = (io.path() / "err").string();
    { std::ofstream(in) << input; }
    ProcessRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        freopen(in.c_str(), "r", stdin);
        freopen(out.c_str(), "w", stdout);
        freopen(err.c_str(), "w", stderr);
        for (const std::string& e : env) {
            // Splits at the first '=', so "A=b=c" sets A to "b=c"; an empty entry changes nothing,
            // as unsetenv rejects an empty name.
            const size_t eq = e.find('=');
            if (eq == std::string::npos) unsetenv(e.c_str());
            else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        std::vector<std::string> all = {QV_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers copied from the test
        // process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by signal maps to 128 plus its number: SIGKILL (9) gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream outFile(out);
    std::string line;
    while (std::getline(outFile, line)) {
        run.stdoutText += line + "\n";
        // Parsing without exceptions yields a discarded value for a bad line, kept as a string.
        auto j = nlohmann::json::parse(line, nullptr, false);
        run.responses.push_back(j.is_discarded() ? nlohmann::json(line) : j);
    }
    std::ifstream errFile(err);
    std::stringstream errText;
    errText << errFile.rdbuf();
    run.stderrText = errText.str();
    return run;
}

}  // namespace testing_support
