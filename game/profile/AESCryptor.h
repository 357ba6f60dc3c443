// The cipher of the stored profile: AES-128 in CBC mode with PKCS#7 padding.
// The key is the UTF-8 bytes of the key text cut to 16 bytes (or padded with
// zero bytes when shorter), and the IV is the same 16 bytes, so the same text
// and key always give the same cipher text. Cipher text is standard Base64
// with "=" padding.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

class AESCryptor {
public:
    // The Base64 cipher text of `inputString`; none when the text or the key is empty.
    static std::optional<std::string> Encrypt(std::string_view inputString, std::string_view sKey);

    // The text enciphered in `inputString`; none when either argument is empty, or when
    // the input is not Base64, not whole cipher blocks, or fails the padding check
    // (written with another key or damaged). `error` then says which.
    static std::optional<std::string> Decrypt(std::string_view inputString, std::string_view sKey,
                                              std::string* error = nullptr);
};

}  // namespace quorvane
