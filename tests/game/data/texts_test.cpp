// The shipped texts: every key the game shows has a text in Korean and in
// English. Reads the real assets/ and the game's sources, so a key added to the
// code, to a scene or to the catalogue without its texts fails here by name.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/ui/RichText.h"
#include "game/core/GLOBAL.h"
#include "game/data/DataManager.h"
#include "tests/game/data/DataTestSupport.h"

using namespace quorvane;
using data_test::json;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kLanguages = {"en", "ko"};

// language -> key -> text, over every table under assets/Localization.
using Tables = std::map<std::string, std::map<std::string, std::string>>;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads every localization table; a key given by two tables of one language is
// reported, since which text wins would depend on the load order.
Tables LoadTables(std::vector<std::string>* problems) {
    Tables tables;
    std::map<std::string, std::map<std::string, std::string>> from;  // language -> key -> file
    for (const auto& entry : fs::directory_iterator(testing_support::SourceAssets() / "Localization")) {
        if (entry.path().extension() != ".json") continue;
        const json doc = json::parse(ReadText(entry.path()));
        if (doc.value("kind", "") != "LocalizationTable") continue;
        const std::string language = doc.at("language").get<std::string>();
        for (const auto& [key, text] : doc.at("terms").items()) {
            const std::string file = entry.path().filename().string();
            if (auto it = from[language].find(key); it != from[language].end())
                problems->push_back(language + ": \"" + key + "\" in both " + it->second + " and " + file);
            from[language][key] = file;
            tables[language][key] = text.get<std::string>();
        }
    }
    return tables;
}

// The placeholders {0}, {1} ... a text fills in.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> out;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        const std::string inside = text.substr(open + 1, close - open - 1);
        if (!inside.empty() && inside.find_first_not_of("0123456789") == std::string::npos)
            out.insert(text.substr(open, close - open + 1));
    }
    return out;
}

// The string literals of a C++ source, each with whether it is the first
// argument of a Term(...) call. Comments and character literals are passed over.
std::vector<std::pair<std::string, bool>> StringLiterals(const std::string& src) {
    std::vector<std::pair<std::string, bool>> out;
    for (size_t i = 0; i < src.size(); ++i) {
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos) break;
        } else if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (src[i] == '\'') {
            for (++i; i < src.size() && src[i] != '\''; ++i)
                if (src[i] == '\\') ++i;
        } else if (src[i] == '"') {
            size_t before = i;
            while (before > 0 && (src[before - 1] == ' ' || src[before - 1] == '\t')) --before;
            const bool term =
                before >= 5 && src.compare(before - 5, 5, "Term(") == 0 &&
                (before == 5 || !(std::isalnum(static_cast<unsigned char>(src[before - 6])) || src[before - 6] == '_'));
            std::string literal;
            for (++i; i < src.size() && src[i] != '"'; ++i) {
                if (src[i] == '\\' && i + 1 < src.size()) literal += src[i++];
                literal += src[i];
            }
            out.emplace_back(std::move(literal), term);
        }
    }
    return out;
}

// The families of keys whose literals are keys wherever they stand (a key table, a constant).
bool IsWholeKeyOfAFamily(const std::string& literal) {
    static const char* const families[] = {"Common/", "Message/", "Tutorial/", "Skill/",     "UI/",         "Class/",
                                           "Item/",   "Boss/",    "Monster/",  "Challenge/", "Leaderboard/"};
    for (const char* family : families)
        if (literal.rfind(family, 0) == 0 && literal.size() > std::strlen(family))
            return literal.find_first_of("\\{}<> \t\n") == std::string::npos;
    return false;
}

