// The replay file's reader (game/replay/Replay.h), which the game server runs
// on what any client sends. The input is the body of a file: the magic and
// version go before it and a right check sum after it, so that the reader is
// exercised past its check sum. A replay that reads must write back to bytes
// that read as the same replay.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/replay/Replay.h"

namespace {

uint32_t Crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes = std::string("QVRP\x01", 5) + std::string(reinterpret_cast<const char*>(data), size);
    const uint32_t crc = Crc32(bytes);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    std::string error;
    const auto replay = quorvane::Replay::Decode(bytes, &error);
    if (!replay) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const auto again = quorvane::Replay::Decode(replay->Encode(), &error);
    if (!again || !(*again == *replay)) std::abort();
    const auto text = quorvane::Replay::FromBase64(replay->ToBase64(), &error);
    if (!text || !(*text == *replay)) std::abort();
    return 0;
}
