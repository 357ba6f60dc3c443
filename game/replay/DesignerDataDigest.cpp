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

}  // namespace

uint64_t DesignerDataDigest::Compute(const std::filesystem::path& assets,
                                     const std::map<std::string, std::string>& overrides) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(assets, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        const std::string rel = it->path().lexically_relative(assets).generic_string();
        // Texts and the ad catalogue change no game.
        if (rel.rfind("Localization/", 0) == 0 || rel.rfind("Ads/", 0) == 0) continue;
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
