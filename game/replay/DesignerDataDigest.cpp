#include "game/replay/DesignerDataDigest.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/resources/ResourceStore.h"

namespace quorvane {

namespace {

void Mix(uint64_t& h, std::string_view bytes) {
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
    static const char* const kLookOnly[] = {"Localization/",
                                            "Ads/",
                                            "Audio/",
                                            "AudioClipCollection/",
                                            "Materials/",
                                            "Collections/SpriteCollection_",
                                            "Collections/MaterialCollection_",
                                            "scenes/GameUI.json",
                                            "scenes/Canvas.json",
                                            "scenes/AdsUI.json"};
    for (const char* prefix : kLookOnly)
        if (rel.rfind(prefix, 0) == 0) return false;
    return true;
}

}  // namespace

uint64_t DesignerDataDigest::Compute(const engine::ResourceStore& store,
                                     const std::map<std::string, std::string>& overrides) {
    // The files in the order of their places under the folder ("BossData/...json"), as a listing sorted by text.
    std::vector<std::pair<std::string, const engine::AssetFile*>> files;
    for (const engine::AssetFile* f : store.ListUnder("", ".json")) {
        std::string rel = f->RelativePath();
        if (DecidesPlay(rel)) files.emplace_back(std::move(rel), f);
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    uint64_t h = 0xCBF29CE484222325ull;
    for (const auto& [rel, file] : files) {
        Mix(h, rel);
        if (const std::string* bytes = store.JsonBytes(file->name)) {
            Mix(h, *bytes);
        } else if (const std::optional<std::string> text = store.ReadText(*file)) {
            Mix(h, *text);
        } else {
            return 0;
        }
    }
    for (const auto& [name, value] : overrides) {
        Mix(h, name);
        Mix(h, value);
    }
    return h;
}

}  // namespace quorvane
