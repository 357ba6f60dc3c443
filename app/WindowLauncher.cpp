// The headless executable `quorvane` (sim, check-assets) links no window,
// sound or picture library, so that a sim starts about as fast as a plain
// process. The commands that open a window or draw a picture run in the window
// build, quorvane-window, built and installed beside it: they hand their
// command line on to it unchanged (same process, same arguments).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The window build beside this executable.
std::string WindowBinary() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "quorvane-window";  // looked up on PATH
    std::string path(self, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "quorvane-window";
}

// Runs the window build with the command and its arguments; returns only when it cannot start.
int HandOn(const char* command, int argc, char** argv) {
    const std::string binary = WindowBinary();
    std::vector<char*> args;
    args.push_back(const_cast<char*>(binary.c_str()));
    args.push_back(const_cast<char*>(command));
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    if (binary.find('/') == std::string::npos) ::execvp(binary.c_str(), args.data());
    else ::execv(binary.c_str(), args.data());
    std::fprintf(stderr, "quorvane: cannot start the window build %s: %s\n", binary.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int RunPlay(int argc, char** argv) { return HandOn("play", argc, argv); }
int RunShot(int argc, char** argv) { return HandOn("shot", argc, argv); }
int RunReplay(int argc, char** argv) { return HandOn("replay", argc, argv); }
