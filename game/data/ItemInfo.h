// One projectile item: its id ("PROJ_1" ...), which also names its projectile
// template and its sprite, and its rarity class. As JSON: {"Id": "PROJ_1", "IClass": 0}.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/GameTypes.h"

namespace quorvane {

struct ItemInfo {
    std::string Id;
    EClass IClass = EClass::Normal;

    ItemInfo() = default;
    ItemInfo(std::string id, EClass iClass) : Id(std::move(id)), IClass(iClass) {}

    nlohmann::json ToJson() const;
    // False with `error` naming the member at fault.
    static bool FromJson(const nlohmann::json& j, ItemInfo& out, std::string* error);
    static nlohmann::json ListToJson(const std::vector<ItemInfo>& items);
    static bool ListFromJson(const nlohmann::json& j, std::vector<ItemInfo>& out, std::string* error);
};

}  // namespace quorvane
