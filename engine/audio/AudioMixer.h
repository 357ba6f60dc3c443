// An audio mixer: a tree of groups, each with a volume in decibels, some of
// them exposed as named parameters ("BGMVolume", "SFXVolume"). A source that
// outputs to a group is heard at the product of the gains up the tree.
// 0 dB is full volume; -80 dB and below is silent.
//
// The asset (assets/Audio/GameMixer.json):
//   {"kind": "AudioMixer", "groups": [
//     {"name": "Master"},
//     {"name": "Music", "parent": "Master", "parameter": "BGMVolume"},
//     {"name": "SFX", "parent": "Master", "parameter": "SFXVolume", "volume": 0}]}
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class ResourceStore;

class AudioMixer {
public:
    static constexpr float kSilentDb = -80.f;

    struct Group {
        std::string name;
        int parent = -1;        // index of the parent group, -1 for a root
        std::string parameter;  // the exposed volume parameter, or empty
        float volumeDb = 0;
    };

    // The mixer asset `name` of the store; nullptr with `error` naming the file and field.
    static std::shared_ptr<AudioMixer> Load(ResourceStore& store, std::string_view name, std::string* error);
    // A mixer from its JSON document; `where` names it in messages.
    static std::shared_ptr<AudioMixer> Parse(const nlohmann::json& doc, const std::string& where, std::string* error);

    const std::string& Name() const { return m_name; }
    const std::vector<Group>& Groups() const { return m_groups; }
    // Index of the group of that name, -1 when there is none.
    int FindGroup(std::string_view name) const;

    // Exposed parameters: false when the mixer has no such parameter.
    bool SetFloat(std::string_view parameter, float db);
    bool GetFloat(std::string_view parameter, float& db) const;

    // The linear gain of a group: its volume times its ancestors'. 1 for -1 (no group).
    float GroupGain(int group) const;
    // Counts every change of a volume, so that sources notice a move cheaply.
    uint64_t Revision() const { return m_revision; }

    static float DbToGain(float db);

private:
    std::string m_name;
    std::vector<Group> m_groups;
    uint64_t m_revision = 0;
};

}  // namespace engine
