#include "game/root/SimHooks.h"

#include <map>

#include "engine/time/Time.h"

namespace quorvane {

namespace {
std::map<std::string, SimHooks::StateWriter>& Writers() {
    static std::map<std::string, SimHooks::StateWriter> writers;
    return writers;
}
std::map<std::string, SimHooks::Command>& Commands() {
    static std::map<std::string, SimHooks::Command> commands;
    return commands;
}
}  // namespace

bool SimHooks::AddStateWriter(std::string name, StateWriter writer) {
    Writers()[std::move(name)] = std::move(writer);
    return true;
}

bool SimHooks::AddCommand(std::string cmd, Command command) {
    Commands()[std::move(cmd)] = std::move(command);
    return true;
}

void SimHooks::WriteState(nlohmann::json& state) {
    for (auto& [name, writer] : Writers()) writer(state);
}

// Headless frames are exactly 1/60 s, so real time is the frame count over 60
// (summing float frame times, or reading the game clock, drifts in the last digits).
nlohmann::json SimHooks::Progress() {
    const uint64_t frames = engine::Time::frameCount();
    return {{"ok", true}, {"frame", frames}, {"time", static_cast<double>(frames) / 60.0}};
}

const SimHooks::Command* SimHooks::FindCommand(const std::string& cmd) {
    auto it = Commands().find(cmd);
    return it == Commands().end() ? nullptr : &it->second;
}

}  // namespace quorvane
