// The replay file's reader (game/replay/Replay.h), which the game server runs
// on what any client sends. The input is the body of a file: the magic and
// version go before it and a right check sum after it, so that the reader is
// exercised past its check sum. A replay that reads must write back to bytes
// that read as the same replay.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/replay/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes = std::string("QVRP\x01", 5) + std::string(reinterpret_cast<const char*>(data), size);
    const uint32_t crc = quorvane::ReplayCrc32(bytes);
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
