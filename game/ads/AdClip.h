// What the video panel plays: one promotional clip of the house-ad network
// (drawn by the engine from assets), or one creative of the server's network.
//
// A clip set is a JSON asset named by the house network's ad unit id:
//   {"kind": "AdClipSet", "clips": [
//     {"id": "boss_rush", "seconds": 12, "closeAfter": 5,
//      "backdrop": "Ads/backdrop_dusk", "accent": "#ffc93c",
//      "hero": "Ads/hero_boss", "heroMotion": "spin",
//      "title": "Ads/BossRush_Title", "cta": "Ads/Cta_Play",
//      "captions": [{"at": 0, "term": "Ads/BossRush_1"}, {"at": 4, "term": "Ads/BossRush_2"}]}]}
// Sprites are asset names; the backdrop is four tiles "<backdrop>_0" to "_3"
// (top left, top right, bottom left, bottom right). Title, cta and caption
// terms are localization keys.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {
class ResourceStore;
}

namespace quorvane {

enum class AdHeroMotion { Spin, Bob, Pulse };

struct AdCaption {
    float at = 0;      // seconds into the clip
    std::string text;  // a localization term (house clips) or the text itself (server creatives)
};

struct AdClip {
    static constexpr float kMinSeconds = 10;
    static constexpr float kMaxSeconds = 15;

    std::string id;
    float seconds = 12;
    float closeAfter = 5;
    std::string backdrop;  // the tiles' common name
    static constexpr int kBackdropTiles = 4;
    engine::Color accent{1.f, 0.79f, 0.24f, 1.f};
    std::string hero;
    AdHeroMotion heroMotion = AdHeroMotion::Bob;
    std::string title;                // empty: no title
    std::string cta;                  // empty: no call-to-action button
    std::vector<AdCaption> captions;  // by time
    bool textsAreTerms = true;        // false: the texts are shown as they are

    // The caption shown at `t` seconds (the last one whose time has come), or none.
    const AdCaption* CaptionAt(float t) const;
};

// Reads the clip set `name` of the store. Every clip must have an id, a length of
// 10 to 15 s, a close time of 0 to its length, pictures that are in the store,
// and captions in time order. Empty with `error` naming the file, the clip and
// the member at fault.
std::optional<std::vector<AdClip>> LoadAdClipSet(engine::ResourceStore& store, const std::string& name,
                                                 std::string* error);

}  // namespace quorvane
