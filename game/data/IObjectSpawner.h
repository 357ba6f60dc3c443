// Something that makes scene objects from template keys.
#pragma once
#include <string>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace quorvane {

class IObjectSpawner {
public:
    virtual ~IObjectSpawner() = default;
    // A switched-on copy of the key's template at pos, turned rot degrees about z; nullptr when it cannot.
    virtual engine::GameObject* Instantiate(const std::string& key, engine::Vector3 pos, float rot) = 0;
};

}  // namespace quorvane
