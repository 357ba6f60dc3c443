// A record of the asset folders this build has checked in full and found
// clean, so that a start on the same files (unedited: same names, sizes and
// modification times) need not check them again. Kept in
// $XDG_CACHE_HOME/quorvane/checked-assets (else ~/.cache/quorvane/...), one
// stamp a line, the most recent first; a record that cannot be read or
// written only means a full check the next time.
#pragma once
#include <cstdint>
#include <string>

namespace engine {
class ResourceStore;
}

namespace quorvane {

class CheckedAssets {
public:
    // The stamp of the store's files as this executable sees them (its own
    // file's size and time are part of it, so a new build checks again).
    static std::string Stamp(const engine::ResourceStore& store);
    // Whether the stamp is on record.
    static bool Known(const std::string& stamp);
    // Puts the stamp on record (keeping the most recent few).
    static void Remember(const std::string& stamp);
};

}  // namespace quorvane
