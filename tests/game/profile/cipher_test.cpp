#include <gtest/gtest.h>

#include "game/profile/AESCryptor.h"
#include "game/profile/DateTimeText.h"

using namespace quorvane;

namespace {

// Cipher texts made with the OpenSSL command line, e.g. for the short key "key":
//   printf '%s' 'hello' | openssl enc -aes-128-cbc -base64 -A
//       -K 6b657900000000000000000000000000 -iv 6b657900000000000000000000000000
// and for a 20-character key, of which the first 16 bytes take part
// (-K 6162636465666768696a6b6c6d6e6f70 for "abcdefghijklmnopqrst").
struct Vector {
    const char* plain;
    const char* key;
    const char* cipher;
};
const Vector kOpenSslVectors[] = {
    {"hello", "key", "1+mc64kKJxFfTaOb00O/Zw=="},
    // exactly one block: PKCS#7 adds a whole block of padding
    {"0123456789abcdef", "key", "AEwJ9fJtXLyOsJ7JWhMZUcAz1ZAg6ud9LX/so0RAHA8="},
    // UTF-8 text beyond ASCII
    {"Hello, Quorvane! \xEC\x95\x88\xEB\x85\x95", "key", "CxOS+Ej9KxGZXbDAA8MzK8qI5tBPck28evVQla3a0xM="},
    // a 20-character key: only its first 16 bytes take part
    {"UserInfoDataJson", "abcdefghijklmnopqrst", "3nYipbPY59vEs6KrTssWCsiYt+qgTIeW2fJ9J1qIcRw="},
    {"UserInfoDataJson", "abcdefghijklmnop", "3nYipbPY59vEs6KrTssWCsiYt+qgTIeW2fJ9J1qIcRw="},
};

TEST(AESCryptorTest, MatchesOpenSslBothWays) {
    for (const auto& v : kOpenSslVectors) {
        SCOPED_TRACE(v.plain);
        EXPECT_EQ(AESCryptor::Encrypt(v.plain, v.key), v.cipher);
        EXPECT_EQ(AESCryptor::Decrypt(v.cipher, v.key), v.plain);
    }
}

TEST(AESCryptorTest, EmptyTextOrKeyGivesNoResult) {
    EXPECT_EQ(AESCryptor::Encrypt("", "key"), std::nullopt);
    EXPECT_EQ(AESCryptor::Encrypt("hello", ""), std::nullopt);
    EXPECT_EQ(AESCryptor::Decrypt("", "key"), std::nullopt);
    EXPECT_EQ(AESCryptor::Decrypt("1+mc64kKJxFfTaOb00O/Zw==", ""), std::nullopt);
}

TEST(AESCryptorTest, UnreadableCipherTextFailsWithItsReason) {
    struct Case {
        const char* input;
        const char* key;
        const char* reason;
    };
    const Case cases[] = {
        {"this is not base64!", "key", "not Base64"},
        {"1+mc64kKJxFfTaOb00O/Zw=", "key", "not Base64"},   // length not a multiple of 4
        {"1+mc64kKJxFfTaOb=0O/Zw==", "key", "not Base64"},  // padding inside the text
        {"aGVsbG8=", "key", "not whole AES blocks"},        // Base64 of "hello"
        {"1+mc64kKJxFfTaOb00O/Zw==", "another key", "padding check failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::string error;
        EXPECT_EQ(AESCryptor::Decrypt(c.input, c.key, &error), std::nullopt);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(AESCryptorTest, LineBreaksInsideBase64AreSkipped) {
    EXPECT_EQ(AESCryptor::Decrypt("1+mc64kKJxFf\nTaOb00O/Zw==\n", "key"), "hello");
}

TEST(DateTimeTextTest, ReadsTheCommonFormsAsUtc) {
    using namespace std::chrono;
    const auto noon = sys_days{2026y / May / 1} + 12h + 30min;
    struct Case {
        const char* text;
        DateTimeText::TimePoint expected;
    };
    const Case cases[] = {
        {"2026-05-01T12:30:00Z", noon},
        {"2026-05-01 12:30:00", noon},
        {"2026-05-01T12:30", noon},
        {"2026-05-01T21:30:00+09:00", noon},
        {"2026-05-01T12:30:00.250Z", noon + 250ms},
        {"05/01/2026 12:30:00", noon},
        {"5/1/2026 12:30:00 PM", noon},
        {"5/1/2026 12:30:00 AM", noon - 12h},
        {"2026/05/01 12:30:00", noon},
        {"2026-05-01", sys_days{2026y / May / 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DateTimeText::TimePoint read;
        ASSERT_TRUE(DateTimeText::TryParse(c.text, read));
        EXPECT_EQ(read, c.expected);
    }
    for (const char* bad : {"", "tomorrow", "2026-02-30", "13/01/2026 00:00:00", "2026-05-01T25:00:00",
                            "2026-05-01T12:30:00 junk", "05/01/26 12:30:00"}) {
        DateTimeText::TimePoint read;
        EXPECT_FALSE(DateTimeText::TryParse(bad, read)) << bad;
    }
}

TEST(DateTimeTextTest, FormatsWithTheSharedTimeFormat) {
    using namespace std::chrono;
    const auto time = sys_days{2026y / December / 3} + 7h + 5min + 9s + 700ms;
    EXPECT_EQ(DateTimeText::Format(time, "MM/dd/yyyy HH:mm:ss"), "12/03/2026 07:05:09");
    DateTimeText::TimePoint back;
    ASSERT_TRUE(DateTimeText::TryParse("12/03/2026 07:05:09", back));
    EXPECT_EQ(back, floor<seconds>(time));
}

}  // namespace
