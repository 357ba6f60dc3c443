// Entry point: `quorvane` plays the game, `quorvane sim` runs the headless game
// behind the automation protocol, `quorvane shot` draws a picture of the game
// without a display, `quorvane check-assets` checks designer data. The table
// of commands and their options is app/Commands.cpp.
#include <csignal>

#include "app/Commands.h"

int main(int argc, char** argv) {
    // A file size limit must make a write fail with an error (EFBIG), reported
    // like a full disk, rather than kill the game mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    return RunCommandLine(argc, argv);
}
