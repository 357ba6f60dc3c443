// What a projectile hands to the target it touches: where it touched.
#pragma once
#include "engine/core/Math.h"

namespace quorvane {

struct BulletAttackInfo_v2 {
    engine::Vector3 hitPos{0, 0, 0};  // the projectile's position at the moment of contact
};

}  // namespace quorvane
