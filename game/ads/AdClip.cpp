/*
 * Reads a set of promotional clips from a JSON asset and checks each before handing any over.
 * LoadAdClipSet fetches the document and ReadClip turns each entry into an AdClip, through small
 * readers that report a fault with Fail and return false. The first fault ends the load, so a
 * caller gets the whole set or nothing. CaptionAt depends on the captions being in time order,
 * which the loader enforces.
 */
#include "game/ads/AdClip.h"

#include "engine/resources/ResourceStore.h"

namespace quorvane {

const AdCaption* AdClip::CaptionAt(float t) const {
    const AdCaption* shown = nullptr;
    // The scan runs on to the end, so a later match replaces an earlier one: with captions at 0
    // and 4, t = 3.9 gives the first and t = 4 the second. The result points into `captions` and
    // holds only while that vector is unchanged.
    for (const AdCaption& c : captions)
        if (c.at <= t) shown = &c;
    return shown;
}

namespace {

// Returns false whatever happens, so a reader can report and give up in one statement. A null
// `error` drops the message.
bool Fail(std::string* error, const std::string& where, const std::string& what) {
    if (error) *error = where + ": " + what;
    return false;
}

// An absent optional member counts as success and leaves `out` as it was, which is how defaults
// survive. An empty text is refused only where the member is required.
bool ReadText(const nlohmann::json& j, const char* key, bool required, std::string& out, const std::string& where,
              std::string* error) {
    auto it = j.find(key);
    if (it == j.end()) return required ? Fail(error, where, std::string(key) + ": required") : true;
    if (!it->is_string()) return Fail(error, where, std::string(key) + ": expected a text");
    out = it->get<std::string>();
    if (required && out.empty()) return Fail(error, where, std::string(key) + ": must not be empty");
    return true;
}

// Checks the type only; the range is left to ReadClip, which knows the clip's length.
bool ReadSeconds(const nlohmann::json& j, const char* key, float& out, const std::string& where, std::string* error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number()) return Fail(error, where, std::string(key) + ": expected a number of seconds");
    out = it->get<float>();
    return true;
}

bool HasPicture(engine::ResourceStore& store, const std::string& name) {
    return store.Find(name, ".png") || store.Find(name, ".json");
}

// Fills `clip` as it goes, so after a false return it is half written and must be dropped. The id
// is read first because the later messages name it.
bool ReadClip(engine::ResourceStore& store, const nlohmann::json& j, AdClip& clip, const std::string& where,
              std::string* error) {
    if (!j.is_object()) return Fail(error, where, "expected an object");
    if (!ReadText(j, "id", true, clip.id, where, error)) return false;
    const std::string at = where + " (" + clip.id + ")";
    if (!ReadSeconds(j, "seconds", clip.seconds, at, error) ||
        !ReadSeconds(j, "closeAfter", clip.closeAfter, at, error))
        return false;
    // The negated form also refuses a NaN, for which both comparisons are false.
    if (!(clip.seconds >= AdClip::kMinSeconds && clip.seconds <= AdClip::kMaxSeconds))
        return Fail(error, at, "seconds: a clip lasts 10 to 15 s");
    // Comes after the length check, since the length is the upper bound here. The default of 5
    // fits any accepted length.
    if (!(clip.closeAfter >= 0 && clip.closeAfter <= clip.seconds))
        return Fail(error, at, "closeAfter: must be from 0 to the clip's length");
    if (!ReadText(j, "backdrop", true, clip.backdrop, at, error) || !ReadText(j, "hero", true, clip.hero, at, error) ||
        !ReadText(j, "title", false, clip.title, at, error) || !ReadText(j, "cta", false, clip.cta, at, error))
        return false;
    if (!HasPicture(store, clip.hero)) return Fail(error, at, "hero: no picture \"" + clip.hero + "\" in the assets");
    // AdPlayerUI::Play builds the same names from `backdrop`, so the suffix must stay the same in
    // both places.
    for (int i = 0; i < AdClip::kBackdropTiles; ++i) {
        const std::string tile = clip.backdrop + "_" + std::to_string(i);
        if (!HasPicture(store, tile)) return Fail(error, at, "backdrop: no picture \"" + tile + "\" in the assets");
    }
    std::string accent;
    if (!ReadText(j, "accent", false, accent, at, error)) return false;
    // An absent or empty accent keeps AdClip's own colour.
    if (!accent.empty()) {
        auto colour = engine::Color::FromHtml(accent);
        if (!colour) return Fail(error, at, "accent: expected \"#RRGGBB\" or \"#RRGGBBAA\"");
        clip.accent = *colour;
    }
    // Starting from the default's name sends an absent member through the same comparisons as a
    // written one.
    std::string motion = "bob";
    if (!ReadText(j, "heroMotion", false, motion, at, error)) return false;
    if (motion == "spin") clip.heroMotion = AdHeroMotion::Spin;
    else if (motion == "bob") clip.heroMotion = AdHeroMotion::Bob;
    else if (motion == "pulse") clip.heroMotion = AdHeroMotion::Pulse;
    else return Fail(error, at, "heroMotion: \"spin\", \"bob\" or \"pulse\", not \"" + motion + "\"");
    auto captions = j.find("captions");
    if (captions != j.end()) {
        if (!captions->is_array()) return Fail(error, at, "captions: expected a list");
        for (size_t i = 0; i < captions->size(); ++i) {
            const std::string ci = at + " captions[" + std::to_string(i) + "]";
            const nlohmann::json& c = (*captions)[i];
            if (!c.is_object()) return Fail(error, ci, "expected an object");
            AdCaption caption;
            if (!ReadSeconds(c, "at", caption.at, ci, error) || !ReadText(c, "term", true, caption.text, ci, error))
                return false;
            // The end is exclusive: in a 12 s clip a caption may start at 11.9 but not at 12.
            if (caption.at < 0 || caption.at >= clip.seconds) return Fail(error, ci, "at: must be inside the clip");
            // Equal times pass; CaptionAt then shows the later of the two.
            if (!clip.captions.empty() && caption.at < clip.captions.back().at)
                return Fail(error, ci, "at: captions must be in time order");
            clip.captions.push_back(std::move(caption));
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<AdClip>> LoadAdClipSet(engine::ResourceStore& store, const std::string& name,
                                                 std::string* error) {
    std::string loadError;
    const nlohmann::json* doc = name.empty() ? nullptr : store.LoadJson(name, &loadError);
    if (!doc) {
        if (error) *error = name.empty() ? "no clip set named (the ad unit id is empty)" : loadError;
        return std::nullopt;
    }
    const std::string where = "assets/" + name + ".json";
    if (!doc->is_object() || doc->value("kind", "") != "AdClipSet") {
        if (error) *error = where + ": an ad clip set is {\"kind\": \"AdClipSet\", \"clips\": [...]}";
        return std::nullopt;
    }
    auto clips = doc->find("clips");
    // An empty list is refused too, so a returned set has at least one clip.
    if (clips == doc->end() || !clips->is_array() || clips->empty()) {
        if (error) *error = where + ": clips: the set has no clip";
        return std::nullopt;
    }
    std::vector<AdClip> out;
    for (size_t i = 0; i < clips->size(); ++i) {
        AdClip clip;
        if (!ReadClip(store, (*clips)[i], clip, where + ": clips[" + std::to_string(i) + "]", error))
            return std::nullopt;
        out.push_back(std::move(clip));
    }
    return out;
}

}  // namespace quorvane
