// The units' part of the automation protocol. Runs after the "game" writer
// and adds, inside state.game (left alone when it is null):
//   "boss":    {"hitCount", "maxHp", "isGoldBoss", "shieldAngle", "position",
//               "armies": [{"angle", "type", "isLocked", "position"}]} or null
//   "monster": {"hitCount", "maxHp", "position", "armies": [...]} or null
// An army's angle is its place on the ring relative to the shield, in [0, 360);
// its type is the EArmyType number (0 normal, 1 gold). Armies are listed in
// their unit's order; empty entries (a missing army template) are left out.
#include <vector>

#include "engine/core/Math.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Monster_v2.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

nlohmann::json Vec3(engine::Vector3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

nlohmann::json Armies(const std::vector<engine::Ref<Army_v2>>& armys) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& ref : armys) {
        const Army_v2* army = ref.Get();
        if (!army) continue;
        list.push_back({{"angle", engine::mathf::Repeat360(army->Angle)},
                        {"type", static_cast<int>(army->ArmyType())},
                        {"isLocked", army->isLocked},
                        {"position", Vec3(army->transform().Position())}});
    }
    return list;
}

void WriteUnitsState(nlohmann::json& state) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !state.contains("game") || !state["game"].is_object()) return;
    nlohmann::json& game = state["game"];

    if (const Boss_v2* boss = gm->CurBoss())
        game["boss"] = {{"hitCount", boss->hitCount},
                        {"maxHp", boss->MaxHp()},
                        {"isGoldBoss", boss->IsGoldBoss()},
                        {"shieldAngle", boss->ShieldAngle()},
                        {"position", Vec3(boss->transform().Position())},
                        {"armies", Armies(boss->Armys())}};
    else game["boss"] = nullptr;

    if (const Monster_v2* monster = gm->CurMonster())
        game["monster"] = {{"hitCount", monster->hitCount},
                           {"maxHp", monster->MaxHp()},
                           {"position", Vec3(monster->transform().Position())},
                           {"armies", Armies(monster->Armys())}};
    else game["monster"] = nullptr;
}

const bool registered = SimHooks::AddStateWriter("game.units", WriteUnitsState);

}  // namespace

}  // namespace quorvane
