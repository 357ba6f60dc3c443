/*
 * Keeps one table of the executable's commands and picks from it the one to run. Lookup, both help
 * pages and the dispatch read that same table, so a new entry shows up in all of them at once.
 * RunCommandLine notes the program's name, chooses an entry, answers help or version itself, and
 * otherwise returns whatever the entry's function returns.
 */
#include "app/Commands.h"

#include <cstring>
#include <string>

#include "QuorvaneVersion.h"
#include "app/Options.h"

// Each receives only the arguments after the command's name, so its argv[0] is already an option
// or value, not the program.
int RunPlay(int argc, char** argv);
int RunSim(int argc, char** argv);
int RunShot(int argc, char** argv);
int RunCheckAssets(int argc, char** argv);
int RunReplay(int argc, char** argv);

namespace {

// Play must stay first: RunCommandLine falls back on entry 0 and PrintOverallHelp prints its
// options. Each options text ends with a newline because the next block follows directly. The bool
// must agree with whether the function calls ParseCommonOptions; check-assets reads only --assets
// itself.
constexpr Command kCommands[] = {
    {"play", "play the game in a window (the command when none is named)", "quorvane [play] [options]",
     "  --fullscreen          start in full screen\n"
     "  --window WxH          the window's size in pixels (default: the last size, else one that fits the screen)\n",
     true, RunPlay},
    {"sim", "the headless game behind the JSON-lines automation protocol (docs/PROTOCOL.md)",
     "quorvane sim [options]  (requests on standard input, one response line each on standard output)", "", true,
     RunSim},
    {"shot", "a picture of the game, drawn without a display", "quorvane shot --out FILE.png [options]",
     "  --out FILE.png        where the picture goes (required)\n"
     "  --seconds S           seconds of play after the script, before the picture (default 2)\n"
     "  --script FILE         requests to run first, one per line as in `sim`\n"
     "  --replay FILE         plays a replay file; the seconds count from the start of its game\n"
     "  --size WxH            the picture's size in pixels (default 540x960)\n",
     true, RunShot},
    {"replay", "plays a replay file (docs/REPLAY.md) in the window, then says how it went",
     "quorvane replay FILE [options]",
     "  --fast                frames back to back, not at 60 a second (and no sound)\n"
     "  --digests OUT         writes the state digest of every frame of the replay to OUT, one a line\n"
     "  --window WxH          the window's size in pixels\n",
     true, RunReplay},
    {"check-assets", "check every cross-reference of the designer data", "quorvane check-assets [--assets DIR]",
     "  --assets DIR          the designer data to check (default: the game's own assets)\n", false, RunCheckAssets},
};

bool IsHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }
bool IsVersion(const char* arg) { return std::strcmp(arg, "--version") == 0; }

}  // namespace

std::span<const Command> Commands() { return kCommands; }

const Command* FindCommand(std::string_view name) {
    for (const Command& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

void PrintCommandHelp(const Command& command, std::FILE* to) {
    // A string_view promises no terminating zero, so the length goes along as the precision, which
    // printf wants as an int.
    std::fprintf(to, "usage: %.*s\n  %.*s\n\noptions:\n", static_cast<int>(command.usage.size()), command.usage.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
    std::fprintf(to, "%.*s", static_cast<int>(command.options.size()), command.options.data());
    if (command.commonOptions) std::fputs(CommonOptionsHelp(), to);
    std::fputs(
        "  --help, -h            this text\n"
        "  --version             the game's version\n",
        to);
}

void PrintOverallHelp(std::FILE* to) {
    std::fputs("usage: quorvane [COMMAND] [options]\n\ncommands:\n", to);
    // Names are padded to 14 columns to line the summaries up; "check-assets" takes 12 of them.
    for (const Command& c : kCommands)
        std::fprintf(to, "  %-14.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                     static_cast<int>(c.summary.size()), c.summary.data());
    std::fputs("\n`quorvane COMMAND --help` lists the options of a command. The options of play:\n\n", to);
    PrintCommandHelp(kCommands[0], to);
}

void PrintVersion(std::FILE* to) { std::fprintf(to, "quorvane %s\n", QV_APP_VERSION); }

int RunCommandLine(int argc, char** argv) {
    // Comes before the command runs, because finding the assets folder may need this name.
    SetProgramName(argc > 0 ? argv[0] : nullptr);
    // The command is the first argument unless that is an option (then: play).
    const Command* command = &kCommands[0];
    // Index of the first argument that belongs to the command; staying 1 also means that no
    // command was named.
    int first = 1;
    if (argc >= 2 && argv[1][0] != '-') {
        command = FindCommand(argv[1]);
        if (!command) {
            std::fprintf(stderr, "quorvane: no command \"%s\"; `quorvane --help` lists them\n", argv[1]);
            return 2;
        }
        first = 2;
    }
    // Scans everything before the command parses anything, so `sim --seed --help` prints help
    // instead of taking "--help" as the seed. The leftmost of help and version wins.
    for (int i = first; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            if (first == 1) PrintOverallHelp(stdout);
            else PrintCommandHelp(*command, stdout);
            return 0;
        }
        if (IsVersion(argv[i])) {
            PrintVersion(stdout);
            return 0;
        }
    }
    // `quorvane sim --seed 5` has argc 4 and first 2, so the command gets the two arguments
    // "--seed" and "5".
    return command->run(argc - first, argv + first);
}
