/*
 * Enciphers and deciphers whole files with DES in CBC mode, with variants that take or give an XML
 * document or a string. Reading goes through DecipherFile, which loads the file and runs RunDes;
 * writing runs RunDes in memory and then WriteWholeFile. An output file is therefore opened only
 * once its content is ready, so a wrong key or unreadable input leaves it untouched, and input and
 * output may be the same path. Failures return false or no value, with a message in `error` where
 * the caller passed one.
 */
#include "game/profile/DESCryptor.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace quorvane {

namespace fs = std::filesystem;

namespace {

constexpr size_t kKeySize = 8;

// Single DES lives in OpenSSL's legacy provider. It is loaded into a library
// context of its own, so the rest of the program keeps OpenSSL's defaults.
class DesCbc {
public:
    // Built on first use and kept for the rest of the run, so a failed provider load is not tried
    // again and Cipher() stays null.
    static const DesCbc& Get() {
        static const DesCbc instance;
        return instance;
    }
    const EVP_CIPHER* Cipher() const { return m_cipher; }

    DesCbc(const DesCbc&) = delete;
    DesCbc& operator=(const DesCbc&) = delete;

private:
    DesCbc() {
        m_context = OSSL_LIB_CTX_new();
        if (!m_context) return;
        m_legacy = OSSL_PROVIDER_load(m_context, "legacy");
        // Loading a provider by name turns off OpenSSL's automatic loading of the default one in
        // this context, so both are loaded explicitly.
        m_default = OSSL_PROVIDER_load(m_context, "default");
        if (m_legacy && m_default) m_cipher = EVP_CIPHER_fetch(m_context, "DES-CBC", nullptr);
    }
    ~DesCbc() {
        // Released in reverse order: the cipher comes from a provider, and the providers belong to
        // the context. The free calls accept null after a partial set-up.
        EVP_CIPHER_free(m_cipher);
        if (m_default) OSSL_PROVIDER_unload(m_default);
        if (m_legacy) OSSL_PROVIDER_unload(m_legacy);
        OSSL_LIB_CTX_free(m_context);
    }

    OSSL_LIB_CTX* m_context = nullptr;
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    EVP_CIPHER* m_cipher = nullptr;
};

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Counts bytes, not letters. Seven letters of which one is "é" make 8 bytes in UTF-8, yet fail for
// not being ASCII.
bool CheckKey(std::string_view sKey, std::string* error) {
    bool ascii = true;
    for (char c : sKey) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (sKey.size() != kKeySize || !ascii) return Fail(error, "the DES key must be exactly 8 ASCII characters");
    return true;
}

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

bool RunDes(bool encrypt, std::string_view sKey, const std::string& in, std::string& out, std::string* error) {
    // Must run before the cipher is set up: OpenSSL reads 8 bytes from the key pointer, which
    // serves as the IV too, without knowing the length.
    if (!CheckKey(sKey, error)) return false;
    const EVP_CIPHER* cipher = DesCbc::Get().Cipher();
    if (!cipher) return Fail(error, "DES-CBC is not available (the OpenSSL legacy provider could not be loaded)");
    const auto* key = reinterpret_cast<const unsigned char*>(sKey.data());
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, key, encrypt ? 1 : 0) != 1)
        return Fail(error, "the DES cipher could not be set up");
    // Leaves room for the padding, which adds 1 to 8 bytes: 20 bytes of text become 24 in a buffer
    // of 36, and empty text becomes 8.
    std::vector<unsigned char> buffer(in.size() + 2 * kKeySize);
    int written = 0, finalWritten = 0;
    if (EVP_CipherUpdate(ctx.get(), buffer.data(), &written, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), buffer.data() + written, &finalWritten) != 1)
        return Fail(error, encrypt ? "the DES cipher failed"
                                   : "the text does not decipher (another key, or not DES cipher text)");
    // `out` is assigned only on success, so a failed call leaves its earlier content.
    out.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(written + finalWritten));
    return true;
}

bool ReadWholeFile(const fs::path& file, std::string& out, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot open " + file.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file sets the fail bit on `bytes`, not on `in`, so it reads as an empty string and
    // succeeds.
    if (in.bad()) return Fail(error, "cannot read " + file.string());
    out = bytes.str();
    return true;
}

