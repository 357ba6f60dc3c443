// The audio's part of the automation protocol: the state member
//   "audio": {"BGMVolume": dB, "SFXVolume": dB, "recent": [sound keys]}
// with the mixer's two volume parameters and the keys of the last 32 sound
// effects started, oldest first (a delayed one when it actually starts).
// null when the scene has no audio manager.
#include <nlohmann/json.hpp>

#include "game/fx/AudioManager.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

const bool registered = SimHooks::AddStateWriter("audio", [](nlohmann::json& state) {
    AudioManager* audio = AudioManager::Instance();
    if (!audio) {
        state["audio"] = nullptr;
        return;
    }
    nlohmann::json recent = nlohmann::json::array();
    for (const auto& played : audio->Played()) recent.push_back(played.key);
    state["audio"] = {{"BGMVolume", audio->GetMixerParameter("BGMVolume")},
                      {"SFXVolume", audio->GetMixerParameter("SFXVolume")},
                      {"recent", std::move(recent)}};
});

}  // namespace

}  // namespace quorvane
