// The logs of the last runs of `quorvane` (play), for a bug report: the
// current run's is quorvane.log in the state folder ($XDG_STATE_HOME/quorvane,
// else ~/.local/state/quorvane), the one before quorvane.1.log, and so on up to
// kKeptRuns. Each starts with a block that says which build ran with what,
// then holds everything the game writes to standard error (which still reaches
// the terminal as well), and lines for the log alone (WriteLogOnly).
//
//   RunLog log;
//   log.Start(DefaultStateDir(), "quorvane 1.0 ...", &error);   // a failure is only said
#pragma once
#include <filesystem>
#include <string>
#include <thread>

class RunLog {
public:
    static constexpr int kKeptRuns = 5;
    static constexpr const char* kFileName = "quorvane.log";

    RunLog() = default;
    ~RunLog() { Stop(); }
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Makes the folder, moves the earlier logs one place on (the oldest goes),
    // writes `header` and starts copying standard error into the new log.
    // False with `error` when the log cannot be made; standard error is then untouched.
    bool Start(const std::filesystem::path& folder, const std::string& header, std::string* error);
    // Text for the log only, not for the terminal (a line ends each call).
    void WriteLogOnly(const std::string& text);
    // Standard error back as it was; everything written so far is in the log.
    void Stop();
    bool Running() const { return m_file >= 0; }
    const std::filesystem::path& File() const { return m_path; }

    // The log of the current run and its older ones, newest first (those that exist).
    static std::filesystem::path LogFile(const std::filesystem::path& folder, int age);

    // Standard error goes into a buffer for the life of this guard instead of the
    // terminal (what a library prints while it looks for a device); Captured() has it after.
    class QuietStderr {
    public:
        QuietStderr();
        ~QuietStderr() { End(); }
        QuietStderr(const QuietStderr&) = delete;
        QuietStderr& operator=(const QuietStderr&) = delete;
        // Ends the capture (at once) and answers what was written meanwhile.
        const std::string& Captured();

    private:
        void End();
        int m_saved = -1;
        std::FILE* m_buffer = nullptr;
        std::string m_text;
    };

private:
    void Copy();

    std::filesystem::path m_path;
    int m_file = -1;                        // the log, written by the copier and WriteLogOnly
    int m_terminal = -1;                    // standard error as it was
    int m_pipeRead = -1;                    // what is written to standard error arrives here
    int m_wakeRead = -1, m_wakeWrite = -1;  // Stop wakes the copier
    std::thread m_copier;
};
