/*
 * Checks that DESCryptor's files match DES-CBC output made with OpenSSL, and that _XmlManager
 * turns records into XML and back. The cipher tests work on files in a temporary directory: known
 * bytes in both directions, a pugixml document, then a table of failures with the message each
 * must give. The record tests send types described by VisitXml through Serialize and Deserialize,
 * and collect log lines in a vector, because unknown input is logged and is not an error.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/profile/DESCryptor.h"
#include "game/profile/_XmlManager.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;
namespace fs = std::filesystem;

namespace {

// DES takes eight key bytes. The same eight serve as the IV, so the command below gives one hex
// value for both -K and -iv.
constexpr const char* kKey = "Qv8Key!!";
// 21 bytes, so padding adds three and the cipher text is 24 bytes long: three DES blocks, 48 hex
// digits.
constexpr const char* kPlain = "<Root><A>1</A></Root>";
// printf '%s' '<Root><A>1</A></Root>' | openssl enc -des-cbc -provider legacy -provider default
//     -K 5176384b65792121 -iv 5176384b65792121 | xxd -p
constexpr const char* kOpenSslCipherHex = "58e81c92ea8845b58a60d236075eb8b2ddb01d63234fe522";

std::string FromHex(std::string_view hex) {
    std::string bytes;
    // Takes two digits a step, so "58e8" gives the bytes 0x58 and 0xe8. The bound i + 1 leaves out
    // an odd last digit instead of reading a short pair.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    // Inserting an empty buffer sets failbit on text but does not throw, so an empty file and one
    // that cannot be opened both give an empty string.
    text << in.rdbuf();
    return text.str();
}
void WriteFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

class DESCryptorTest : public testing::Test {
protected:
    fs::path File(const char* name) const { return dir.path() / name; }
    testing_support::TempDir dir;
};

TEST_F(DESCryptorTest, FilesMatchOpenSslBothWays) {
    WriteFile(File("plain.xml"), kPlain);
    std::string error;
    ASSERT_TRUE(DESCryptor::EncryptFile(File("plain.xml"), File("cipher.bin"), kKey, &error)) << error;
    EXPECT_EQ(ReadFile(File("cipher.bin")), FromHex(kOpenSslCipherHex));

    // Deciphers OpenSSL's bytes and not cipher.bin, so a mistake made alike in both directions
    // cannot cancel itself out.
    WriteFile(File("openssl.bin"), FromHex(kOpenSslCipherHex));
    ASSERT_TRUE(DESCryptor::DecryptFile(File("openssl.bin"), File("back.xml"), kKey, &error)) << error;
    EXPECT_EQ(ReadFile(File("back.xml")), kPlain);
    EXPECT_EQ(DESCryptor::ReadDecryptFile(File("openssl.bin"), kKey), kPlain);
    std::string text;
    EXPECT_TRUE(DESCryptor::TryReadDecryptFile(File("openssl.bin"), kKey, text));
    EXPECT_EQ(text, kPlain);
}

TEST_F(DESCryptorTest, XmlDocumentsGoThroughEnciphered) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<Settings><Volume>0.5</Volume></Settings>"));
    std::string error;
    ASSERT_TRUE(DESCryptor::WriteEncryptFile(doc, File("doc.bin"), kKey, &error)) << error;
    EXPECT_EQ(ReadFile(File("doc.bin")).find("Volume"), std::string::npos);

    pugi::xml_document read;
    ASSERT_TRUE(DESCryptor::TryReadDecryptFile(File("doc.bin"), read, kKey, &error)) << error;
    EXPECT_STREQ(read.child("Settings").child("Volume").text().get(), "0.5");

    // a text asset shipped with the game
    const engine::AssetFile asset{"Data/Settings", ".bin", File("doc.bin")};
    const auto text = DESCryptor::ReadDecryptFile(asset, kKey, &error);
    ASSERT_TRUE(text) << error;
    EXPECT_NE(text->find("<Volume>0.5</Volume>"), std::string::npos);
}

TEST_F(DESCryptorTest, FailuresNameWhatAndWhere) {
    WriteFile(File("plain.txt"), "hello");
    WriteFile(File("empty.bin"), "");
    WriteFile(File("openssl.bin"), FromHex(kOpenSslCipherHex));
    WriteFile(File("notxml.bin"), "");
    // Replaces the empty file with enciphered "hello". That deciphers without trouble, so the "not
    // XML" case fails in the parser and not in the cipher.
    ASSERT_TRUE(DESCryptor::EncryptFile(File("plain.txt"), File("notxml.bin"), kKey));
    struct Case {
        const char* what;
        std::function<bool(std::string*)> run;
        std::string message;
    };
    // The wrong key has eight characters like the right one, so it passes the length check and
    // fails in deciphering. An empty file fails too, since padding gives even an empty text one
    // whole block of eight bytes.
    const Case cases[] = {
        {"short key",
         [&](std::string* e) { return DESCryptor::EncryptFile(File("plain.txt"), File("o.bin"), "short", e); },
         "exactly 8 ASCII characters"},
        {"long key",
         [&](std::string* e) {
             return DESCryptor::DecryptFile(File("openssl.bin"), File("o.txt"), "much too long", e);
         },
         "exactly 8 ASCII characters"},
        {"missing input",
         [&](std::string* e) { return DESCryptor::EncryptFile(File("none.txt"), File("o.bin"), kKey, e); },
         "cannot open " + File("none.txt").string()},
        {"unwritable output",
         [&](std::string* e) { return DESCryptor::EncryptFile(File("plain.txt"), File("no/dir/o.bin"), kKey, e); },
         "cannot create"},
        {"wrong key",
         [&](std::string* e) { return DESCryptor::ReadDecryptFile(File("openssl.bin"), "otherkey", e).has_value(); },
         File("openssl.bin").string() + ": the text does not decipher"},
        {"not XML",
         [&](std::string* e) {
             pugi::xml_document d;
             return DESCryptor::TryReadDecryptFile(File("notxml.bin"), d, kKey, e);
         },
         "not an XML document"},
        {"empty text",
         [&](std::string* e) {
             std::string r;
             return DESCryptor::TryReadDecryptFile(File("empty.bin"), kKey, r, e);
         },
         "does not decipher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(c.run(&error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// --- XML records -------------------------------------------------------------

enum class Tier { Low = 0, High = 1 };

// A record names its element in XmlTypeName and lists its fields in VisitXml, one list for writing
// and reading. A field left out of VisitXml would be lost on the way without a compile error.
struct Reward {
    static constexpr const char* XmlTypeName = "Reward";
    std::string Item;
    int Count = 0;
    template <class V>
    void VisitXml(V& v) {
        v("Item", Item);
        v("Count", Count);
    }
    bool operator==(const Reward&) const = default;
};

// Covers the kinds of field a record can mix: text, numbers, bool, enum, a list of numbers, a list
// of records and a nested record. List items become elements named after their type, int or
// Reward.
struct Chest {
    static constexpr const char* XmlTypeName = "Chest";
    std::string Name;
    int Level = 0;
    float Weight = 0;
    bool IsOpen = false;
    Tier tier = Tier::Low;
    std::vector<int> Stages;
    std::vector<Reward> Rewards;
    Reward Bonus;
    template <class V>
    void VisitXml(V& v) {
        v("Name", Name);
        v("Level", Level);
        v("Weight", Weight);
        v("IsOpen", IsOpen);
        v("tier", tier);
        v("Stages", Stages);
        v("Rewards", Rewards);
        v("Bonus", Bonus);
    }
    bool operator==(const Chest&) const = default;
};

class XmlManagerTest : public testing::Test {
protected:
    void SetUp() override {
        wasEnabled = engine::Log::Enabled();
        engine::Log::SetEnabled(true);
        engine::Log::SetSink([this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        // The sink holds this fixture's address, so it has to go before the fixture is destroyed.
        engine::Log::SetSink({});
        engine::Log::SetEnabled(wasEnabled);
    }
    std::vector<std::string> lines;
    bool wasEnabled = false;
};

TEST_F(XmlManagerTest, RecordsGoThereAndBack) {
    const Chest chest{"Gold & <Silver>", 7, 0.1f, true, Tier::High, {1, 2}, {{"PROJ_1", 2}, {"PROJ_2", 1}},
                      {"COIN", 50}};
    const std::string xml = _XmlManager::Serialize(chest);
    EXPECT_NE(xml.find("<Chest xmlns:xsi="), std::string::npos) << xml;
    // 0.1f is not exactly one tenth. The writer uses the short form, and comparing the whole
    // record below shows that it reads back as the same float.
    EXPECT_NE(xml.find("<Weight>0.1</Weight>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Stages>\n    <int>1</int>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Reward>\n      <Item>PROJ_1</Item>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Gold &amp; &lt;Silver&gt;"), std::string::npos) << xml;

    std::string error;
    const auto back = _XmlManager::Deserialize<Chest>(xml, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, chest);
    // Nothing is logged, so the reader accepts what the writer makes, the xmlns:xsi attribute
    // included.
    EXPECT_TRUE(lines.empty());
}

TEST_F(XmlManagerTest, UnknownNodesAndAttributesAreLoggedAndReadingGoesOn) {
    const auto chest =
        _XmlManager::Deserialize<Chest>(R"(<Chest xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" color="red">)"
                                        R"(<Name>Box</Name><Colour>blue</Colour><Level kind="x">3</Level></Chest>)");
    ASSERT_TRUE(chest);
    EXPECT_EQ(chest->Name, "Box");
    EXPECT_EQ(chest->Level, 3);
    EXPECT_EQ(chest->Weight, 0);  // missing: kept
    // Colour comes before Level in the text but is logged after Level's attribute: leftover nodes
    // are reported once the known fields have been read.
    EXPECT_EQ(lines, (std::vector<std::string>{"Unknown attribute color='red'", "Unknown attribute kind='x'",
                                               "Unknown Node:Colour\tblue"}));
}

TEST_F(XmlManagerTest, OtherTextsGiveNothing) {
    std::string error;
    // Another root element counts as absence, not failure: no record and no message. This call
    // comes first because the later ones fill error.
    EXPECT_FALSE(_XmlManager::Deserialize<Chest>("<Reward><Item>x</Item></Reward>", &error));
    EXPECT_EQ(error, "");  // no such record
    EXPECT_FALSE(_XmlManager::Deserialize<Chest>("<Chest><Name>", &error));
    EXPECT_NE(error.find("not XML"), std::string::npos) << error;
    // A value that does not read refuses the whole record, unlike a missing one, which keeps its
    // default. The message gives the element's path.
    EXPECT_FALSE(_XmlManager::Deserialize<Chest>("<Chest><Level>many</Level></Chest>", &error));
    EXPECT_NE(error.find("/Chest/Level: 'many' does not read as int"), std::string::npos) << error;
}

}  // namespace
