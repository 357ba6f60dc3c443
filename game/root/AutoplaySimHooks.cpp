// The built-in player's part of the automation protocol:
//   autoplay: {"cmd":"autoplay","on":true,"maxStage":N} switches the built-in
//             player on (maxStage optional: past that stage level it fires into
//             an army so that the game ends; 0 or absent: it never loses on
//             purpose) or off ({"cmd":"autoplay","on":false}). "nextSet":true
//             (optional) makes it accept the offer of the next challenge set.
//             Runs no frame.
//   state:    "autoplay" = {"on","maxStage","nextSet","shots","finished","stages":[{stage,cleared,shots,seconds}]}
//             or null when it was never switched on.
#include "engine/backends/headless/HeadlessPlatform.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

nlohmann::json Autoplay(const nlohmann::json& req) {
    engine::Engine* engine = engine::Engine::Current();
    auto* platform = engine ? dynamic_cast<engine::HeadlessPlatform*>(&engine->platform()) : nullptr;
    if (!platform) return SimHooks::Error("autoplay needs the headless game");
    if (!req.contains("on") || !req["on"].is_boolean()) return SimHooks::Error("\"on\" must be true or false");
    int maxStage = 0;
    if (req.contains("maxStage")) {
        const auto& m = req["maxStage"];
        if (!m.is_number_integer() || m.get<long long>() < 0 || m.get<long long>() > 1000000)
            return SimHooks::Error("\"maxStage\" must be a whole number from 0 to 1000000");
        maxStage = static_cast<int>(m.get<long long>());
    }
    bool nextSet = false;
    if (req.contains("nextSet")) {
        if (!req["nextSet"].is_boolean()) return SimHooks::Error("\"nextSet\" must be true or false");
        nextSet = req["nextSet"].get<bool>();
    }
    AutoPlayer* player = engine->GetSystem<AutoPlayer>();
    if (!player) player = &engine->AddSystem<AutoPlayer>(*platform);
    player->SetOn(req["on"].get<bool>(), maxStage, nextSet);
    return {{"ok", true}};
}

void WriteAutoplayState(nlohmann::json& state) {
    engine::Engine* engine = engine::Engine::Current();
    const AutoPlayer* player = engine ? engine->GetSystem<AutoPlayer>() : nullptr;
    if (!player) {
        state["autoplay"] = nullptr;
        return;
    }
    nlohmann::json stages = nlohmann::json::array();
    for (const auto& s : player->Stages())
        stages.push_back({{"stage", s.stage}, {"cleared", s.cleared}, {"shots", s.shots}, {"seconds", s.seconds}});
    state["autoplay"] = {{"on", player->IsOn()},
                         {"maxStage", player->MaxStage()},
                         {"nextSet", player->NextSet()},
                         {"shots", player->Shots()},
                         {"finished", player->Finished()},
                         {"stages", std::move(stages)}};
}

const bool registered =
    SimHooks::AddCommand("autoplay", Autoplay) && SimHooks::AddStateWriter("autoplay", WriteAutoplayState);

}  // namespace

}  // namespace quorvane
