#include "game/replay/DesignerDataDigest.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace quorvane {

namespace {

void Mix(uint64_t& h, const std::string& bytes) {
    // FNV-1a, with the length first so that the files' boundaries count.
    const uint64_t n = bytes.size();
    for (int i = 0; i < 8; ++i) h = (h ^ ((n >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
}

// The look and the words of the game change no game: texts, the ad catalogue,
// sounds, pictures' and materials' collections, and the screens' layouts (a
// layout that does change play, a score text the score particles fly to, shows
// in the stage ends a replay compares).
bool DecidesPlay(const std::string& rel) {
    static const char* const kLookOnly[] = {"Localization/", "Ads/", "Audio/", "AudioClipCollection/", "Materials/",
                                            "Collections/SpriteCollection_", "Collections/MaterialCollection_",
                                            "scenes/GameUI.json", "scenes/Canvas.json", "scenes/AdsUI.json"};
    for (const char* prefix : kLookOnly)
        if (rel.rfind(prefix, 0) == 0) return false;
    return true;
}

}  // namespace

uint64_t DesignerDataDigest::Compute(const std::filesystem::path& assets,
                                     const std::map<std::string, std::string>& overrides) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(assets, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        const std::string rel = it->path().lexically_relative(assets).generic_string();
        if (!DecidesPlay(rel)) continue;
        files.push_back(rel);
    }
    if (ec) return 0;
    std::sort(files.begin(), files.end());
    uint64_t h = 0xCBF29CE484222325ull;
    for (const std::string& rel : files) {
        std::ifstream in(assets / rel, std::ios::binary);
        if (!in) return 0;
        Mix(h, rel);
        Mix(h, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    for (const auto& [name, value] : overrides) {
        Mix(h, name);
        Mix(h, value);
    }
    return h;
}

}  // namespace quorvane
