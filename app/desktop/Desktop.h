// The desktop game: the window, its frame loop and teardown.
#pragma once
#include <string>

#include "app/Options.h"

class RunLog;

// What the command line asks of the window (--fullscreen, --window WxH);
// a width of 0 leaves the size to the remembered one, else one that fits the screen.
struct WindowRequest {
    bool fullscreen = false;
    int width = 0, height = 0;
};
// The least width or height --window takes.
constexpr int kSmallestWindow = 180;

// Plays in a window until it is closed (or SIGTERM / SIGINT), then runs the
// application's teardown (which saves) and keeps the window's place, size and
// full screen in the settings file. Lines for the run's log alone go to `log`.
// Returns the exit code; -1 with `why` when no window can be opened (no
// display), before anything has run.
int RunDesktop(const CommonOptions& options, const WindowRequest& window, RunLog& log, std::string* why);
