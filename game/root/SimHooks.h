// How the subsystems of the game take part in the automation protocol of the
// headless build: each adds the members it reports to `state` and the
// requests it serves, from a static registration in its own source file:
//
//   static const bool registered = SimHooks::AddStateWriter("profile", [](nlohmann::json& s) {...});
//   static const bool registeredCmd = SimHooks::AddCommand("set_profile", [](const nlohmann::json& req) {...});
//
// A command answers its response object; {"ok": false, "error": "..."} for a bad request.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane {

class SimHooks {
public:
    using StateWriter = std::function<void(nlohmann::json& state)>;
    using Command = std::function<nlohmann::json(const nlohmann::json& request)>;

    static bool AddStateWriter(std::string name, StateWriter writer);
    static bool AddCommand(std::string cmd, Command command);

    // Runs every state writer, in the order of their names.
    static void WriteState(nlohmann::json& state);
    // The command of that name, or nullptr.
    static const Command* FindCommand(const std::string& cmd);

    static nlohmann::json Error(const std::string& message) { return {{"ok", false}, {"error", message}}; }
    // {"ok": true, "frame": F, "time": T}: the frames run so far and the real
    // seconds they make (F / 60 in the headless build), the one source of both
    // for every request that runs frames.
    static nlohmann::json Progress();
};

}  // namespace quorvane
