/*
 * Copies the process's standard error into a log file while it still reaches the terminal. Start
 * shifts the older logs, puts a pipe in place of descriptor 2 and starts a thread; Copy, on that
 * thread, passes what arrives to the terminal and the file. Stop puts the terminal back, wakes and
 * joins the thread, and only then closes the descriptors it uses. QuietStderr separately diverts
 * descriptor 2 into a temporary file for a short stretch and hands back the text.
 */
#include "app/desktop/RunLog.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::mutex g_fileMutex;  // the copier and WriteLogOnly write the same file

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) continue;
            return;  // a log that cannot be written loses lines, never the game
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

}  // namespace

fs::path RunLog::LogFile(const fs::path& folder, int age) {
    if (age == 0) return folder / kFileName;
    return folder / ("quorvane." + std::to_string(age) + ".log");
}

bool RunLog::Start(const fs::path& folder, const std::string& header, std::string* error) {
    // Ends a run still being logged, since assigning to a std::thread that is still joinable would
    // terminate the program.
    Stop();
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("cannot make " + folder.string() + ": " + ec.message());
    // The earlier runs move one place on; the oldest kept one goes.
    for (int age = kKeptRuns - 1; age >= 1; --age) {
        std::error_code moveError;
        // Going from the oldest down keeps each rename from overwriting a log not yet moved: with
        // three kept, 1 becomes 2 before 0 becomes 1. A failed move is ignored and logging starts
        // anyway.
        if (fs::exists(LogFile(folder, age - 1), moveError))
            fs::rename(LogFile(folder, age - 1), LogFile(folder, age), moveError);
    }
    m_path = LogFile(folder, 0);
    m_file = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_file < 0) return fail("cannot write " + m_path.string() + ": " + std::strerror(errno));
    WriteAll(m_file, header.data(), header.size());
    if (!header.empty() && header.back() != '\n') WriteAll(m_file, "\n", 1);

    // The first pipe carries standard error; the second exists only so that Stop can wake the
    // thread from poll.
    int pipeFds[2], wakeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return fail(std::string("cannot copy standard error: ") + std::strerror(errno));
    if (::pipe2(wakeFds, O_CLOEXEC) != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return fail(std::string("cannot copy standard error: ") + std::strerror(errno));
    }
    std::fflush(stderr);
    // Keeps the real standard error under a number of 3 or more, clear of the standard
    // descriptors, for Copy to write to and Stop to restore.
    m_terminal = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    // Standard error is now the pipe (without close-on-exec: programs the game
    // starts, such as the URL opener, still write to it).
    ::dup2(pipeFds[1], STDERR_FILENO);
    ::close(pipeFds[1]);
    // Made non-blocking below, so the inner loop of Copy ends when the pipe is empty instead of
    // hanging in read.
    m_pipeRead = pipeFds[0];
    ::fcntl(m_pipeRead, F_SETFL, ::fcntl(m_pipeRead, F_GETFL) | O_NONBLOCK);
    m_wakeRead = wakeFds[0];
    m_wakeWrite = wakeFds[1];
    // Started last, because Copy uses the descriptors set above without a lock.
    m_copier = std::thread([this] { Copy(); });
    return true;
}

void RunLog::Copy() {
    char buffer[4096];
    pollfd fds[2] = {{m_pipeRead, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        bool ended = false;
        for (;;) {
            const ssize_t n = ::read(m_pipeRead, buffer, sizeof buffer);
            if (n > 0) {
                if (m_terminal >= 0) WriteAll(m_terminal, buffer, static_cast<size_t>(n));
                std::lock_guard<std::mutex> lock(g_fileMutex);
                WriteAll(m_file, buffer, static_cast<size_t>(n));
                continue;
            }
            if (n == 0) ended = true;  // every writer has gone
            break;
        }
        // Woken by Stop: what was written before it has been copied above.
        if (ended || (fds[1].revents & POLLIN)) break;
    }
}

void RunLog::WriteLogOnly(const std::string& text) {
    if (m_file < 0 || text.empty()) return;
    std::lock_guard<std::mutex> lock(g_fileMutex);
    WriteAll(m_file, text.data(), text.size());
    if (text.back() != '\n') WriteAll(m_file, "\n", 1);
}

void RunLog::Stop() {
    if (m_file < 0) return;
    std::fflush(stderr);
    if (m_terminal >= 0) ::dup2(m_terminal, STDERR_FILENO);  // the pipe's last write end of ours goes
    if (m_copier.joinable()) {
        // Closing our write end may not end the pipe, as a program the game started can still hold
        // one; this byte makes the thread finish regardless.
        WriteAll(m_wakeWrite, "x", 1);
        m_copier.join();
    }
    for (int* fd : {&m_terminal, &m_pipeRead, &m_wakeRead, &m_wakeWrite, &m_file})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

// If the temporary file or the duplicate can't be made, standard error stays where it is and the
// captured text is empty.
RunLog::QuietStderr::QuietStderr() {
    std::fflush(stderr);
    m_buffer = std::tmpfile();
    if (!m_buffer) return;
    m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (m_saved < 0) return;
    ::dup2(::fileno(m_buffer), STDERR_FILENO);
}

void RunLog::QuietStderr::End() {
    if (m_saved >= 0) {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    if (m_buffer) {
        // Writes through descriptor 2 moved the offset it shares with this file to the end, so
        // reading must go back to the start.
        std::rewind(m_buffer);
        char chunk[1024];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, m_buffer)) > 0) m_text.append(chunk, n);
        std::fclose(m_buffer);
        m_buffer = nullptr;
    }
}

// Asking for the text also ends the diversion; further calls return the same text.
const std::string& RunLog::QuietStderr::Captured() {
    End();
    return m_text;
}
