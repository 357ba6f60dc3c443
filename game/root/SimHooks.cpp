#include "game/root/SimHooks.h"

#include <map>

#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessPlatform.h"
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
// Real time as the headless backend counts it: exactly the frame count over 60
// while every frame is 1/60 s (summing float frame times would drift in the
// last digits), plus the time of frames a step gave another length.
nlohmann::json SimHooks::Progress() {
    const uint64_t frames = engine::Time::frameCount();
    engine::Engine* engine = engine::Engine::Current();
    auto* platform = engine ? dynamic_cast<engine::HeadlessPlatform*>(&engine->platform()) : nullptr;
    const double time = platform ? platform->ElapsedSeconds() : static_cast<double>(frames) / 60.0;
    return {{"ok", true}, {"frame", frames}, {"time", time}};
}

const SimHooks::Command* SimHooks::FindCommand(const std::string& cmd) {
    auto it = Commands().find(cmd);
    return it == Commands().end() ? nullptr : &it->second;
}

}  // namespace quorvane
