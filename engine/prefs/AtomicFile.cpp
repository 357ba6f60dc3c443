/*
 * Fills a uniquely named temporary file in the target's folder and renames it over the target as
 * the last step, so a failure at any step leaves the target untouched.
 */
#include "engine/prefs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, mode_t mode, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = "cannot write " + file.string() + ": " + what;
        return false;
    };
    // mkstemp replaces the X's in place, so pattern then holds the real name for unlink and
    // rename.
    std::string pattern = file.string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return fail(std::string("cannot create a temporary file beside it: ") + std::strerror(errno));
    auto failAndRemove = [&](int err) {
        ::unlink(pattern.c_str());
        return fail(std::strerror(err));
    };
    // A write may take fewer bytes than asked: if 6 of 10 go, the next starts at offset 6.
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept first, since close may change errno.
            const int err = errno;
            ::close(fd);
            return failAndRemove(err);
        }
        written += static_cast<size_t>(n);
    }
    // mkstemp creates the file owner-only, and fchmod ignores the umask.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failAndRemove(err);
    }
    if (::close(fd) != 0) return failAndRemove(errno);
    if (::rename(pattern.c_str(), file.c_str()) != 0) return failAndRemove(errno);
    return true;
}

}  // namespace engine
