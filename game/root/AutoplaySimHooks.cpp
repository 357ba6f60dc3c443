// The built-in player's part of the automation protocol:
//   autoplay: {"cmd":"autoplay","on":true,"maxStage":N} switches the built-in
//             player on (maxStage optional: past that stage level it fires into
//             an army so that the game ends; 0 or absent: it never loses on
//             purpose) or off ({"cmd":"autoplay","on":false}; a tap it had
//             queued for the next frame is taken back). "nextSet":true
//             (optional) makes it accept the offer of the next challenge set.
//             "human":{"reactionMs":R,"reactionSpreadMs":D,"jitterDeg":J,"seed":S} (optional, each
//             member optional) lets a model of a person playing from the screen
//             take the shots; "continues":N (optional) takes the first N
//             continue offers of the game. Runs no frame.
//   state:    "autoplay" = {"on","maxStage","nextSet","human","continues","continuesTaken","shots","finished",
//             "stages":[{stage,cleared,shots,seconds}]} or null when it was never switched on.
#include <optional>
#include <string>
#include <variant>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

// The human model of an autoplay request, or an error text.
std::variant<HumanModel, std::string> ReadHuman(const nlohmann::json& h) {
    if (!h.is_object()) return std::string("\"human\" must be an object or null");
    HumanModel model;
    for (const auto& [name, value] : h.items()) {
        if (name == "reactionMs") {
            if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 2000)
                return std::string("\"human.reactionMs\" must be a whole number from 0 to 2000");
            model.reactionMs = static_cast<int>(value.get<long long>());
        } else if (name == "reactionSpreadMs") {
            if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 1000)
                return std::string("\"human.reactionSpreadMs\" must be a whole number from 0 to 1000");
            model.reactionSpreadMs = static_cast<int>(value.get<long long>());
        } else if (name == "jitterDeg") {
            if (!value.is_number() || !(value.get<double>() >= 0) || value.get<double>() > 90)
                return std::string("\"human.jitterDeg\" must be a number from 0 to 90");
            model.jitterDeg = value.get<double>();
        } else if (name == "seed") {
            if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 4294967295LL)
                return std::string("\"human.seed\" must be a whole number from 0 to 4294967295");
            model.seed = static_cast<uint32_t>(value.get<long long>());
        } else {
            return "\"human\" has no member \"" + name + "\" (reactionMs, reactionSpreadMs, jitterDeg, seed)";
        }
    }
    return model;
}

nlohmann::json HumanJson(const std::optional<HumanModel>& model) {
    if (!model) return nullptr;
    return {{"reactionMs", model->reactionMs},
            {"reactionSpreadMs", model->reactionSpreadMs},
            {"jitterDeg", model->jitterDeg},
            {"seed", model->seed}};
}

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
    std::optional<HumanModel> human;
    if (req.contains("human") && !req["human"].is_null()) {
        auto read = ReadHuman(req["human"]);
        if (auto* error = std::get_if<std::string>(&read)) return SimHooks::Error(*error);
        human = std::get<HumanModel>(read);
    }
    int continues = 0;
    if (req.contains("continues")) {
        const auto& c = req["continues"];
        if (!c.is_number_integer() || c.get<long long>() < 0 || c.get<long long>() > 1000)
            return SimHooks::Error("\"continues\" must be a whole number from 0 to 1000");
        continues = static_cast<int>(c.get<long long>());
    }
    AutoPlayer* player = engine->GetSystem<AutoPlayer>();
    if (!player) player = &engine->AddSystem<AutoPlayer>(*platform);
    player->SetOn(req["on"].get<bool>(), maxStage, nextSet, human, continues);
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
                         {"human", HumanJson(player->Human())},
                         {"continues", player->Continues()},
                         {"continuesTaken", player->ContinuesTaken()},
                         {"shots", player->Shots()},
                         {"finished", player->Finished()},
                         {"stages", std::move(stages)}};
}

const bool registered =
    SimHooks::AddCommand("autoplay", Autoplay) && SimHooks::AddStateWriter("autoplay", WriteAutoplayState);

}  // namespace

}  // namespace quorvane
