// A 64-bit digest of the state that decides play, for telling in one number
// whether two runs of a game agree at a frame: the random source and the
// effects' stream of seeds, the game
// clock and its fixed-step carry, the GameManager's fields, the boss, the
// monster and their armies, the character and its projectiles, the profile's
// level, experience and tutorial flags, and the game UI's mode. Floats
// go in by their bits, so a difference in the last place shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

class StateDigest {
public:
    // The digest of the running game now (0 without a GameManager).
    static uint64_t Compute();
    // What goes into it, value by value with its name ("boss.armies[2].angle"), to
    // name where two runs part.
    struct Part {
        std::string name;
        uint64_t value = 0;
    };
    static std::vector<Part> Parts();
    // 16 hexadecimal digits.
    static std::string Hex(uint64_t digest);
};

}  // namespace quorvane
