// The player's settings that live in the settings file, config.json, rather
// than in the stored preferences: the language, full screen, reduced motion,
// larger text, the window's place and size, and the address the review
// button opens. The same file holds the game server's address and account,
// which game/online reads (OnlineServices); members this module does not own
// are kept exactly as they were when it writes the file.
//
//   {"language": "ko", "fullscreen": false, "reducedMotion": true, "largerText": false,
//    "window": {"x": 120, "y": 40, "width": 502, "height": 893},
//    "reviewUrl": "https://example.org/quorvane/review", "server": "http://127.0.0.1:8787"}
//
// Where: the run names the folder. The windowed game keeps it in
// $XDG_CONFIG_HOME/quorvane (else ~/.config/quorvane); a run with --data-dir,
// and every sim and shot, in its data directory. Earlier builds kept it in the
// data directory: while the folder has no file yet, that one is read, and the
// first change is written to the folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"

namespace quorvane {

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowPlace&) const = default;
};

class PlayerSettings {
public:
    static constexpr const char* FILE_NAME = "config.json";
    // The members read here; game/online reads "server", "titleId" and "gameServicesAccount".
    static const std::vector<std::string>& OwnMembers();

    // Reads `dir`/config.json, or `olderDir`/config.json when the first does not
    // exist (an empty olderDir: no older place); no file at all is all defaults.
    // A member of the wrong kind is reported (file and member named) and counts
    // as its default, and the file keeps it. False with `error` when the file
    // cannot be read or is not a JSON object; the settings are then the defaults.
    static bool Open(const std::filesystem::path& dir, const std::filesystem::path& olderDir, std::string* error);
    // The file the settings were read from ("" when there was none).
    static const std::filesystem::path& ReadFrom();
    // The file changes are written to.
    static const std::filesystem::path& WriteTo();
    // The file as read and changed since: every member, also the ones read elsewhere.
    static const nlohmann::json& Document();

    // "ko" or "en"; "" follows the system's language.
    static std::string Language();
    static void SetLanguage(const std::string& code);
    static bool Fullscreen();
    static void SetFullscreen(bool on);
    // No endless pulses or bobbing, no red screen flash, no slow-motion zoom; the game plays the same.
    static bool ReducedMotion();
    static void SetReducedMotion(bool on);
    // The small labels are drawn larger.
    static bool LargerText();
    static void SetLargerText(bool on);
    // The window's last place and size in the desktop's pixels, if one was kept.
    static std::optional<WindowPlace> Window();
    static void SetWindow(const WindowPlace& place);
    // The address the review button opens ("" when the file names none).
    static std::string ReviewUrl();

    // Called after each change of a setting, with the member's name.
    static engine::Event<const std::string&>& OnChanged();

    // Writes the file when something changed since it was read or written. False
    // with `error` (also reported) when it cannot be written; the old file stays.
    static bool Save(std::string* error = nullptr);
    // Back to the defaults with no file (between runs in one process).
    static void Reset();

private:
    static void Set(const char* member, nlohmann::json value);
};

}  // namespace quorvane
