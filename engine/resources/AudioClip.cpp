/*
 * Turns an asset name into an AudioClip from file headers and an optional JSON sidecar. Load looks
 * for the sidecar first, since it can point to another sound or fix the length, and then for a WAV
 * and after that an OGG of the resulting name. ReadWavInfo walks a WAV's chunks for it, while OGG
 * headers go through ReadOggInfo. A failure leaves its message in the caller's error string, and
 * Load puts the asset's path in front of the short phrases the two readers give.
 */
#include "engine/resources/AudioClip.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/OggInfo.h"
#include "engine/resources/ResourceStore.h"

namespace engine {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 10 01 00 00
// (hex) gives 272. Each byte is widened to unsigned first, which keeps the shift by 24 out of a
// signed int's sign bit.
uint32_t Little32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Little16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Returns false so that a caller can set the message and leave in one statement; a null error
// drops the message.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

// Fills a local copy and assigns info only on success, so a failed read leaves the caller's value
// as it was.
bool ReadWavInfo(const std::filesystem::path& file, WavInfo& info, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot be read");
    unsigned char riff[12];
    in.read(reinterpret_cast<char*>(riff), 12);
    // The count is tested first because a short read leaves the rest of the buffer unset.
    if (in.gcount() < 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return Fail(error, "not a WAV sound");
    uint32_t byteRate = 0;
    bool haveFormat = false;
    WavInfo out;
    // Walk the chunks until the sound data; "fmt " must come before it.
    for (;;) {
        unsigned char chunk[8];
        in.read(reinterpret_cast<char*>(chunk), 8);
        // Running out of file ends the walk here, so a WAV with no data chunk fails instead of
        // looping.
        if (in.gcount() < 8) return Fail(error, "a WAV without sound data");
        const uint32_t size = Little32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Also keeps size - 16 below from wrapping round, as size is unsigned.
            if (size < 16) return Fail(error, "a WAV with a short format chunk");
            unsigned char fmt[16];
            in.read(reinterpret_cast<char*>(fmt), 16);
            if (in.gcount() < 16) return Fail(error, "a WAV with a short format chunk");
            out.channels = Little16(fmt + 2);
            out.frequency = static_cast<int>(Little32(fmt + 4));
            byteRate = Little32(fmt + 8);
            haveFormat = true;
            // 16 bytes are already read, and chunks are padded to an even length: a size of 18
            // skips 2 more, a size of 17 skips 1 and its pad byte.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "a WAV whose sound data comes before its format");
            if (byteRate == 0 || out.channels == 0) return Fail(error, "a WAV with no byte rate");
            // Bytes over bytes per second: 176400 at 88200 gives 2 s. The zero check above guards
            // this division.
            out.length = static_cast<float>(static_cast<double>(size) / byteRate);
            info = out;
            return true;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
        if (!in) return Fail(error, "a WAV cut short");
    }
}

std::string AudioClip::Description() const { return name + " (" + file + ", " + std::to_string(length) + " s)"; }

std::shared_ptr<const AudioClip> AudioClip::Load(ResourceStore& store, std::string_view name, std::string* error) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<const AudioClip> {
        if (error) *error = message;
        return nullptr;
    };
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    std::string sound(name);
    // Below zero means that no sidecar gave a length; one that does must be above 0, so the tests
    // further down need only compare with 0.
    float length = -1;
    std::string where;
    if (const AssetFile* sidecar = store.Find(name, ".json")) {
        where = "assets/" + sidecar->RelativePath();
        std::string jsonError;
        const nlohmann::json* doc = store.LoadJson(name, &jsonError);
        if (!doc) return fail(jsonError);
        // The order matters: contains needs an object to find anything, and [] on a const object
        // must not be asked for an absent key.
        if (!doc->is_object() || !doc->contains("kind") || (*doc)["kind"] != "AudioClip")
            return fail(where + ": kind: expected \"AudioClip\"");
        for (auto it = doc->begin(); it != doc->end(); ++it) {
            if (it.key() == "kind") continue;
            if (it.key() == "sound") {
                if (!it->is_string() || it->get<std::string>().empty())
                    return fail(where + ": sound: expected the name of a WAV or OGG sound");
                sound = it->get<std::string>();
            } else if (it.key() == "length") {
                if (!it->is_number() || !(it->get<double>() > 0) || !std::isfinite(it->get<double>()))
                    return fail(where + ": length: expected a number of seconds above 0");
                length = it->get<float>();
            } else {
                // An unknown member fails the load, so a misspelled "length" is reported instead
                // of silently ignored.
                return fail(where + ": " + it.key() + ": no such field");
            }
        }
    }
    // With a sidecar, a bad sound is blamed on its "sound" field; without one the prefix is empty
    // and the message starts at the sound itself.
    const std::string field = where.empty() ? std::string() : where + ": sound: ";
    // The WAV wins when both formats exist under the name. Its header must be readable even if the
    // sidecar gives the length, as channels and frequency come from there.
    if (const AssetFile* wav = store.Find(sound, ".wav")) {
        clip->file = wav->RelativePath();
        WavInfo info;
        std::string wavError;
        if (!ReadWavInfo(wav->path, info, &wavError))
            return fail(field + "assets/" + wav->RelativePath() + " is " + wavError);
        clip->channels = info.channels;
        clip->frequency = info.frequency;
        clip->length = length > 0 ? length : info.length;
        return clip;
    }
    if (const AssetFile* ogg = store.Find(sound, ".ogg")) {
        clip->file = ogg->RelativePath();
        OggInfo info;
        std::string oggError;
        const bool read = ReadOggInfo(ogg->path, info, &oggError);
        // A sidecar's length stands on its own; without one the headers must give it.
        if (!read && length <= 0)
            return fail(field + "assets/" + ogg->RelativePath() + " is " + oggError +
                        " (a sidecar with {\"kind\": \"AudioClip\", \"length\": seconds} can give its length)");
        clip->channels = info.channels;
        clip->frequency = info.frequency;
        clip->length = length > 0 ? length : info.length;
        return clip;
    }
    return fail(field + "no WAV or OGG sound named \"" + sound + "\"");
}

}  // namespace engine
