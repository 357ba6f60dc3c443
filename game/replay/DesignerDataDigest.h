// A 64-bit digest of the designer data that decides play: every JSON file of
// the asset folder by its path and bytes (settings, boss data and patterns,
// challenges, the units', projectiles' and effects' templates and their
// collections, the field's scenes), but not what only looks or reads (texts,
// the ad catalogue, sounds, picture and material collections, the screens'
// layouts), and the settings overrides in force. A replay keeps the digest of
// the data it was played with; one that differs cannot be played again as the
// same game.
//
// The files are hashed as the resource store read them for the run (the bytes
// its JSON was parsed from), so the digest is of the data the run loaded, and
// the files are not read a second time at start.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace engine {
class ResourceStore;
}

namespace quorvane {

class DesignerDataDigest {
public:
    // A file the store has not read yet is read from its folder; 0 when one cannot be read.
    static uint64_t Compute(const engine::ResourceStore& store, const std::map<std::string, std::string>& overrides);
};

}  // namespace quorvane
