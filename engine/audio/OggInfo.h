// The length, channels and rate of an Ogg Vorbis file, read from its headers
// without decoding: the identification header gives channels and rate, the
// granule position of the last page the number of samples.
#pragma once
#include <filesystem>
#include <string>

namespace engine {

struct OggInfo {
    int channels = 0;
    int frequency = 0;
    float length = 0;  // seconds
};

// False with `error` when the file is not an Ogg Vorbis sound.
bool ReadOggInfo(const std::filesystem::path& file, OggInfo& info, std::string* error);

}  // namespace engine
