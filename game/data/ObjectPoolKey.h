// Marks a pooled kind. Pooled copies carry their template key themselves (the
// units and effects keep it as their `templateKey`) and give it back when they
// hand themselves back to the pool.
#pragma once

namespace quorvane {

class ObjectPoolKey {
public:
    virtual ~ObjectPoolKey() = default;
};

}  // namespace quorvane