// Every key the game's sources name: a literal passed to Term(...), and every
// string literal that is a whole key of one of the families ("Message/9",
// "Common/확인", "UI/Start" ...). A literal that ends with '/' or '_' starts a
// key built at run time; those are listed from the game's tables in the test below.
std::map<std::string, std::string> KeysNamedByTheCode() {
    std::map<std::string, std::string> keys;  // key -> first file naming it
    const fs::path game = testing_support::SourceAssets().parent_path() / "game";
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        for (const auto& [literal, inTerm] : StringLiterals(ReadText(entry.path()))) {
            if (literal.empty() || literal.back() == '/' || literal.back() == '_') continue;
            if (inTerm || IsWholeKeyOfAFamily(literal))
                keys.emplace(literal, fs::relative(entry.path(), game.parent_path()).string());
        }
    }
    return keys;
}

// Every "term" of a LocalizedLabel in a scene or template asset, and every
// other component's member that names a term ("onTerm", "offTerm").
std::map<std::string, std::string> KeysNamedByTheAssets() {
    std::map<std::string, std::string> keys;  // key -> asset file
    std::function<void(const json&, const std::string&)> walk = [&](const json& j, const std::string& file) {
        if (j.is_object()) {
            if (j.value("type", "") == "LocalizedLabel" && j.contains("term") && j["term"].is_string())
                keys.emplace(j["term"].get<std::string>(), file);
            for (const auto& [name, value] : j.items())
                if (name.size() > 4 && name.compare(name.size() - 4, 4, "Term") == 0 && value.is_string())
                    keys.emplace(value.get<std::string>(), file);
            for (const auto& [k, v] : j.items()) walk(v, file);
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v, file);
        }
    };
    for (const auto& entry : fs::recursive_directory_iterator(testing_support::SourceAssets())) {
        if (entry.path().extension() != ".json") continue;
        walk(json::parse(ReadText(entry.path())), fs::relative(entry.path(), testing_support::SourceAssets()).string());
    }
    return keys;
}

// Every label of a scene or template asset whose designer text is not empty
// and that names its text neither by key (LocalizedLabel) nor is marked as a
// symbol (SymbolLabel): its words would show in every language as written.
std::vector<std::string> FixedLabelsLeftUnlocalized() {
    std::vector<std::string> out;
    std::function<void(const json&, const std::string&, const std::string&)> walk =
        [&](const json& j, const std::string& file, const std::string& path) {
            if (j.is_object()) {
                const std::string here =
                    j.contains("name") && j["name"].is_string() ? path + "/" + j["name"].get<std::string>() : path;
                if (j.contains("components") && j["components"].is_array()) {
                    bool localized = false, symbol = false;
                    std::string text;
                    for (const json& c : j["components"]) {
                        const std::string type = c.is_object() ? c.value("type", "") : "";
                        localized = localized || type == "LocalizedLabel";
                        symbol = symbol || type == "SymbolLabel";
                        if (type == "Label" && c.contains("text") && c["text"].is_string())
                            text = c["text"].get<std::string>();
                    }
                    if (!text.empty() && !localized && !symbol)
                        out.push_back(file + ": " + here + " shows \"" + text + "\" in every language");
                    if (localized && symbol)
                        out.push_back(file + ": " + here + " is both localized and marked as a symbol");
                }
                for (const auto& [k, v] : j.items()) walk(v, file, here);
            } else if (j.is_array()) {
                for (const auto& v : j) walk(v, file, path);
            }
        };
    for (const auto& entry : fs::recursive_directory_iterator(testing_support::SourceAssets())) {
        if (entry.path().extension() != ".json") continue;
        walk(json::parse(ReadText(entry.path())), fs::relative(entry.path(), testing_support::SourceAssets()).string(),
             "");
    }
    return out;
}

class TextsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        tables = LoadTables(&problems);
    }
    // Fails naming every key of `keys` that a language lacks or leaves empty.
    void ExpectTexts(const std::map<std::string, std::string>& keys) {
        for (const auto& language : kLanguages)
            for (const auto& [key, where] : keys) {
                auto it = tables[language].find(key);
                EXPECT_TRUE(it != tables[language].end() && !it->second.empty())
                    << language << " has no text for \"" << key << "\" (named by " << where << ")";
            }
    }
    Tables tables;
    std::vector<std::string> problems;
};

