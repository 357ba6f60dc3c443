// `quorvane sim` as a child process driven over pipes: one request line in,
// one answer line out. The end-to-end suites' sim session and the server
// benchmark's signed-in game both drive the game this way.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

class SimPipe {
public:
    // Starts `binary sim args...`; its standard error goes to errPath ("" for /dev/null).
    SimPipe(const std::string& binary, const std::vector<std::string>& args, const std::string& errPath) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0) return;
        if (pipe(fromChild) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            const int err = open(errPath.empty() ? "/dev/null" : errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0) _exit(127);
            dup2(err, 2);
            close(toChild[1]);
            close(fromChild[0]);
            std::vector<std::string> all = {binary, "sim"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        if (m_pid < 0) {
            close(toChild[1]);
            close(fromChild[0]);
            return;
        }
        m_in = fdopen(toChild[1], "w");
        m_out = fdopen(fromChild[0], "r");
    }
    // Asks the sim to quit (a last line, if any), closes its pipes and waits for it;
    // with terminate, sends it SIGTERM first instead.
    void Close(const std::string& lastLine, bool terminate) {
        if (m_in) {
            if (!lastLine.empty()) fputs(lastLine.c_str(), m_in);
            fclose(m_in);
            m_in = nullptr;
        }
        if (m_out) {
            fclose(m_out);
            m_out = nullptr;
        }
        if (m_pid > 0) {
            if (terminate) kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    ~SimPipe() { Close("", true); }
    SimPipe(const SimPipe&) = delete;
    SimPipe& operator=(const SimPipe&) = delete;

    bool Running() const { return m_in && m_out; }
    // Writes one line (a newline is added) and reads the answer's line without its
    // newline; false when the sim is gone.
    bool Exchange(const std::string& request, std::string& answer) {
        answer.clear();
        if (!Running()) return false;
        if (fputs((request + "\n").c_str(), m_in) < 0 || fflush(m_in) != 0) return false;
        bool any = false;
        for (int c; (c = fgetc(m_out)) != EOF;) {
            any = true;
            if (c == '\n') return true;
            answer += static_cast<char>(c);
        }
        return any;
    }

private:
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
};

}  // namespace testing_support
