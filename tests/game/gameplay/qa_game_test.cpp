// A returning player's profile as the game meets it at play: an equipped id
// that the item table does not know still gives a row that can be fired.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/gameplay/Projectile.h"
#include "tests/game/gameplay/support/GameplayFixture.h"

using namespace quorvane;

namespace {

class QaEquippedRow : public gameplay_test::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        GameSettingManager::CreateInstance();
        DataManager::CreateInstance();
        ASSERT_TRUE(DataManager::Instance()->IsReady());
        engine::Log::SetSink([this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        DataManager::DestroyInstance();
        GameSettingManager::DestroyInstance();
        GameplayFixture::TearDown();
    }
    std::vector<std::string> logLines;
};

TEST_F(QaEquippedRow, AnEquippedIdTheItemTableDoesNotKnowIsPlayedWithTheFirstItem) {
    struct Case {
        const char* equipped;
        const char* heldKind;
        bool reported;
    };
    UserInfo* user = UserInfo::Instance();
    ASSERT_TRUE(DataManager::Instance()->ItemInfos().ContainsKey("PROJ_2"));
    for (const Case& c :
         {Case{"PROJ_2", "PROJ_2", false}, Case{"PROJ_WITHDRAWN", "PROJ_1", true}, Case{"", "PROJ_1", true}}) {
        SCOPED_TRACE(c.equipped);
        logLines.clear();
        user->data->CurEquipedProjID = c.equipped;
        ReadyToPlay(3);
        ASSERT_EQ(character->Projectiles().size(), 3u);
        for (const auto& p : character->Projectiles()) EXPECT_EQ(p->TemplateKey(), c.heldKind);
        // the row can be fired, so the stage can be won or lost
        Tap();
        EXPECT_EQ(Flying().size(), 1u);
        EXPECT_EQ(character->Projectiles().size(), 2u);
        // the profile keeps what it had
        EXPECT_EQ(user->CurEquipedProjectileID(), c.equipped);
        bool named = false;
        for (const auto& line : logLines) named |= line.find("\"PROJ_1\" instead") != std::string::npos;
        EXPECT_EQ(named, c.reported) << testing::PrintToString(logLines);
        gm->isLocked = true;  // the flying shot goes
        Frames(2);
    }
}

}  // namespace
