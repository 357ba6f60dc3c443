// An audio clip: a WAV or OGG sound of the resource store and its length in
// seconds. A WAV's length, channels and rate come from its header; an OGG
// needs a JSON sidecar that gives its length:
//   {"kind": "AudioClip", "sound": "Audio/Music/home", "length": 92.5}
// ("sound" defaults to the sidecar's own name; a sidecar may also name a WAV,
// whose header then gives the length unless "length" is set).
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ResourceStore;

struct AudioClip {
    std::string name;   // the clip's asset name
    std::string file;   // the sound file, as "Audio/Sfx/hit.wav"
    float length = 0;   // seconds
    int channels = 0;   // 0 when not known (OGG)
    int frequency = 0;  // samples per second; 0 when not known

    std::string Description() const;

    // The clip asset `name`: a sidecar, else a WAV; nullptr with `error` naming the file and field.
    static std::shared_ptr<const AudioClip> Load(ResourceStore& store, std::string_view name, std::string* error);
};

struct WavInfo {
    int channels = 0;
    int frequency = 0;
    float length = 0;
};
// Reads a PCM WAV file's header; false with `error` when it is not one.
bool ReadWavInfo(const std::filesystem::path& file, WavInfo& info, std::string* error);

}  // namespace engine
