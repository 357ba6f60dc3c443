// A curve given by keys (time, value, in-slope, out-slope), evaluated by cubic
// Hermite interpolation between neighbouring keys and held flat outside them:
// before the first key it is the first key's value, after the last key the
// last key's value. Keys are kept in time order.
#pragma once
#include <vector>

namespace quorvane {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inSlope = 0;
    float outSlope = 0;
};

class KeyframedCurve {
public:
    std::vector<Keyframe> keys;

    KeyframedCurve() = default;
    explicit KeyframedCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}

    // A straight line from (t0, v0) to (t1, v1): both keys carry the line's slope.
    static KeyframedCurve Linear(float t0, float v0, float t1, float v1);
    // The value v from t0 to t1.
    static KeyframedCurve Constant(float t0, float t1, float v);

    // The curve at time t; 0 for a curve without keys.
    float Evaluate(float t) const;
};

}  // namespace quorvane
