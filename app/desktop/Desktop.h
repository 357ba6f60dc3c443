// The desktop game: the window, its frame loop and teardown.
#pragma once
#include <string>

#include "app/Options.h"

// Plays in a window until it is closed (or SIGTERM / SIGINT), then runs the
// application's teardown (which saves). Returns the exit code; -1 with `why`
// when no window can be opened (no display), before anything has run.
int RunDesktop(const CommonOptions& options, std::string* why);
