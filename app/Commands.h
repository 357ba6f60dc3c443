// The commands of the executable, `quorvane [COMMAND] [options]`: each is a
// name, a one-line summary, its usage line, the text of its own options and
// its entry point. main() picks the command by the first argument (none, or
// an option first: play), answers `--help` (the command's options, exit 0)
// and `--version` (the build's version, exit 0) for every command, and runs
// it with the arguments after its name.
//
// A new command is one more entry in the table of app/Commands.cpp; a new
// option of a command is one more line of its `options` text (and its parser).
#pragma once
#include <cstdio>
#include <span>
#include <string_view>

struct Command {
    std::string_view name;     // "sim"; "play" is also the command without a name
    std::string_view summary;  // one line for `quorvane --help`
    std::string_view usage;    // "quorvane sim [options]"
    std::string_view options;  // its own options, one "  --name VALUE  meaning" line each
    bool commonOptions;        // also reads the options every game run reads (ParseCommonOptions)
    int (*run)(int argc, char** argv);
};

std::span<const Command> Commands();
// The command of that name, or nullptr.
const Command* FindCommand(std::string_view name);

// `quorvane CMD --help`: the usage line, the summary and every option.
void PrintCommandHelp(const Command& command, std::FILE* to);
// `quorvane --help`: every command with its summary, then the options of play.
void PrintOverallHelp(std::FILE* to);
// `quorvane --version`: "quorvane VERSION".
void PrintVersion(std::FILE* to);

// Runs the executable's command line (main's argc and argv).
int RunCommandLine(int argc, char** argv);
