// Internal to the tween module: the value a tween drives. The generic To()
// interpolates between a start and an end value; the shake and punch
// shortcuts walk their own paths. Game code uses engine/tween/Tween.h.
#pragma once
#include <memory>

#include "engine/tween/Tween.h"

namespace engine::tween_internal {

class Track {
public:
    virtual ~Track() = default;
    // Reads the start value when the tween starts; with relative, the end
    // value is taken as an offset from it.
    virtual void Capture(bool relative) = 0;
    // Sets the value for an eased progress: 0 the start, 1 the end.
    virtual void Apply(float progress) = 0;
};

// A new tween driving `track`; a none handle when there is no TweenSystem.
Tween MakeTween(std::unique_ptr<Track> track, float duration);

}  // namespace engine::tween_internal
