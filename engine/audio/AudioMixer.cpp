/*
 * Turns a JSON document into a tree of volume groups and answers the linear gain heard at any of
 * them. Loading fetches the document from the store and hands it to the parser, which gives back
 * either a complete mixer or nullptr with a message. Groups lie in one flat list linked by parent
 * index, a parent standing before its children. Later volume changes arrive through the exposed
 * parameters and raise a revision count that sources compare with the one they last saw.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

#include "engine/resources/ResourceStore.h"

namespace engine {

// The negated test also turns NaN into silence. Above the floor, -20 dB gives 10^(-20/20) = 0.1;
// at exactly -80 dB the result is 0, not 0.0001.
float AudioMixer::DbToGain(float db) {
    if (!(db > kSilentDb)) return 0.f;
    return std::pow(10.f, db / 20.f);
}

std::shared_ptr<AudioMixer> AudioMixer::Load(ResourceStore& store, std::string_view name, std::string* error) {
    std::string jsonError;
    const nlohmann::json* doc = store.LoadJson(name, &jsonError);
    if (!doc) {
        if (error) *error = jsonError;
        return nullptr;
    }
    auto mixer = Parse(*doc, "assets/" + std::string(name) + ".json", error);
    if (mixer) mixer->m_name = std::string(name);
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::Parse(const nlohmann::json& doc, const std::string& where, std::string* error) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<AudioMixer> {
        if (error) *error = where + ": " + message;
        return nullptr;
    };
    if (!doc.is_object() || doc.value("kind", "") != "AudioMixer") return fail("kind: expected \"AudioMixer\"");
    if (!doc.contains("groups") || !doc["groups"].is_array() || doc["groups"].empty())
        return fail("groups: expected a list of groups");
    auto mixer = std::make_shared<AudioMixer>();
    const nlohmann::json& groups = doc["groups"];
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string at = "groups[" + std::to_string(i) + "]";
        const nlohmann::json& g = groups[i];
        if (!g.is_object()) return fail(at + ": expected an object");
        Group group;
        for (auto it = g.begin(); it != g.end(); ++it) {
            const std::string& key = it.key();
            if (key == "name" && it->is_string() && !it->get<std::string>().empty()) {
                group.name = it->get<std::string>();
            } else if (key == "parent" && it->is_string()) {
                // Searches only the groups already added, so a group cannot name itself or a later
                // one as parent. This keeps cycles out of the tree.
                group.parent = mixer->FindGroup(it->get<std::string>());
                if (group.parent < 0)
                    return fail(at + ".parent: no group \"" + it->get<std::string>() + "\" before this one");
            } else if (key == "parameter" && it->is_string()) {
                group.parameter = it->get<std::string>();
            } else if (key == "volume" && it->is_number() && std::isfinite(it->get<double>())) {
                // Known keys that reach the next branch have a value of the wrong type, so they
                // get a different message from unknown keys.
                group.volumeDb = it->get<float>();
            } else if (key == "name" || key == "parent" || key == "parameter" || key == "volume") {
                return fail(at + "." + key + ": expected " +
                            (key == "volume" ? "a number of decibels"
                             : key == "name" ? "a name"
                                             : "a text"));
            } else {
                return fail(at + "." + key + ": no such field");
            }
        }
        // Checked after the loop, since the name may be absent.
        if (group.name.empty()) return fail(at + ".name: expected a name");
        if (mixer->FindGroup(group.name) >= 0) return fail(at + ".name: \"" + group.name + "\" is named twice");
        // An empty parameter means not exposed, so many groups may have none; the others must be
        // unique because SetFloat and GetFloat stop at the first match.
        if (!group.parameter.empty())
            for (const Group& other : mixer->m_groups)
                if (other.parameter == group.parameter)
                    return fail(at + ".parameter: \"" + group.parameter + "\" is exposed twice");
        mixer->m_groups.push_back(std::move(group));
    }
    return mixer;
}

int AudioMixer::FindGroup(std::string_view name) const {
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].name == name) return static_cast<int>(i);
    return -1;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
    for (Group& g : m_groups)
        if (!g.parameter.empty() && g.parameter == parameter) {
            // Compared before the assignment: setting the same value again succeeds without making
            // sources recompute their gain.
            if (g.volumeDb != db) ++m_revision;
            g.volumeDb = db;
            return true;
        }
    return false;
}

// Leaves `db` untouched when it returns false.
bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
    for (const Group& g : m_groups)
        if (!g.parameter.empty() && g.parameter == parameter) {
            db = g.volumeDb;
            return true;
        }
    return false;
}

// With a group and its parent both at -20 dB the result is 0.1 * 0.1 = 0.01, and one silent
// ancestor makes it 0.
float AudioMixer::GroupGain(int group) const {
    float gain = 1.f;
    // Parents come before their children, so the walk up always ends.
    for (int g = group; g >= 0 && g < static_cast<int>(m_groups.size()); g = m_groups[g].parent)
        gain *= DbToGain(m_groups[g].volumeDb);
    return gain;
}

}  // namespace engine
