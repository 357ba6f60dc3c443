// File and document operations with DES (CBC mode, PKCS#7 padding), kept ready
// for enciphered data files; the game does not call them. The key and the IV are
// both the ASCII bytes of the key text, which must be exactly 8 characters.
//
// Every operation closes its files before it returns. A key that is not 8 ASCII
// characters, a missing input, an unwritable output or a text that does not
// decipher fails the operation with `error` naming what and where.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "engine/resources/ResourceStore.h"

namespace quorvane {

class DESCryptor {
public:
    // Enciphers the whole input file into the output file (created or overwritten).
    static bool EncryptFile(const std::filesystem::path& sInputFilename, const std::filesystem::path& sOutputFilename,
                            std::string_view sKey, std::string* error = nullptr);
    // Deciphers the input file and writes the text to the output file.
    static bool DecryptFile(const std::filesystem::path& sInputFilename, const std::filesystem::path& sOutputFilename,
                            std::string_view sKey, std::string* error = nullptr);
    // Loads `xmlDoc` from the deciphered content of the file; true when done.
    static bool TryReadDecryptFile(const std::filesystem::path& sInputFilename, pugi::xml_document& xmlDoc,
                                   std::string_view sKey, std::string* error = nullptr);
    // Saves the document into the output file, enciphered.
    static bool WriteEncryptFile(const pugi::xml_document& xmlDoc, const std::filesystem::path& sOutputFilename,
                                 std::string_view sKey, std::string* error = nullptr);
    // Deciphers the file into `result`; true when that text is not empty.
    static bool TryReadDecryptFile(const std::filesystem::path& sInputFilename, std::string_view sKey,
                                   std::string& result, std::string* error = nullptr);
    // The deciphered text of the file; none when it cannot be read or deciphered.
    static std::optional<std::string> ReadDecryptFile(const std::filesystem::path& sInputFilename,
                                                      std::string_view sKey, std::string* error = nullptr);
    // The deciphered text of a text asset shipped with the game.
    static std::optional<std::string> ReadDecryptFile(const engine::AssetFile& sInputTextAsset, std::string_view sKey,
                                                      std::string* error = nullptr);
};

}  // namespace quorvane