TEST_F(TextsTest, KoreanAndEnglishGiveTheSameKeysEachOnceWithTheSamePlaceholders) {
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(tables.size(), kLanguages.size()) << "expected exactly the tables of en and ko";
    for (const auto& [key, en] : tables["en"]) {
        auto ko = tables["ko"].find(key);
        if (ko == tables["ko"].end()) {
            ADD_FAILURE() << "ko lacks \"" << key << "\" (en: " << en << ")";
            continue;
        }
        EXPECT_FALSE(en.empty()) << "en text of \"" << key << "\" is empty";
        EXPECT_FALSE(ko->second.empty()) << "ko text of \"" << key << "\" is empty";
        EXPECT_EQ(Placeholders(en), Placeholders(ko->second)) << "\"" << key << "\" fills other placeholders in ko";
    }
    for (const auto& [key, ko] : tables["ko"])
        EXPECT_TRUE(tables["en"].count(key)) << "en lacks \"" << key << "\" (ko: " << ko << ")";
}

TEST_F(TextsTest, EveryRichTextTagOfATextIsOneTheLabelsRead) {
    // A tag the labels cannot read stays in the text as written: the player would see it.
    auto showsATag = [](std::string plain) {
        for (char& c : plain) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* tag :
             {"<color", "</color", "<size", "</size", "<material", "</material", "<sprite", "<b>", "</b>"})
            if (plain.find(tag) != std::string::npos) return true;
        return false;
    };
    for (const auto& [language, terms] : tables)
        for (const auto& [key, text] : terms)
            EXPECT_FALSE(showsATag(engine::RichTextToPlain(text)))
                << language << " \"" << key << "\" shows a tag as text: " << engine::RichTextToPlain(text);
}

TEST_F(TextsTest, EveryKeyTheCodeAndTheScenesNameHasBothTexts) {
    const auto code = KeysNamedByTheCode();
    // The messages of the overlay and the tutorials are named in the code; a scan
    // that found none of them would prove nothing.
    ASSERT_TRUE(code.count("Message/9") && code.count("Common/알림") && code.count("Tutorial/3"));
    ExpectTexts(code);
    ExpectTexts(KeysNamedByTheAssets());
}

TEST_F(TextsTest, EveryFixedLabelOfTheScenesIsLocalizedOrMarkedAsASymbol) {
    for (const std::string& problem : FixedLabelsLeftUnlocalized()) ADD_FAILURE() << problem;
}

TEST_F(TextsTest, EveryItemBossMonsterChallengeClassAndEffectHasANameInBothLanguages) {
    OpenAssets(testing_support::SourceAssets());
    DataManager dm;
    ASSERT_TRUE(dm.Create(engine->resources()));
    std::map<std::string, std::string> keys;
    for (const auto& [id, item] : dm.ItemInfos()) keys["Item/" + id] = "the item table";
    ASSERT_EQ(keys.size(), 73u);
    for (const auto& [key, boss] : dm.AllBossInfos()) keys["Boss/" + key] = "the boss table";
    for (const auto& key : dm.NormalStageBossTemplateKeys()) keys["Boss/" + key] = "the normal-stage looks";
    keys["Boss/boss_3_1"] = "the bonus stage";
    for (const auto& [id, challenge] : dm.challengeDatas()) keys["Challenge/" + id] = "the challenges";
    for (const auto& file : {"TemplateCollection_Monsters"}) {
        const json doc =
            json::parse(ReadText(testing_support::SourceAssets() / "Collections" / (std::string(file) + ".json")));
        for (const auto& entry : doc.at("datas")) keys["Monster/" + entry.at("key").get<std::string>()] = file;
    }
    for (EClass c : {EClass::Normal, EClass::Rare, EClass::Legend})
        keys["Class/" + GLOBAL::GetClassText(c)] = "the classes";
    for (int e = 1; e <= 7; ++e) {
        const std::string id = GLOBAL::GetLevelEffectID(static_cast<EEffectType>(e));
        keys["Skill/" + id + "_Name"] = "the level effects";
        keys["Skill/" + id + "_Des"] = "the level effects";
    }
    ExpectTexts(keys);
}

}  // namespace