bool WriteWholeFile(const fs::path& file, const std::string& bytes, std::string* error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(error, "cannot create " + file.string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, is still
    // caught by the test below.
    out.close();
    if (!out) return Fail(error, "cannot write " + file.string());
    return true;
}

// The deciphered content of a file; the message names the file.
bool DecipherFile(const fs::path& file, std::string_view sKey, std::string& out, std::string* error) {
    std::string cipher;
    if (!ReadWholeFile(file, cipher, error)) return false;
    // Read errors already name the file; only cipher errors get the prefix. The new message is
    // built in full before Fail overwrites `*error`.
    if (!RunDes(false, sKey, cipher, out, error)) return Fail(error, file.string() + ": " + (error ? *error : ""));
    return true;
}

}  // namespace

bool DESCryptor::EncryptFile(const fs::path& sInputFilename, const fs::path& sOutputFilename, std::string_view sKey,
                             std::string* error) {
    std::string plain, cipher;
    // The key is checked first, so a bad key is reported before the input file is touched.
    if (!CheckKey(sKey, error) || !ReadWholeFile(sInputFilename, plain, error)) return false;
    return RunDes(true, sKey, plain, cipher, error) && WriteWholeFile(sOutputFilename, cipher, error);
}

bool DESCryptor::DecryptFile(const fs::path& sInputFilename, const fs::path& sOutputFilename, std::string_view sKey,
                             std::string* error) {
    std::string plain;
    return DecipherFile(sInputFilename, sKey, plain, error) && WriteWholeFile(sOutputFilename, plain, error);
}

bool DESCryptor::TryReadDecryptFile(const fs::path& sInputFilename, pugi::xml_document& xmlDoc, std::string_view sKey,
                                    std::string* error) {
    std::string plain;
    if (!DecipherFile(sInputFilename, sKey, plain, error)) return false;
    // load_buffer replaces what xmlDoc held and copies the text, so the document does not depend
    // on `plain`. Empty text counts as a parse failure.
    const pugi::xml_parse_result parsed = xmlDoc.load_buffer(plain.data(), plain.size());
    if (!parsed)
        return Fail(error, sInputFilename.string() + ": not an XML document (" + parsed.description() + " at offset " +
                               std::to_string(parsed.offset) + ")");
    return true;
}

bool DESCryptor::WriteEncryptFile(const pugi::xml_document& xmlDoc, const fs::path& sOutputFilename,
                                  std::string_view sKey, std::string* error) {
    std::ostringstream text;
    // Saved with pugixml's default formatting, so indentation may differ from that of the file the
    // document came from.
    xmlDoc.save(text);
    std::string cipher;
    return RunDes(true, sKey, text.str(), cipher, error) && WriteWholeFile(sOutputFilename, cipher, error);
}

bool DESCryptor::TryReadDecryptFile(const fs::path& sInputFilename, std::string_view sKey, std::string& result,
                                    std::string* error) {
    if (!DecipherFile(sInputFilename, sKey, result, error)) {
        // Needed because DecipherFile leaves `result` as it was on failure.
        result.clear();
        return false;
    }
    // A file that deciphers to empty text also gives false, with `error` unchanged.
    // ReadDecryptFile returns an empty string for the same file.
    return !result.empty();
}

std::optional<std::string> DESCryptor::ReadDecryptFile(const fs::path& sInputFilename, std::string_view sKey,
                                                       std::string* error) {
    std::string plain;
    if (!DecipherFile(sInputFilename, sKey, plain, error)) return std::nullopt;
    return plain;
}

std::optional<std::string> DESCryptor::ReadDecryptFile(const engine::AssetFile& sInputTextAsset, std::string_view sKey,
                                                       std::string* error) {
    std::string plain;
    if (!DecipherFile(sInputTextAsset.path, sKey, plain, error)) {
        // Puts the asset's relative path before a message that already holds the full path.
        // `*error` has been set by the failed DecipherFile.
        if (error) *error = "text asset " + sInputTextAsset.RelativePath() + ": " + *error;
        return std::nullopt;
    }
    return plain;
}

}  // namespace quorvane
