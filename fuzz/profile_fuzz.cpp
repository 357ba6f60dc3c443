// The stored profile's decode: the first byte chooses the form the rest is
// read as. 0: cipher text, deciphered with the profile key and read as a
// profile when it deciphers; 1: profile JSON text. A profile that reads is
// written back, enciphered and read again, and must come back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/profile/AESCryptor.h"
#include "game/profile/UserData.h"

namespace {

void CheckRoundTrip(const quorvane::UserData& profile, const std::string& key) {
    const std::string text = profile.ToJsonText();
    const auto cipher = quorvane::AESCryptor::Encrypt(text, key);
    if (!cipher) std::abort();
    const auto plain = quorvane::AESCryptor::Decrypt(*cipher, key);
    if (!plain || *plain != text) std::abort();
    quorvane::UserData again;
    std::string error;
    if (!quorvane::UserData::FromJsonText(*plain, again, &error)) std::abort();
    if (again.ToJsonText() != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string key = QV_PROFILE_SAVE_KEY;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    quorvane::UserData profile;
    if (data[0] % 2 == 0) {
        const auto plain = quorvane::AESCryptor::Decrypt(input, key, &error);
        if (!plain) return 0;
        if (quorvane::UserData::FromJsonText(*plain, profile, &error)) CheckRoundTrip(profile, key);
    } else if (quorvane::UserData::FromJsonText(input, profile, &error)) {
        CheckRoundTrip(profile, key);
    }
    return 0;
}
