// Command-line options shared by the entry points of the executable.
#pragma once
#include <filesystem>
#include <string>

#include "game/root/GameApp.h"

struct CommonOptions {
    quorvane::GameAppOptions app;
    bool dataDirGiven = false;
};

// Reads --seed, --data-dir, --lang, --game-setting NAME=VALUE, --assets and --server URL.
// False with a message naming the option at fault.
bool ParseCommonOptions(int argc, char** argv, CommonOptions& out, std::string& error);
// Those options as `--help` lists them, one line each.
const char* CommonOptionsHelp();

// "WxH" in pixels, each from `least` to 8192. False when the text is not that.
bool ParseSize(const std::string& text, int& width, int& height, int least = 16);

// The assets folder: $QUORVANE_ASSETS, else the installed one (share/quorvane/assets
// beside the executable's bin/), else the source tree's (as built, for a developer).
std::string DefaultAssetsFolder();
// The window's icon: the installed hicolor 256 px icon, else the source tree's.
std::string WindowIconFile();
// The folder of the running executable ("" when it cannot be told): from
// /proc/self/exe, else from the name it was started by (SetProgramName, argv[0]).
std::filesystem::path ExecutableDir();
void SetProgramName(const char* argv0);
// share/RELATIVE beside the executable's bin/ when that file exists, else "".
std::filesystem::path InstalledFile(const std::filesystem::path& relative);

// The player's data directory: $XDG_DATA_HOME/quorvane, else ~/.local/share/quorvane.
std::string DefaultDataDir();
// Where the windowed game keeps its settings file: $XDG_CONFIG_HOME/quorvane, else ~/.config/quorvane.
std::string DefaultConfigDir();
// Where the windowed game keeps the logs of its last runs: $XDG_STATE_HOME/quorvane, else ~/.local/state/quorvane.
std::string DefaultStateDir();

// A new empty temporary directory (removed by RemoveTree when the run ends).
std::string MakeTempDir();
void RemoveTree(const std::string& path);
