// A model of a person playing from the screen, beside the built-in player's
// perfect forecast: the built-in player (AutoPlayer) asks it, in play, whether
// to tap in this frame.
//
// What it knows is what the screen shows: after every frame it notes where
// the boss, its shield marks, the armies on the ring (gold ones by their
// colour), the monster and a shot in flight are drawn, and whether the
// character holds a shot the game will take. It decides from what it saw a
// reaction time ago, as a person whose tap follows the picture that late: for
// each shot a reaction time drawn around `reactionMs` with a normal spread of
// `reactionSpreadMs` (a person is not as quick every time):
//
// - it reads the ring's turn and the monster's drift from what it saw over a
//   tenth of a second, and expects both to go on unchanged (it cannot know
//   that the pattern is about to stop or turn back); while the turn it sees
//   speeds up or slows down (by more than 15 degrees a second, or a fifth,
//   from one tenth of a second to the next) it waits for it to settle;
// - it follows a shot fired now through that expected field and taps when the
//   shot keeps from every army a room it likes: 4 degrees at the ring, or six
//   tenths of the room the ring's widest gap gives when that is more (it waits
//   for a wide gap rather than squeeze a shot into a narrow one), a shot
//   counting as caught by the monster only when it would pass through the
//   middle half of it; after two seconds of waiting it settles for less, down
//   to bare clearance after six, and then taps in the middle of a gap (where
//   the room stops growing); after twelve seconds it takes a shot whatever it
//   expects;
// - its picture of the ring is off by an aiming error drawn for each shot, a
//   normal spread of `jitterDeg` degrees;
// - after a tap it waits until it has seen the shot land before it looks for
//   the next gap.
//
// Its randomness (the reaction times and aiming errors) is its own, a Mersenne
// twister seeded with `seed`; it never draws from the game's random source, so
// a seeded game stays the same game.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/Math.h"

namespace quorvane {

struct HumanModel {
    int reactionMs = 200;
    int reactionSpreadMs = 30;
    double jitterDeg = 4.0;
    uint32_t seed = 1;
};

// What the screen shows after one frame.
struct Sight {
    struct Army {
        float angle = 0;   // degrees around the boss's centre, counter-clockwise from +x
        float radius = 0;  // its body's size
        bool gold = false;
    };
    uint64_t frame = 0;
    double time = 0;     // real seconds
    bool ready = false;  // in play, a shot held and the game taking taps
    bool shotFlying = false;
    const void* boss = nullptr;  // which boss is drawn (a new stage draws a new one)
    engine::Vector2 bossAt{0, 0};
    float shieldAngle = 0;  // the turn of the shield's marks, degrees
    float shieldRadius = 0;
    float ringRadius = 0;
    std::vector<Army> armies;
    bool monster = false;
    engine::Vector2 monsterAt{0, 0};
    float monsterRadius = 0;
    engine::Vector2 launch{0, 0};  // where shots leave the character
    engine::Vector2 shotHalfSize{0, 0};
    float rise = 1;             // how far a shot climbs per physics step
    float stepSeconds = 0.02f;  // real seconds per physics step
    float missHeight = 0;
};

class HumanPlayer {
public:
    explicit HumanPlayer(HumanModel model);

    const HumanModel& Model() const { return m_model; }

    // The screen as the game shows it now (reads the current scene).
    static Sight Look();

    // Notes what the screen showed after this frame.
    void See(Sight sight);
    // Whether to tap in this frame, from what was seen reaction time ago.
    bool WantsToTap();
    // A tap went out in this frame.
    void Tapped();

    // How much room (world units, beyond touching) a shot tapped `delayFrames`
    // frames from now keeps from every normal army, as the model expects the
    // field from `seen` (with `earlier`, a tenth of a second before it, for
    // the motion) and its aiming error; empty when it expects the shot to
    // touch an army. Infinite when no army comes near. Public for tests.
    static std::optional<float> ExpectedRoom(const Sight& earlier, const Sight& seen, double now, int delayFrames,
                                             float aimErrorDeg);

private:
    // The reaction time and the aiming error of the next shot.
    void DrawShot();

    HumanModel m_model;
    std::mt19937 m_random;
    std::deque<Sight> m_seen;  // newest last
    double m_reaction = 0;     // seconds
    float m_aimError = 0;
    uint64_t m_tappedFrame = 0;  // frame of the last tap, 0 for none
    double m_waitingSince = -1;  // real time it began to look for this shot's gap
};

}  // namespace quorvane
