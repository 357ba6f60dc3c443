// One projectile item the player has: its id and whether it is still locked.
#pragma once
#include <string>

namespace quorvane {

struct UserProjectileItemInfo {
    std::string projectileID;
    bool isLocked = false;

    void CopyFrom(const UserProjectileItemInfo& other) {
        projectileID = other.projectileID;
        isLocked = other.isLocked;
    }
    bool operator==(const UserProjectileItemInfo&) const = default;
};

}  // namespace quorvane
