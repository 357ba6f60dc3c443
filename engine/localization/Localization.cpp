/*
 * Finds the text for a key by trying the current language, then the fallback, then the key itself.
 * Load merges the store's tables into one map per language and collects problems instead of
 * stopping at the first bad table, and Lookup is the search behind Has and Get. Term goes through
 * the instance set with SetCurrent, so code without a Localization at hand can ask for text.
 */
#include "engine/localization/Localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/resources/ResourceStore.h"

namespace engine {

namespace {
// Not owned: whoever sets it must keep the object alive, or set null before it goes.
Localization* g_current = nullptr;
}

Localization* Localization::Current() { return g_current; }
void Localization::SetCurrent(Localization* localization) { g_current = localization; }

std::vector<std::string> Localization::Load(ResourceStore& store, std::string language, std::string fallback) {
    std::vector<std::string> problems;
    m_language = language.empty() ? ChooseLanguage("", SystemLocaleName()) : std::move(language);
    m_fallback = std::move(fallback);
    for (const std::string& name : store.ListKind("LocalizationTable", "Localization", &problems)) {
        const nlohmann::json* doc = store.LoadJson(name);
        const std::string where = "assets/" + name + ".json";
        if (!doc->contains("language") || !(*doc)["language"].is_string()) {
            problems.push_back(where + ": \"language\" must be a string");
            continue;
        }
        if (!doc->contains("terms") || !(*doc)["terms"].is_object()) {
            problems.push_back(where + ": \"terms\" must be an object of key to text");
            continue;
        }
        // Creates the language's table at need and keeps earlier terms, so several files may share
        // a language; a key met again takes the later text.
        auto& table = m_tables[(*doc)["language"].get<std::string>()];
        for (auto& [key, value] : (*doc)["terms"].items()) {
            if (!value.is_string()) {
                problems.push_back(where + ": term \"" + key + "\" must be a string");
                // Only this term is skipped; the rest of the table still loads.
                continue;
            }
            table[key] = value.get<std::string>();
        }
    }
    return problems;
}

const std::string* Localization::Lookup(const std::string& language, std::string_view key) const {
    auto t = m_tables.find(language);
    if (t == m_tables.end()) return nullptr;
    auto it = t->second.find(key);
    // The pointer refers into m_tables, so it must not be kept past a change to that entry.
    return it == t->second.end() ? nullptr : &it->second;
}

bool Localization::Has(std::string_view key) const { return Lookup(m_language, key) || Lookup(m_fallback, key); }

std::string Localization::Get(std::string_view key) const {
    if (const std::string* s = Lookup(m_language, key)) return *s;
    if (const std::string* s = Lookup(m_fallback, key)) return *s;
    return std::string(key);
}

// Arguments are inserted as they are and not scanned for placeholders again. With "3" and "10",
// "{0} of {1}" gives "3 of 10".
std::string Localization::Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                const std::string_view digits = pattern.substr(i + 1, close - i - 1);
                // More digits than any argument list can reach is no placeholder (and would
                // overflow the index): it stays as written, like one with no argument.
                bool numeric = digits.size() <= 9 && digits.find_first_not_of("0123456789") == std::string_view::npos;
                if (numeric) {
                    size_t index = 0;
                    for (char d : digits) index = index * 10 + static_cast<size_t>(d - '0');
                    if (index < args.size()) {
                        out += args[index];
                        // Moves to the closing brace; the loop's ++i then steps past it.
                        i = close;
                        continue;
                    }
                }
            }
        }
        // Copies a single character when no placeholder matched, so in "{a{0}" the first brace
        // stays and the inner {0} is still replaced.
        out += pattern[i];
    }
    return out;
}

std::string Localization::ChooseLanguage(std::string_view requested, const char* localeName) {
    if (!requested.empty()) return std::string(requested);
    std::string_view locale = localeName ? localeName : "";
    // "ko_KR.UTF-8", "ko_KR", "ko.UTF-8@euro", "ko": the letters before the first separator.
    const size_t end = locale.find_first_of("_.@-");
    // With no separator, end is npos and substr takes the whole name.
    std::string language(locale.substr(0, end));
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "ko_KR.UTF-8" gives "ko"; "POSIX" is too long and "C" is excluded by name, so both give
    // "en".
    const bool letters = !language.empty() && language.size() <= 3 &&
                         std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return letters && language != "c" ? language : "en";
}

const char* Localization::SystemLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return nullptr;
}

std::string Localization::Term(std::string_view key) {
    const Localization* current = Current();
    // Without a current localization the text is empty; with one, an unknown key comes back as
    // itself through Get.
    return current ? current->Get(key) : std::string();
}

void Localization::SetTerm(const std::string& language, const std::string& key, std::string text) {
    m_tables[language][key] = std::move(text);
}

}  // namespace engine
