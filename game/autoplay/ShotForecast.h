// What a shot fired now would meet, worked out without touching the game: the
// built-in player (AutoPlayer) asks it every frame and fires only into a gap.
//
// The forecast flies the shot the way the game does (it leaves from the
// character's rest point snapped to whole units, then rises by a fixed
// distance on each 0.02 s fixed step) and moves the field forward on copies:
// the shield's pattern controller, the ring's armies with it, and the
// monster's swing. It reads the game's state and never draws from the game's
// random source, so forecasting does not change a seeded game.
//
// Each fixed step of the flight is tested against the field as the frame
// before it leaves it (the engine's fixed-step clock says which frame each
// step falls in), with armies widened by a margin; `frameSlack` also tests the
// frames around it, for a player that cannot know the frame times ahead.
#pragma once
#include <string>

namespace quorvane {

class Boss_v2;
class Character_v2;
class Monster_v2;

struct ShotForecast {
    enum class Outcome {
        None,        // no shot can be fired now (no boss, nothing held, game locked)
        HitsTarget,  // reaches the boss, the monster or a gold army first, touching no army
        HitsArmy,    // may touch a normal army on the way
        Misses,      // flies past everything
    };
    Outcome outcome = Outcome::None;
    int steps = 0;  // fixed steps until the first contact (or until it leaves the view)
};

class ShotForecaster {
public:
    // Widening of every army, in world units, on each side.
    float margin = 0.08f;
    // Frames on either side of a fixed step whose field is also tested.
    int frameSlack = 0;

    // The forecast for a shot fired in this frame, from the game's current state.
    ShotForecast Forecast() const;

    // The same for given units (tests).
    ShotForecast Forecast(const Character_v2& character, const Boss_v2* boss, const Monster_v2* monster,
                          float frameSeconds) const;
};

const char* ToString(ShotForecast::Outcome outcome);

}  // namespace quorvane
