// The shipped texts: every key the game shows has a text in Korean and in
// English. Reads the real assets/ and the game's sources, so a key added to the
// code, to a scene or to the catalogue without its texts fails here by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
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
    static const std::regex placeholder(R"(\{[0-9]+\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

// Every key the game's sources name: a literal passed to Term(...), and every
// string literal that is a whole key of one of the families below ("Message/9",
// "Common/확인", "UI/Start" ...) wherever it stands (a key table, a constant). A
// literal that ends with '/' or '_' starts a key built at run time; those are
// listed from the game's tables in the test below.
std::map<std::string, std::string> KeysNamedByTheCode() {
    std::map<std::string, std::string> keys;  // key -> first file naming it
    static const std::regex literal(
        R"re("((?:Common|Message|Tutorial|Skill|UI|Class|Item|Boss|Monster|Challenge|Leaderboard)/[^"\\{}<>\s]*)")re");
    static const std::regex termCall(R"re(\bTerm\(\s*"([^"\\]+)")re");
    const fs::path game = testing_support::SourceAssets().parent_path() / "game";
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string text = ReadText(entry.path());
        for (const std::regex* pattern : {&literal, &termCall})
            for (auto it = std::sregex_iterator(text.begin(), text.end(), *pattern); it != std::sregex_iterator(); ++it) {
                const std::string key = (*it)[1].str();
                if (key.back() == '/' || key.back() == '_') continue;
                keys.emplace(key, fs::relative(entry.path(), game.parent_path()).string());
            }
    }
    return keys;
}

// Every "term" of a LocalizedLabel in a scene or template asset.
std::map<std::string, std::string> KeysNamedByTheAssets() {
    std::map<std::string, std::string> keys;  // key -> asset file
    std::function<void(const json&, const std::string&)> walk = [&](const json& j, const std::string& file) {
        if (j.is_object()) {
            if (j.value("type", "") == "LocalizedLabel" && j.contains("term") && j["term"].is_string())
                keys.emplace(j["term"].get<std::string>(), file);
            for (const auto& [k, v] : j.items()) walk(v, file);
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v, file);
        }
    };
    for (const auto& entry : fs::recursive_directory_iterator(testing_support::SourceAssets())) {
        if (entry.path().extension() != ".json") continue;
        walk(json::parse(ReadText(entry.path())),
             fs::relative(entry.path(), testing_support::SourceAssets()).string());
    }
    return keys;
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
    static const std::regex tag(R"(<\s*/?\s*(color|size|material|sprite|b)\b)", std::regex::icase);
    for (const auto& [language, terms] : tables)
        for (const auto& [key, text] : terms)
            EXPECT_FALSE(std::regex_search(engine::RichTextToPlain(text), tag))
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
        const json doc = json::parse(ReadText(testing_support::SourceAssets() / "Collections" / (std::string(file) + ".json")));
        for (const auto& entry : doc.at("datas")) keys["Monster/" + entry.at("key").get<std::string>()] = file;
    }
    for (EClass c : {EClass::Normal, EClass::Rare, EClass::Legend}) keys["Class/" + GLOBAL::GetClassText(c)] = "the classes";
    for (int e = 1; e <= 7; ++e) {
        const std::string id = GLOBAL::GetLevelEffectID(static_cast<EEffectType>(e));
        keys["Skill/" + id + "_Name"] = "the level effects";
        keys["Skill/" + id + "_Des"] = "the level effects";
    }
    ExpectTexts(keys);
}

}  // namespace
