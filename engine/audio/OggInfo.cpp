/*
 * Works out the channels, rate and length of an Ogg Vorbis file from two small reads rather than
 * by decoding it. The front of the file gives the format and the stream's serial number; a
 * backward search from the end then finds the last usable page of that same stream. Its sample
 * count over the rate is the length.
 */
#include "engine/audio/OggInfo.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace engine {

namespace {

uint32_t Little32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t Little64(const unsigned char* p) { return uint64_t(Little32(p)) | (uint64_t(Little32(p + 4)) << 32); }

bool Fail(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}

}  // namespace

bool ReadOggInfo(const std::filesystem::path& file, OggInfo& info, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot be read");
    // The first page: its header, segment table and the identification packet.
    unsigned char page[27];
    in.read(reinterpret_cast<char*>(page), 27);
    if (in.gcount() < 27 || std::memcmp(page, "OggS", 4) != 0) return Fail(error, "not an Ogg sound");
    const uint32_t serial = Little32(page + 14);
    const int segments = page[26];
    // The segment table holds one byte per segment, so skipping that many bytes lands on the first
    // packet.
    in.seekg(segments, std::ios::cur);
    unsigned char id[30];
    in.read(reinterpret_cast<char*>(id), 30);
    if (in.gcount() < 30 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0)
        return Fail(error, "an Ogg file that is not Vorbis sound");
    OggInfo out;
    out.channels = id[11];
    out.frequency = static_cast<int>(Little32(id + 12));
    if (out.channels == 0 || out.frequency <= 0) return Fail(error, "an Ogg Vorbis sound with no channels or rate");
    // The last page of the stream: search backwards from the end.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    std::streamoff window = 1 << 16;
    for (;;) {
        const std::streamoff start = size > window ? size - window : 0;
        std::vector<unsigned char> tail(static_cast<size_t>(size - start));
        in.seekg(start);
        in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
        if (in.gcount() != static_cast<std::streamsize>(tail.size())) return Fail(error, "an Ogg sound cut short");
        // Starts at the last offset where a whole 27-byte page header still fits: a 30-byte tail
        // is tested at offsets 3, 2, 1 and 0.
        for (size_t i = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; i-- > 0;) {
            if (std::memcmp(&tail[i], "OggS", 4) != 0 || Little32(&tail[i] + 14) != serial) continue;
            const uint64_t granule = Little64(&tail[i] + 6);
            if (granule == ~uint64_t(0)) continue;  // a page on which no packet ends
            // 441000 samples at 44100 per second give 10 seconds.
            out.length = static_cast<float>(static_cast<double>(granule) / out.frequency);
            // The caller's info is written only here, so a failed read leaves it untouched.
            info = out;
            return true;
        }
        if (start == 0) return Fail(error, "an Ogg sound with no final page");
        // The tail grows from 64 KiB to 256 KiB, then 1 MiB, until it covers the file.
        window *= 4;
    }
}

}  // namespace engine
