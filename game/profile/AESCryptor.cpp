/*
 * Turns text into Base64 cipher text and back through OpenSSL's EVP interface. Encrypt runs the
 * cipher and then ToBase64; Decrypt goes the other way, checking the Base64 and the block size
 * before deciphering. Both derive the key through MakeKey, so its cutting and padding rule is part
 * of the stored format: changing it makes existing cipher text unreadable. No state is kept
 * between calls.
 */
#include "game/profile/AESCryptor.h"

#include <array>
#include <memory>
#include <vector>

#include <openssl/evp.h>

namespace quorvane {

namespace {

constexpr size_t kKeySize = 16;
constexpr size_t kBlockSize = 16;

using Bytes = std::vector<unsigned char>;
using Key = std::array<unsigned char, kKeySize>;

// The key text's bytes, cut to 16 or padded with zero bytes; also used as the IV.
Key MakeKey(std::string_view sKey) {
    // The braces zero the array, which supplies the padding. A 20-byte key text gives the same key
    // as its first 16 bytes alone.
    Key key{};
    for (size_t i = 0; i < key.size() && i < sKey.size(); ++i) key[i] = static_cast<unsigned char>(sKey[i]);
    return key;
}

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Runs AES-128-CBC with PKCS#7 over `in`. False when the padding check fails on deciphering.
bool RunCipher(bool encrypt, const Key& key, const unsigned char* in, size_t size, Bytes& out) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    // OpenSSL takes no key length here and reads 16 bytes from each pointer, which the fixed-size
    // Key guarantees. The same pointer serves as key and IV.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), key.data(), encrypt ? 1 : 0) != 1)
        return false;
    // Padding adds 1 to 16 bytes, so one extra block is enough: 16 bytes of text become 32, and 5
    // bytes become 16 in a buffer of 21. The resize below cuts the rest.
    out.assign(size + kBlockSize, 0);
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in, static_cast<int>(size)) != 1) return false;
    // The final call writes behind what the update wrote. On enciphering it adds the padding
    // block; on deciphering it checks and strips the padding.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalWritten) != 1) return false;
    out.resize(static_cast<size_t>(written + finalWritten));
    return true;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const Bytes& bytes) {
    std::string out;
    // Rounds up to whole groups of three bytes: 16 bytes give 18 / 3 * 4 = 24 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        // Three bytes form a 24-bit group read as four 6-bit indexes. The two bytes 4D 61 (hex)
        // make 4D6100, the indexes 19, 22 and 4, and so "TWE=".
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (n > 1) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) group |= bytes[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard Base64 with "=" padding. White space between the characters is
// skipped (a value copied by hand may carry line breaks); anything else that is
// not of the alphabet, a length that is not a multiple of 4, or padding
// anywhere but at the end fails.
bool FromBase64(std::string_view text, Bytes& out) {
    std::string chars;
    chars.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') chars += c;
    // Counted after white space is dropped, so line breaks do not upset the multiple of 4.
    if (chars.size() % 4 != 0) return false;
    out.clear();
    out.reserve(chars.size() / 4 * 3);
    for (size_t i = 0; i < chars.size(); i += 4) {
        const bool last = i + 4 == chars.size();
        int padding = 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = chars[i + k];
            if (c == '=') {
                // only the last one or two characters of the last group
                if (!last || k < 2) return false;
                ++padding;
                // An empty 6-bit place keeps the earlier bits aligned: "TWE=" gives 4D6100 again,
                // and the padding count leaves out the third byte.
                group <<= 6;
                continue;
            }
            // A character after "=" within the group fails, as in "TW=E".
            if (padding > 0) return false;
            const int v = Base64Value(c);
            if (v < 0) return false;
            group = (group << 6) | static_cast<uint32_t>(v);
        }
        out.push_back(static_cast<unsigned char>(group >> 16));
        if (padding < 2) out.push_back(static_cast<unsigned char>(group >> 8));
        if (padding < 1) out.push_back(static_cast<unsigned char>(group));
    }
    return true;
}

void SetError(std::string* error, const char* message) {
    if (error) *error = message;
}

}  // namespace

std::optional<std::string> AESCryptor::Encrypt(std::string_view inputString, std::string_view sKey) {
    if (inputString.empty() || sKey.empty()) return std::nullopt;
    Bytes cipher;
    if (!RunCipher(true, MakeKey(sKey), reinterpret_cast<const unsigned char*>(inputString.data()), inputString.size(),
                   cipher))
        return std::nullopt;
    return ToBase64(cipher);
}

std::optional<std::string> AESCryptor::Decrypt(std::string_view inputString, std::string_view sKey,
                                               std::string* error) {
    if (inputString.empty() || sKey.empty()) {
        SetError(error, "no text or no key");
        return std::nullopt;
    }
    Bytes cipher;
    if (!FromBase64(inputString, cipher)) {
        SetError(error, "the text is not Base64");
        return std::nullopt;
    }
    // Input of nothing but white space passes FromBase64 with no bytes, so emptiness is tested
    // again here. "TWE=" decodes to 2 bytes and is refused as well.
    if (cipher.empty() || cipher.size() % kBlockSize != 0) {
        SetError(error, "the text is not whole AES blocks");
        return std::nullopt;
    }
    Bytes plain;
    if (!RunCipher(false, MakeKey(sKey), cipher.data(), cipher.size(), plain)) {
        SetError(error, "the padding check failed (written with another key, or damaged)");
        return std::nullopt;
    }
    return std::string(plain.begin(), plain.end());
}

}  // namespace quorvane
