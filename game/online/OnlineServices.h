// Wires the game to quorvane-server for one run: the backend client of
// NetworkManager and the desktop game services of GPGSManager, both on the
// server address of the run. The address is the command line's --server, else
// the "server" member of the settings file config.json (in the folder the run
// keeps it, game/core/PlayerSettings.h), else none: then nothing is wired and
// the game plays offline on the local profile.
//
//   config.json: {"server": "https://games.example:8787", "titleId": "QUORVANE",
//                 "gameServicesAccount": "NAME:SECRET"}
//
// Every member is optional. "gameServicesAccount" brings an existing
// game-services account to a new data directory (it is copied into the
// stored preferences at the first sign-in there).
#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace quorvane {

struct OnlineSettings {
    std::string server;  // "" when offline
    std::string titleId = "QUORVANE";
    std::string gameServicesAccount;  // "" when none is brought along
};

class OnlineServices {
public:
    static constexpr const char* CONFIG_FILE = "config.json";

    // Reads dataDir/config.json (a missing file is no settings; the members
    // PlayerSettings reads are left to it); `serverOption`
    // (the command line's, "" when not given) wins over its "server". False with
    // `error` naming the file and the member at fault.
    static bool ReadSettings(const std::filesystem::path& dataDir, const std::string& serverOption, OnlineSettings& out,
                             std::string* error);
    // Wires the providers for these settings; with no `server` it leaves them as
    // they are. `showLeaderboards` shows the leaderboards of the game services
    // (the game's own rankings panel; none: the request does nothing).
    static void Start(const OnlineSettings& settings, std::function<void()> showLeaderboards = {});
    // Unwires what Start wired; requests still on the wire are dropped.
    static void Stop();
    // The server address in use ("" offline).
    static const std::string& ServerUrl();

    // Told the server and the session of the run: (url, "") when Start wires a
    // server, (url, ticket) after each accepted sign-in, ("", "") when Stop unwires
    // it. For other clients of the same server (the ad network's placements).
    using SessionListener = std::function<void(const std::string& serverUrl, const std::string& sessionTicket)>;
    static void SetSessionListener(SessionListener listener);
};

}  // namespace quorvane
