/*
 * Wraps OpenSSL's random generator, digests and constant-time comparison for the rest of the
 * server. Results leave as lower-case hex, so they can be stored and compared as plain text, and a
 * failing OpenSSL call throws instead of yielding a weak or partial value.
 */
#include "server/Security.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace qvserver {

namespace {

std::string Hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // High half first: the byte 0x3f becomes "3f".
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

}  // namespace

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    // The buffer is used only on a result of 1; otherwise it may not hold random bytes.
    if (RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("the system's random generator failed");
    return Hex(buf.data(), bytes);
}

std::string SaltedHash(const std::string& salt, const std::string& text) {
    const std::string in = salt + ":" + text;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(in.data(), in.size(), md, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return Hex(md, len);
}

std::string SecretHash(const std::string& salt, const std::string& secret, int iterations) {
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), sizeof out, out) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return Hex(out, sizeof out);
}

bool SameText(const std::string& a, const std::string& b) {
    // CRYPTO_memcmp needs equal lengths, so a difference in length shows at once.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace qvserver
