// Localization terms: key -> text for the current language, from the tables
// under assets/Localization/<lang>.json:
//   {"kind": "LocalizationTable", "language": "en", "terms": {"Common/Notice": "Notice", ...}}
// A key missing from the current language falls back to the default language
// (English), then to the key itself (so a missing term is visible, never empty;
// the shipped tables give every key the game shows an English text).
// The language is the one asked for (--lang), else the system locale's
// (LANG=ko_KR.UTF-8 -> "ko"), else English.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ResourceStore;

class Localization {
public:
    static Localization* Current();
    static void SetCurrent(Localization* localization);

    // Loads every table of the store. Problems are returned one line each.
    // An empty language is chosen by ChooseLanguage from the system's locale (SystemLocaleName).
    std::vector<std::string> Load(ResourceStore& store, std::string language, std::string fallbackLanguage = "en");
    void SetLanguage(std::string language) { m_language = std::move(language); }
    const std::string& Language() const { return m_language; }

    bool Has(std::string_view key) const;
    std::string Get(std::string_view key) const;
    // Replaces {0}, {1} ... in a term with the arguments.
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);

    // The language to use: `requested` when given, else the language part of a
    // locale name such as "ko_KR.UTF-8" (LANG), else "en" ("C", "POSIX", empty).
    static std::string ChooseLanguage(std::string_view requested, const char* localeName);
    // The locale the system names for messages: the first of LC_ALL, LC_MESSAGES
    // and LANG that is set and not empty, as the C library orders them; null when none is.
    static const char* SystemLocaleName();
    // The text of `key` in the current localization; empty when there is none.
    static std::string Term(std::string_view key);

    void SetTerm(const std::string& language, const std::string& key, std::string text);

private:
    const std::string* Lookup(const std::string& language, std::string_view key) const;
    std::map<std::string, std::map<std::string, std::string, std::less<>>> m_tables;
    std::string m_language = "en";
    std::string m_fallback = "en";
};

}  // namespace engine
