/*
 * Runs the profile's local save from end to end: UserInfo writes its data enciphered into one
 * preferences entry, and CreateInstance reads it back. The fixture collects log lines in problems,
 * and Restart stands for ending the game and starting it again on the same data directory.
 * Destroying the instance saves, so a test that plants an entry does it while no instance is
 * alive. A damaged entry must leave a copy in the data directory and one log line, while an absent
 * entry is normal.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/profile/AESCryptor.h"
#include "game/profile/UserInfo.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The directory must exist, or the iterator throws. Its order is unspecified, so callers use the
// count and not the positions.
std::vector<fs::path> KeptFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("profile-damaged-")) files.push_back(entry.path());
    return files;
}

// The entries made by tests/fixtures/profile/make_openssl_save.sh with the default save key.
struct OpenSslSave {
    std::string name, profile, cutShortJson, levelAsText;
    static OpenSslSave Read() {
        OpenSslSave save;
        // One entry per line, in this fixed order. If the file cannot be opened the strings stay
        // empty, which is why the OpenSSL test first checks that profile is not.
        std::ifstream in(testing_support::Fixtures() / "profile" / "openssl_save.txt");
        std::getline(in, save.name);
        std::getline(in, save.profile);
        std::getline(in, save.cutShortJson);
        std::getline(in, save.levelAsText);
        return save;
    }
    // False when this build enciphers with its own key instead of the default.
    bool MatchesBuildKey() const { return name == UserInfo::EntryName(); }
};

class LocalSaveTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Log::SetSink([this](engine::LogLevel, const std::string& line) { problems.push_back(line); });
    }
    void TearDown() override {
        // Destroying the instance saves the profile, so this comes while the engine's preferences
        // still exist and the sink can still take messages.
        UserInfo::DestroyInstance();
        engine::Log::SetSink({});
        EngineFixture::TearDown();
    }

    fs::path DataDir() const { return dataDir.path() / "data"; }
    engine::Prefs& prefs() { return engine->prefs(); }

    // Ends the run (the profile saves itself) and starts a new engine on the same data directory.
    void Restart() {
        UserInfo::DestroyInstance();
        // Without this the new engine would be built while the old one still lived, since the
        // assignment destroys the old object last.
        engine.reset();
        engine = std::make_unique<engine::Engine>(platform);
        std::string error;
        ASSERT_TRUE(engine->prefs().Open(DataDir(), &error)) << error;
    }

    // The fixtures profile.json and openssl_save.txt hold this same profile, so a change here
    // needs new fixtures.
    static UserData SampleProfile() {
        UserData d;
        d.Level = 12;
        d.CurExp = 340;
        d.Coin = 1250;
        d.CurEquipedProjID = "PROJ_7";
        d.LastRewardedTime = "12/20/2026 08:15:00";
        d.TutorialFlag = static_cast<ETutorialFlag>(15);
        d.UserEventFlag = EUserEventFlag::ReviewReward;
        // Added in an order that is not by name: PROJ_1, PROJ_7, PROJ_3. The comparison with
        // profile.json covers the order as well as the values.
        d.projectileItemInfos["PROJ_1"] = {"PROJ_1", false};
        d.projectileItemInfos["PROJ_7"] = {"PROJ_7", false};
        d.projectileItemInfos["PROJ_3"] = {"PROJ_3", true};
        d.challengeInfos["CH_1"] = {"CH_1", 7};
        d.expBoosterInfos.push_back({"2026-12-20T00:00:00Z", "2026-12-27T00:00:00Z", 0.25f});
        d.expBoosterInfos.push_back({"2026-12-01T00:00:00Z", "2026-12-02T00:00:00Z", 1.0f});
        return d;
    }

    std::vector<std::string> problems;
};

TEST_F(LocalSaveTest, ProfileSurvivesTheEndOfTheRun) {
    UserInfo* user = UserInfo::CreateInstance();
    EXPECT_EQ(*user->data, UserData{});  // nothing stored yet: a new profile
    user->data = SampleProfile();
    user->AddExp(10);
    // A copy, taken after AddExp so that its effect is part of what must survive. Restart destroys
    // the object user points to.
    const UserData saved = *user->data;

    Restart();  // teardown saves
    user = UserInfo::CreateInstance();
    EXPECT_EQ(*user->data, saved);
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(KeptFiles(DataDir()).empty());
}

TEST_F(LocalSaveTest, SaveWritesAtOnceUnderAFixedNameAndTheSameValueEachTime) {
    UserInfo* user = UserInfo::CreateInstance();
    user->data = SampleProfile();
    ASSERT_TRUE(user->SaveToLocal());
    const std::string name = UserInfo::EntryName();
    const std::string first = prefs().GetString(name);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(user->SaveToLocal());
    // Equal text on a second save means the cipher adds nothing random: the same profile gives the
    // same bytes.
    EXPECT_EQ(prefs().GetString(name), first);
    EXPECT_EQ(prefs().ToJson().size(), 1u);

    // flushed: the file on disk holds it without any further call
    const auto onDisk = nlohmann::json::parse(ReadFile(prefs().File()));
    EXPECT_EQ(onDisk.at(name), first);
    // and the stored text is the profile JSON, not the key or anything else
    EXPECT_EQ(onDisk.dump().find("PROJ_7"), std::string::npos);
}

TEST_F(LocalSaveTest, ReadsASaveWrittenWithTheOpenSslCommandLine) {
    const OpenSslSave save = OpenSslSave::Read();
    ASSERT_FALSE(save.profile.empty());
    // The entry's name depends on the build's key, so a different name means the stored value
    // could not be deciphered here.
    if (!save.MatchesBuildKey()) GTEST_SKIP() << "this build sets its own save key";
    const std::string& name = save.name;
    const std::string& value = save.profile;

    // Has to come before CreateInstance, which reads the entry.
    prefs().SetString(name, value);
    UserInfo* user = UserInfo::CreateInstance();
    EXPECT_EQ(*user->data, SampleProfile());
    EXPECT_TRUE(problems.empty());
    // and the game writes the very same bytes back
    ASSERT_TRUE(user->SaveToLocal());
    EXPECT_EQ(prefs().GetString(name), value);
    EXPECT_EQ(user->data->ToJsonText(), ReadFile(testing_support::Fixtures() / "profile" / "profile.json"));
}

TEST_F(LocalSaveTest, UnreadableEntryGivesANewProfileAndItsTextIsKept) {
    struct Case {
        const char* what;
        std::string value;
        const char* reason;
    };
    const OpenSslSave save = OpenSslSave::Read();
    std::vector<Case> cases = {
        {"not Base64", "{\"Level\": 99}  edited by hand", "not Base64"},
        {"another key", *AESCryptor::Encrypt(SampleProfile().ToJsonText(), "some other key!!"), "padding check failed"},
    };
    // These two decipher properly and fail later, one in the JSON parser and one on a field's
    // type, so they need the key they were made with.
    if (save.MatchesBuildKey()) {  // enciphered with the default key
        cases.push_back({"JSON cut short", save.cutShortJson, "not JSON"});
        cases.push_back({"not a profile", save.levelAsText, "Level: expected a whole number"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        problems.clear();
        prefs().SetString(UserInfo::EntryName(), c.value);
        ASSERT_TRUE(prefs().Save());
        // Kept files stay in the directory from one case to the next, so the count is compared
        // with the one before and not with zero.
        const size_t keptBefore = KeptFiles(DataDir()).size();

        UserInfo* user = UserInfo::CreateInstance();
        EXPECT_EQ(*user->data, UserData{});
        // the damaged text is kept, byte for byte, in a new file of the data directory
        ASSERT_FALSE(user->KeptDamagedEntry().empty());
        EXPECT_EQ(user->KeptDamagedEntry().parent_path(), DataDir());
        EXPECT_EQ(ReadFile(user->KeptDamagedEntry()), c.value);
        // readable by the player alone, like prefs.json
        EXPECT_EQ(static_cast<int>(fs::status(user->KeptDamagedEntry()).permissions() & fs::perms::all), 0600);
        EXPECT_EQ(KeptFiles(DataDir()).size(), keptBefore + 1);
        // One line has to carry both the reason and the path of the kept file.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.reason), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(user->KeptDamagedEntry().string()), std::string::npos) << problems[0];

        // the new profile replaces the entry at the next save, as before
        UserInfo::DestroyInstance();
        EXPECT_NE(prefs().GetString(UserInfo::EntryName()), c.value);
        user = UserInfo::CreateInstance();
        EXPECT_EQ(*user->data, UserData{});
        EXPECT_TRUE(user->KeptDamagedEntry().empty());
        // Ends the instance before the next case stores its entry, because a later teardown would
        // save this profile over it.
        UserInfo::DestroyInstance();
    }
    // every damage has its own file, even within the same second
    EXPECT_GE(KeptFiles(DataDir()).size(), 2u);
}

TEST_F(LocalSaveTest, LoadKeepsTheProfileWhenThereIsNothingToRead) {
    UserInfo* user = UserInfo::CreateInstance();
    user->SetCoin(40);
    // Leaves loading with nothing to read. The 40 coins set in memory must stay, not give way to a
    // new profile.
    prefs().DeleteKey(UserInfo::EntryName());
    user->LoadFromLocal();
    EXPECT_EQ(user->Coin(), 40);
    EXPECT_TRUE(problems.empty());
}

TEST_F(LocalSaveTest, WithoutPreferencesNothingIsWrittenAndThatIsSaid) {
    UserInfo* user = UserInfo::CreateInstance();
    engine::Prefs::SetCurrent(nullptr);
    EXPECT_FALSE(user->SaveToLocal());
    // Put back before the assertions, which may leave the test early: TearDown saves the profile
    // and needs the preferences.
    engine::Prefs::SetCurrent(&prefs());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("not saved"), std::string::npos);
}

}  // namespace
