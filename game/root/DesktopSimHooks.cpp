// The protocol's view of what the desktop adds to the game: the state members
//   "focus"     the UI focus of the keyboard and gamepad: {"name": the focused
//               object's name or null, "path": its names from the root joined
//               with '/', "visible": drawn, "chosen": moved by the player}
//   "settings"  the player's settings file as the game reads it: {"language",
//               "fullscreen", "reducedMotion", "largerText"}
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/UISystem.h"
#include "game/core/PlayerSettings.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

using nlohmann::json;

std::string PathOf(const engine::GameObject* o) {
    std::string path;
    for (; o; o = o->Parent()) path = path.empty() ? o->name() : o->name() + "/" + path;
    return path;
}

void WriteFocus(json& state) {
    const engine::UISystem* ui = engine::UISystem::Current();
    if (!ui) {
        state["focus"] = nullptr;
        return;
    }
    const engine::UIFocus& focus = ui->Focus();
    const engine::GameObject* focused = focus.Focused();
    state["focus"] = {{"name", focused ? json(focused->name()) : json(nullptr)},
                      {"path", focused ? json(PathOf(focused)) : json(nullptr)},
                      {"visible", focus.Visible()},
                      {"chosen", focus.ChosenByPlayer()}};
}

void WriteSettings(json& state) {
    state["settings"] = {{"language", PlayerSettings::Language()},
                         {"fullscreen", PlayerSettings::Fullscreen()},
                         {"reducedMotion", PlayerSettings::ReducedMotion()},
                         {"largerText", PlayerSettings::LargerText()}};
}

const bool registered =
    SimHooks::AddStateWriter("focus", WriteFocus) && SimHooks::AddStateWriter("settings", WriteSettings);

}  // namespace

}  // namespace quorvane
