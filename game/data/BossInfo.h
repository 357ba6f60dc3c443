// One boss of the fixed boss table: its template key and the projectile item
// that clearing it unlocks (empty when it unlocks nothing).
#pragma once
#include <string>

namespace quorvane {

struct BossInfo {
    std::string id;
    std::string projectileID;

    BossInfo() = default;
    BossInfo(std::string id_, std::string projectileID_) : id(std::move(id_)), projectileID(std::move(projectileID_)) {}
};

}  // namespace quorvane
