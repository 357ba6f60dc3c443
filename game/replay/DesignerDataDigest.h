// A 64-bit digest of the designer data that decides play: every JSON file of
// the asset folder by its path and bytes (settings, boss data and patterns,
// challenges, the units', projectiles' and effects' templates and their
// collections, the field's scenes), but not what only looks or reads (texts,
// the ad catalogue, sounds, picture and material collections, the screens'
// layouts), and the settings overrides in force. A replay keeps the digest of
// the data it was played with; one that differs cannot be played again as the
// same game.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace quorvane {

class DesignerDataDigest {
public:
    // 0 when the folder cannot be read.
    static uint64_t Compute(const std::filesystem::path& assets, const std::map<std::string, std::string>& overrides);
};

}  // namespace quorvane
