// An audio clip: a WAV or OGG (Vorbis) sound of the resource store and its
// length in seconds, read from the file's headers without decoding. A JSON
// sidecar may name the sound and set its length:
//   {"kind": "AudioClip", "sound": "Audio/Music/home", "length": 92.5}
// ("sound" defaults to the sidecar's own name; "length" overrides the header's).
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ResourceStore;

struct AudioClip {
    std::string name;  // the clip's asset name
    std::string file;  // the sound file, as "Audio/Sfx/hit.wav"
    float length = 0;  // seconds
    int channels = 0;
    int frequency = 0;  // samples per second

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
