// The home screen's own dialogs and actions: the items screen (pages, cells,
// the page swipe on a real drag, the random unlocks and their reveal, equipping
// on close), the settings screen (sound switches, music switch, version and id
// lines), the ranking button without game services, the reward countdown and
// the claim of the time reward by the server's clock, and the reward button's
// single flash cycle.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QuorvaneVersion.h"
#include "engine/core/Random.h"
#include "engine/localization/Localization.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UISystem.h"
#include "game/ads/RewardBtn.h"
#include "game/core/GLOBAL.h"
#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/online/BackendClient.h"
#include "game/online/GPGSManager.h"
#include "game/online/UsageEvents.h"
#include "game/profile/DateTimeText.h"
#include "game/screens/ItemsUI.h"
#include "game/screens/ItemsUI_Item.h"
#include "game/screens/NewItemUI.h"
#include "game/screens/SettingUI.h"
#include "game/screens/UserGoldUI.h"
#include "game/ui/CustomButton.h"
#include "game/ui/PageNavigatorUI.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/game/gameplay/support/GameplayFixture.h"
#include "tests/support/FakeBackend.h"

using namespace quorvane;
using Clock = std::chrono::system_clock;
using testing_support::FakeBackend;

namespace {

// Copies each reported event into a vector it is given and does not own. The fixture's vector must
// outlive it, which is why TearDown takes the provider away before the fixture goes.
struct RecordedEvents : IUsageEventsProvider {
    std::vector<std::pair<std::string, std::map<std::string, std::string>>>* out;
    explicit RecordedEvents(decltype(out) o) : out(o) {}
    void CustomEvent(const std::string& name, const std::map<std::string, std::string>& fields) override {
        out->emplace_back(name, fields);
    }
};

class Home : public gameplay_test::GameplayFixture {
protected:
    void SetUp() override {
        // Set before CreateInstance, because a changed override takes effect with a new instance;
        // tests that change one later destroy and create the manager again. The turn is in
        // minutes, so 60 shows as "01:00".
        GameSettingManager::SetOverride("TimeRewardTurm", "60");
        GameSettingManager::SetOverride("TimeRewardAmount", "50");
        GameSettingManager::SetOverride("ItemRandomUnlockPrice", "500");
        GameplayFixture::SetUp();
        GameSettingManager::CreateInstance();
        DataManager::CreateInstance();
        // Load returns its problems, so empty means success. A fatal failure in SetUp makes gtest
        // skip the test body, but TearDown still runs.
        ASSERT_TRUE(engine->localization().Load(engine->resources(), "en").empty());
        engine->localization().SetLanguage("en");
        UsageEvents::SetProvider(std::make_unique<RecordedEvents>(&events));
        gm->IsPlaying = false;
        items = ui->ItemsUI();
        settings = ui->SettingUI();
        ASSERT_TRUE(items);
        ASSERT_TRUE(settings);
        user = UserInfo::Instance();
    }
    void TearDown() override {
        // The client and the provider go first: the provider holds a pointer to this fixture's
        // events, and both sit in static places that the next test would otherwise inherit.
        NetworkManager::SetBackendClient(nullptr);
        UsageEvents::SetProvider(nullptr);
        DataManager::DestroyInstance();
        GameSettingManager::DestroyInstance();
        // Overrides are static too and outlast the instance, so without this the next test's
        // settings would start from these values.
        GameSettingManager::ClearOverrides();
        GameplayFixture::TearDown();
    }

    // A signed-in backend with its own clock (the device's now, unless a test
    // sets it): a cloud function fails unless the test gives its answer.
    FakeBackend* SignIn() {
        auto client = std::make_unique<FakeBackend>();
        // Ownership moves to NetworkManager below; the raw pointer lets the test set answers and
        // is good until another client or null is set.
        FakeBackend* raw = client.get();
        // Given to operations without an entry in answers, so erasing an entry later turns that
        // call into a refusal.
        raw->otherwise = FakeBackend::Answer::Refused("failed");
        for (const char* op : {"LinkGoogleAccount", "UpdateUserTitleDisplayName", "UpdateUserData"})
            raw->answers[op] = FakeBackend::Answer::Ok();
        raw->answers["GetTime"] = FakeBackend::Answer::At(Clock::now());
        NetworkManager::SetBackendClient(std::move(client));
        return raw;
    }
    void Own(std::initializer_list<std::string> ids) {
        // The second argument is the locked state: false makes the item owned, just as true in
        // LockAll locks it again.
        for (const std::string& id : ids) user->AddProjectileItemInfo(id, false);
    }
    void OpenItems() {
        ui->OnClickItemsBtn();
        Frames(1);
    }
    int OpenCells() const {
        int n = 0;
        for (int i = 0; i < items->ItemCreator().ItemCount(); ++i)
            if (items->ItemCreator().GetItem(i)->isOpened()) ++n;
        return n;
    }
    engine::RectTransform* Content() const { return items->itemContents.Get(); }
    // Looks at the whole parent chain, so a child of a hidden panel reads as not shown; null reads
    // the same way.
    bool Active(const engine::Component* c) const { return c && c->gameObject()->activeInHierarchy(); }
    bool Active(const engine::GameObject* o) const { return o && o->activeInHierarchy(); }
    // A finger on the scroll view: down, a straight move over `frames` frames, up.
    void FingerDrag(float dx, int frames = 8) {
        engine::RectTransform* view = items->itemScroll->gameObject()->GetComponent<engine::RectTransform>();
        const engine::Vector2 from = view->CanvasPosition();
        platform.QueuePointerDown(from);
        Frames(1);
        // Each step is a fraction of dx from the start: -320 over 8 frames goes to -40, -80 and so
        // on to -320. The release is queued with the last move, so both arrive in the same frame
        // and the finger lifts at the full distance.
        for (int i = 1; i <= frames; ++i) {
            const engine::Vector2 at{from.x + dx * static_cast<float>(i) / static_cast<float>(frames), from.y};
            platform.QueuePointerMove(at);
            if (i == frames) platform.QueuePointerUp(at);
            Frames(1);
        }
    }
    // The page as a drag leaves it: the content pulled to x, then let go.
    void EndDragAt(float x) {
        Content()->anchoredPosition.x = x;
        items->OnEndDragItemScroll();
    }
    // Goes forward only: -200 is past the threshold of -100, so each pass turns one page. Page 3
    // is the last and does not turn further, so a higher number would loop forever. A turn leaves
    // the content at 1500, hence the reset to the middle.
    void GoToPage(int page) {
        while (items->CurPageIdx() < page) EndDragAt(-200);
        Content()->anchoredPosition.x = 0;
    }
    MessageBoxUI* Box() { return UIManager_Overlay::GetMessageBoxUI(); }
    std::string Text(const char* key) { return engine->localization().Get(key); }
    bool LockOpen() {
        UIManager_Overlay* overlay = UIManagerBase::GetManager<UIManager_Overlay>();
        return overlay && overlay->ScreenLockUI()->isOpened();
    }
    // The last claim, `ago` before now (the device's clock, or the time given).
    void ClaimedAgo(Clock::duration ago, std::optional<Clock::time_point> now = std::nullopt) {
        // The text keeps whole seconds only, so the stamp can lie up to a second earlier than
        // asked. A negative ago puts it in the future.
        user->SetLastRewardedTime(DateTimeText::Format(now.value_or(Clock::now()) - ago, "MM/dd/yyyy HH:mm:ss"));
    }
    // The player owns nothing of the first two pages.
    void LockAll() {
        for (int i = 1; i <= 32; ++i) user->AddProjectileItemInfo("PROJ_" + std::to_string(i), true);
    }

    std::vector<std::pair<std::string, std::map<std::string, std::string>>> events;
    ItemsUI* items = nullptr;
    SettingUI* settings = nullptr;
    UserInfo* user = nullptr;
};

// ---- items screen ------------------------------------------------------------------------

TEST_F(Home, EachPageShowsItsCellsAndOnlyItsOwnUnlockButton) {
    struct Case {
        int page;
        int cells;
        bool unlock500, unlock1000;
        const char* firstId;
    };
    OpenItems();
    for (const Case& c : {Case{0, 16, true, false, "PROJ_1"}, Case{1, 16, false, true, "PROJ_17"},
                          Case{2, 16, false, false, "PROJ_BOSS_1"}, Case{3, 9, false, false, "PROJ_CH_1"}}) {
        GoToPage(c.page);
        ASSERT_EQ(items->CurPageIdx(), c.page);
        EXPECT_EQ(OpenCells(), c.cells) << c.page;
        EXPECT_EQ(Active(items->unlockBtn.Get()), c.unlock500) << c.page;
        EXPECT_EQ(Active(items->unlockBtn_1000.Get()), c.unlock1000) << c.page;
        EXPECT_EQ(items->ItemCreator().GetItem(0)->ProjectileID(), c.firstId);
        EXPECT_EQ(items->PageNavigatorUI()->curPageIdx(), c.page);
        EXPECT_EQ(items->PageNavigatorUI()->pageCount(), 4);
    }
    // The loop ends on page 3, whose nine cells have indexes 0 to 8. The other indexes, one past
    // the end, one past a full page and a negative one, must be answered without a crash.
    EXPECT_EQ(items->GetProjectileID(8), "PROJ_LMT_1");
    EXPECT_EQ(items->GetProjectileID(9), "");
    EXPECT_EQ(items->GetProjectileID(16), "");
    EXPECT_EQ(items->GetProjectileID(-1), "");
}

TEST_F(Home, LockedCellsAreDarkWithAQuestionMarkAndOwnedOnesShowTheirClassInItsColour) {
    struct Case {
        int idx;
        bool owned;
        const char* caption;
        const char* captionColor;
    };
    // PROJ_7 is left out, so cell 6 is the locked case: an item the player has no entry for counts
    // as locked.
    Own({"PROJ_1", "PROJ_2", "PROJ_3"});
    OpenItems();
    for (const Case& c : {Case{0, true, "Normal", "#FFFFFFFF"}, Case{1, true, "Rare", "#BFE2FFFF"},
                          Case{2, true, "Legend", "#F65B5BFF"}, Case{6, false, "?", "#FFFFFFFF"}}) {
        ItemsUI_Item* cell = items->ItemCreator().GetItem(c.idx);
        EXPECT_EQ(cell->IsLocked(), !c.owned) << c.idx;
        EXPECT_EQ(cell->itemImg->sprite(), "PROJ_" + std::to_string(c.idx + 1));
        EXPECT_TRUE(Active(cell->itemClassTxt.Get()));
        EXPECT_EQ(cell->itemClassTxt->text(), c.caption);
        EXPECT_EQ(cell->itemClassTxt->color().ToHtml(), c.captionColor) << c.idx;
        // The locked picture keeps the item's own sprite, as checked above, and is only tinted
        // black at 0.4 alpha, so its shape still shows.
        EXPECT_EQ(cell->itemImg->color(), (c.owned ? engine::Color::White() : engine::Color{0, 0, 0, 0.4f}));
    }
    EXPECT_EQ(items->ItemCreator().GetItem(6)->ItemClass(), EClass::Legend);  // PROJ_7, locked: its class is not shown
}

TEST_F(Home, TheEndOfADragTurnsThePageOnlyPastTheThresholdsAndPushesTheContentAside) {
    struct Case {
        int page;
        float x;
        int expectedPage;
        float expectedX;
    };
    OpenItems();
    // Going back needs an x of 100 or more: 100 turns, 99 does not. Going on needs less than -100:
    // -100.5 turns, -100 does not. A turn puts the content at -1500 or 1500, on the opposite side
    // from the pull, while the first and last pages stay where they are pulled.
    for (const Case& c : {Case{1, 100, 0, -1500}, Case{1, 99, 1, 99}, Case{1, -100, 1, -100}, Case{1, -100.5f, 2, 1500},
                          Case{3, -400, 3, -400}, Case{0, 400, 0, 400}, Case{2, 250, 1, -1500}}) {
        while (items->CurPageIdx() > 0) EndDragAt(200);
        // The loop above has wound back to page 0, as GoToPage only counts up; it also leaves the
        // content at 0 for the case's own x.
        GoToPage(c.page);
        EndDragAt(c.x);
        EXPECT_EQ(items->CurPageIdx(), c.expectedPage) << c.page << " at " << c.x;
        EXPECT_FLOAT_EQ(Content()->anchoredPosition.x, c.expectedX) << c.page << " at " << c.x;
    }
}

TEST_F(Home, AFingerDragOnTheScrollViewTurnsThePageAndTheNewPageSlidesIn) {
    OpenItems();
    // To the left, far enough to pull the content past 100: the next page.
    FingerDrag(-320);
    EXPECT_EQ(items->CurPageIdx(), 1);
    EXPECT_EQ(items->ItemCreator().GetItem(0)->ProjectileID(), "PROJ_17");
    // The turn pushed the content 1500 aside; these frames give the scroll view time to pull it
    // back, so the next drag starts from the middle.
    Frames(60);
    EXPECT_NEAR(Content()->anchoredPosition.x, 0, 1);  // the elastic return brought it home
    // A short one springs back and changes nothing.
    FingerDrag(120);
    // The finger went 120 to the right, more than the threshold of 100, yet the page stays: the
    // content trails the finger and is let go short of 100.
    EXPECT_EQ(items->CurPageIdx(), 1);
    Frames(60);
    EXPECT_NEAR(Content()->anchoredPosition.x, 0, 1);
    // To the right: back to the first page; a drag that starts on a cell does not select it.
    const std::string selected = items->CurSelectedItemID();
    FingerDrag(320);
    EXPECT_EQ(items->CurPageIdx(), 0);
    EXPECT_EQ(items->CurSelectedItemID(), selected);
}

TEST_F(Home, TappingACellOnlySelectsClosingEquipsAnOwnedSelectionAndNeverALockedOne) {
    Own({"PROJ_1", "PROJ_3"});
    user->SetCurEquipedProjectileID("PROJ_1");
    // A locked selection: dark in the large picture, and the equipped item stays.
    OpenItems();
    // Cell 1 is PROJ_2, which is not owned. The tap shows it as selected; the equipped id must not
    // move before Close, and Close drops a locked selection.
    engine::UISystem::Click(items->ItemCreator().GetItem(1)->btn->gameObject());
    EXPECT_EQ(items->CurSelectedItemID(), "PROJ_2");
    EXPECT_EQ(items->curEquipItemImg->sprite(), "PROJ_2");
    EXPECT_EQ(items->curEquipItemImg->color(), (engine::Color{0, 0, 0, 0.4f}));
    EXPECT_EQ(user->CurEquipedProjectileID(), "PROJ_1");
    items->Close();
    EXPECT_EQ(user->CurEquipedProjectileID(), "PROJ_1");
    EXPECT_TRUE(ui->OpenedUIs().empty());
    // An owned one is equipped when the screen closes, not when tapped.
    OpenItems();
    items->SelectItem(2);
    EXPECT_EQ(user->CurEquipedProjectileID(), "PROJ_1");
    EXPECT_EQ(items->curEquipItemImg->color(), engine::Color::White());
    items->Close();
    EXPECT_EQ(user->CurEquipedProjectileID(), "PROJ_3");
    EXPECT_EQ(character->Projectiles().size(), 4u);
}

TEST_F(Home, ReopeningStartsOnTheFirstPageWithTheScrollInTheMiddleAndTheEquippedItemSelected) {
    Own({"PROJ_1"});
    OpenItems();
    GoToPage(2);
    items->SelectItem(4);
    // Page, selection and scroll are all moved off their start so that each reset at reopening is
    // seen. The fifth cell of page 2 is not owned, so Close keeps PROJ_1 equipped.
    Content()->anchoredPosition.x = -300;
    items->Close();
    OpenItems();
    EXPECT_EQ(items->CurPageIdx(), 0);
    EXPECT_FLOAT_EQ(Content()->anchoredPosition.x, 0);
    EXPECT_EQ(items->CurSelectedItemID(), "PROJ_1");
    EXPECT_TRUE(Active(items->unlockBtn.Get()));
    EXPECT_EQ(ui->OpenedUIs().size(), 1u);
}

TEST_F(Home, TheSelectionFrameSitsOnThePictureAtEveryOpening) {
    // The picture floats while the screen is open. Whether or not its place was
    // read meanwhile (a drawn frame lays it out, so does a protocol query), the
    // frame goes where the picture is put back at the next opening.
    for (const bool readMeanwhile : {false, true}) {
        SCOPED_TRACE(readMeanwhile ? "place read meanwhile" : "nothing read meanwhile");
        engine::GameObject* fx = items->equipItemFx.Get();
        engine::RectTransform* picture = items->curEquipItemImg->rectTransform();
        ASSERT_TRUE(fx);
        ASSERT_TRUE(picture);
        // Opened without OpenItems, whose extra frame would let the picture start floating before
        // its starting place is read.
        ui->OnClickItemsBtn();
        const engine::Vector3 first = fx->transform().Position();
        EXPECT_EQ(first, picture->LaidOutPosition());
        Seconds(1);
        EXPECT_NE(picture->LaidOutPosition(), first);  // floated away
        // Sync lays the picture out in its floated place. A selection frame placed from that
        // layout at the next opening would be off, which the second pass looks for.
        if (readMeanwhile) picture->Sync();
        items->Close();
        Seconds(1);
        ui->OnClickItemsBtn();
        EXPECT_EQ(fx->transform().Position(), first);
        items->Close();
        Frames(1);
    }
}

TEST_F(Home, TooFewCoinsOrNothingLockedOnThePageGivesItsMessageAndUnlocksNothing) {
    struct Case {
        int coins;
        bool page0AllOwned;
        const char* message;
    };
    // 499 is one coin short of 500 on page 0, 999 one short of 1000 on page 1, and 500 is enough
    // but page 0 has nothing left to draw. The second case leaves page 0 owned for the third,
    // which does not matter on page 1.
    for (const Case& c : {Case{499, false, "Message/4"}, Case{500, true, "Message/5"}, Case{999, false, "Message/4"}}) {
        user->SetCoin(c.coins);
        if (c.page0AllOwned)
            for (int i = 1; i <= 16; ++i) user->AddProjectileItemInfo("PROJ_" + std::to_string(i), false);
        OpenItems();
        const bool usePage1 = c.coins == 999;
        if (usePage1) GoToPage(1);
        events.clear();
        if (usePage1) items->OnClickRandomUnlockBtn_1000();
        else items->OnClickRandomUnlockBtn();
        EXPECT_TRUE(Box()->isOpened()) << c.message;
        EXPECT_EQ(Box()->MessageTxt()->text(), Text(c.message));
        // Were the bare key shown for want of a text, the check above would still pass; this one
        // catches that.
        EXPECT_NE(Text(c.message), c.message);
        EXPECT_EQ(user->Coin(), c.coins);
        EXPECT_FALSE(LockOpen());
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(ui->NewItemUI()->isOpened());
        Box()->Close();
        items->Close();
    }
}

TEST_F(Home, TheOneLockedItemLeftIsAlwaysThePickAndIsRevealedPaidAndReported) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        engine::Random::Seed(seed);
        // Undoes the last seed's unlock of PROJ_11. It also locks 17 to 32, so a draw that strayed
        // to the next page would show up as another id.
        LockAll();
        for (int i = 1; i <= 16; ++i)
            if (i != 11) user->AddProjectileItemInfo("PROJ_" + std::to_string(i), false);
        user->SetCoin(700);
        OpenItems();
        events.clear();
        items->OnClickRandomUnlockBtn();
        EXPECT_FALSE(user->IsLockedItem("PROJ_11")) << seed;
        EXPECT_EQ(user->Coin(), 200);
        EXPECT_EQ(ui->NewItemUI()->ItemId, "PROJ_11");
        EXPECT_TRUE(ui->NewItemUI()->isOpened());
        EXPECT_FALSE(items->ItemCreator().GetItem(10)->IsLocked());
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].first, "unlock_proj_500");
        EXPECT_EQ(events[0].second, (std::map<std::string, std::string>{{"start", ""}}));
        // No backend is signed in here, so the unlock is settled on the device and both events are
        // in before the click returns.
        EXPECT_EQ(events[1].second, (std::map<std::string, std::string>{{"end", "RESULT_LOCAL_PROC"}}));
        ui->NewItemUI()->Close();
        items->Close();
    }
}

TEST_F(Home, EveryLockedItemOfThePageCanBeDrawn) {
    // 320 draws over 16 items: an item never drawn would be a fault, not bad luck.
    engine::Random::Seed(7);
    std::map<std::string, int> drawn;
    // Locking all again in each pass keeps every draw one of 16, so an item should come up about
    // 20 times. With even odds the chance of missing a given one is (15/16)^320, about one in a
    // billion.
    for (int i = 0; i < 320; ++i) {
        LockAll();
        user->SetCoin(1000);
        OpenItems();
        GoToPage(1);
        items->OnClickRandomUnlockBtn_1000();
        ++drawn[ui->NewItemUI()->ItemId];
        ui->NewItemUI()->Close();
        items->Close();
    }
    EXPECT_EQ(drawn.size(), 16u);
    for (const auto& [id, n] : drawn) {
        // With position 0, rfind matches at the start of the text alone. What follows these five
        // characters must be a number: "PROJ_17" leaves "17", while an id with letters there would
        // make stoi throw.
        EXPECT_EQ(id.rfind("PROJ_", 0), 0u);
        const int number = std::stoi(id.substr(5));
        EXPECT_TRUE(number >= 17 && number <= 32) << id;
    }
}

TEST_F(Home, TwoUnlocksInARowEachStartTheRevealAgain) {
    user->SetCoin(2000);
    OpenItems();
    NewItemUI* reveal = ui->NewItemUI();
    items->OnClickRandomUnlockBtn();
    const std::string first = reveal->ItemId;
    // Long enough for the reveal to run out: opaque, at normal size, with the equip button
    // showing.
    Seconds(1.2f);
    EXPECT_FLOAT_EQ(reveal->itemImg->color().a, 1);
    EXPECT_EQ(reveal->itemImg->transform().LocalScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_TRUE(Active(reveal->equipBtn.Get()));
    reveal->Close();
    items->OnClickRandomUnlockBtn();
    // The first item is owned by now, so the second draw cannot give it again.
    EXPECT_NE(reveal->ItemId, first);
    EXPECT_TRUE(reveal->isOpened());
    // No frame has run since the second click, so these are the reveal's starting values: clear,
    // three times the size, turned by 135 degrees and without the button. Leftovers of the
    // finished first run would show an alpha of 1 here.
    EXPECT_FLOAT_EQ(reveal->itemImg->color().a, 0);
    EXPECT_EQ(reveal->itemImg->transform().LocalScale(), (engine::Vector3{3, 3, 3}));
    EXPECT_FLOAT_EQ(reveal->itemImg->transform().RotationZ(), 135);
    EXPECT_FALSE(Active(reveal->equipBtn.Get()));
    EXPECT_EQ(user->Coin(), 1000);
}

TEST_F(Home, ARefusedUnlockHidesTheLockAndPutsTheSelectionBackWithoutAMessage) {
    FakeBackend* server = SignIn();
    server->answers["unlockProjectileItem_v2"] = FakeBackend::Answer::Ok({{"result", "NOT_ENOUGHT_COIN"}});
    Own({"PROJ_1"});
    user->SetCurEquipedProjectileID("PROJ_1");
    // Enough for the device's own check against 500, so the request goes out and the refusal comes
    // from the server.
    user->SetCoin(600);
    OpenItems();
    items->SelectItem(5);
    items->OnClickRandomUnlockBtn();
    server->Deliver();
    EXPECT_EQ(server->Last().function, "unlockProjectileItem_v2");
    EXPECT_FALSE(LockOpen());
    EXPECT_FALSE(Box()->isOpened());
    EXPECT_FALSE(ui->NewItemUI()->isOpened());
    EXPECT_EQ(items->CurSelectedItemID(), "PROJ_1");
    EXPECT_EQ(user->Coin(), 600);
    EXPECT_EQ(events.back().second, (std::map<std::string, std::string>{{"end", "RESULT_NOT_ENOUGH_COIN"}}));
    // The server's grant: its balance and its item.
    server->answers["unlockProjectileItem_v2"] =
        FakeBackend::Answer::Ok({{"result", "SUCCESS"}, {"coin", 90}, {"itemId", "PROJ_7"}});
    items->OnClickRandomUnlockBtn();
    server->Deliver();
    // The server's 90 is taken as it is; 600 less 500 would have given 100.
    EXPECT_EQ(user->Coin(), 90);
    EXPECT_FALSE(user->IsLockedItem("PROJ_7"));
    EXPECT_EQ(ui->NewItemUI()->ItemId, "PROJ_7");
}

TEST_F(Home, AnUnlockAnsweredAfterTheBackKeyClosedTheScreenIsKeptButNotRevealed) {
    FakeBackend* server = SignIn();
    // Keeps the answers back until RespondToAll, so the back key can come while the unlock is
    // under way and the screen lock is up.
    server->holdAnswers = true;
    server->answers["unlockProjectileItem_v2"] =
        FakeBackend::Answer::Ok({{"result", "SUCCESS"}, {"coin", 100}, {"itemId", "PROJ_9"}});
    user->SetCoin(600);
    OpenItems();
    items->OnClickRandomUnlockBtn();
    EXPECT_TRUE(LockOpen());
    platform.QueueBackKey();
    Frames(1);
    EXPECT_FALSE(items->isOpened());
    server->RespondToAll();
    EXPECT_FALSE(LockOpen());
    // The grant is booked though the screen is closed: the server has already taken the coins, so
    // dropping the answer would lose the item on the device.
    EXPECT_FALSE(user->IsLockedItem("PROJ_9"));
    EXPECT_EQ(user->Coin(), 100);
    EXPECT_FALSE(ui->NewItemUI()->isOpened());
}

TEST_F(Home, EquippingFromTheRevealEquipsItsItemAndReadiesTheHomeCharacter) {
    user->SetCoin(500);
    OpenItems();
    items->OnClickRandomUnlockBtn();
    NewItemUI* reveal = ui->NewItemUI();
    const std::string id = reveal->ItemId;
    // The equip button is hidden when the reveal starts; a second lets it appear before the click.
    Seconds(1);
    engine::UISystem::Click(reveal->equipBtn->gameObject());
    EXPECT_FALSE(reveal->isOpened());
    EXPECT_EQ(user->CurEquipedProjectileID(), id);
    EXPECT_EQ(items->CurSelectedItemID(), id);  // the screen follows the equipped item
    EXPECT_EQ(character->Projectiles().size(), 4u);
}

// ---- settings screen ------------------------------------------------------------------------

TEST_F(Home, TheSettingsIdLineShowsTheFirstHalfOfThePlayerIdAndTheVersionLineTheBuildsVersion) {
    struct Case {
        const char* id;
        const char* shown;
    };
    // Half the length is shown, rounded down: 16 characters give 8, 15 give 7, and a single one
    // gives none.
    for (const Case& c :
         {Case{"0123456789ABCDEF", "01234567"}, Case{"0123456789ABCDE", "0123456"}, Case{"", ""}, Case{"A", ""}}) {
        user->PlayfabID = c.id;
        ui->OnClickSettingBtn();
        EXPECT_TRUE(settings->isOpened());
        EXPECT_EQ(settings->IdTxt()->text(), c.shown) << c.id;
        EXPECT_EQ(settings->AppVersionTxt()->text(), std::string("v") + QV_APP_VERSION);
        EXPECT_EQ(ui->OpenedUIs().size(), 1u);
        settings->Close();
        EXPECT_TRUE(ui->OpenedUIs().empty());
    }
    EXPECT_EQ(platform.AppVersion(), QV_APP_VERSION);
}

TEST_F(Home, TheSoundSwitchesMoveTheirCheckMarksAndTheSceneWiredMusicSwitchTogglesMusic) {
    auto sfxPicture = [&](const char* button) {
        return scene().FindByName(button)->GetComponent<engine::Image>()->sprite();
    };
    GameSettingManager::SetIsOffSFX(true);  // opened with the effects off, then switched on and off
    ui->OnClickSettingBtn();
    EXPECT_FALSE(Active(settings->SfxOnBtnCheckIcon()));
    EXPECT_EQ(sfxPicture("sfxOnBtn"), "Ui_Btn_Gray");
    EXPECT_EQ(sfxPicture("sfxOffBtn"), "Ui_Btn_Secondary");
    GameSettingManager::SetIsOffSFX(false);
    settings->UpdateUI();
    EXPECT_TRUE(Active(settings->SfxOnBtnCheckIcon()));
    EXPECT_FALSE(Active(settings->SfxOffBtnCheckIcon()));
    struct Step {
        const char* button;
        bool offAfter;
    };
    // Each button is pressed twice: the second press must leave the state as it is, since these
    // two set a state and do not toggle it, unlike the music button further down.
    for (const Step& s :
         {Step{"sfxOffBtn", true}, Step{"sfxOffBtn", true}, Step{"sfxOnBtn", false}, Step{"sfxOnBtn", false}}) {
        engine::UISystem::Click(scene().FindByName(s.button));
        EXPECT_EQ(GameSettingManager::IsOffSFX(), s.offAfter) << s.button;
        EXPECT_EQ(Active(settings->SfxOffBtnCheckIcon()), s.offAfter);
        EXPECT_EQ(Active(settings->SfxOnBtnCheckIcon()), !s.offAfter);
        // The chosen switch has the chosen picture, the other the plain one.
        EXPECT_EQ(sfxPicture("sfxOffBtn"), s.offAfter ? "Ui_Btn_Secondary" : "Ui_Btn_Gray") << s.button;
        EXPECT_EQ(sfxPicture("sfxOnBtn"), s.offAfter ? "Ui_Btn_Gray" : "Ui_Btn_Secondary") << s.button;
    }
    ASSERT_FALSE(GameSettingManager::IsOffBGM());
    engine::Label* musicCaption = scene().FindByName("bgmOnOffBtnLabel")->GetComponent<engine::Label>();
    engine::Image* musicIcon = scene().FindByName("musicIcon")->GetComponent<engine::Image>();
    EXPECT_EQ(musicCaption->text(), "MUSIC ON");
    engine::UISystem::Click(scene().FindByName("bgmOnOffBtn"));
    EXPECT_TRUE(GameSettingManager::IsOffBGM());
    Frames(1);
    EXPECT_EQ(musicCaption->text(), "MUSIC OFF");
    EXPECT_EQ(musicIcon->sprite(), "Ui_Icon_SoundOff");
    engine::UISystem::Click(scene().FindByName("bgmOnOffBtn"));
    EXPECT_FALSE(GameSettingManager::IsOffBGM());
    Frames(1);
    EXPECT_EQ(musicCaption->text(), "MUSIC ON");
    EXPECT_EQ(musicIcon->sprite(), "Ui_Icon_Music");
    // The back key closes it like any home dialog.
    platform.QueueBackKey();
    Frames(1);
    EXPECT_FALSE(settings->isOpened());
    // The caption reads in the player's language like the screen's other texts.
    engine::Localization& loc = engine->localization();
    ASSERT_TRUE(loc.Load(engine->resources(), "ko").empty());
    ui->OnClickSettingBtn();
    // No SetLanguage call was needed: loading "ko" makes Korean current, and opening the screen
    // writes the caption before any frame runs.
    EXPECT_EQ(musicCaption->text(), "배경음악 켜짐");
    engine::UISystem::Click(scene().FindByName("bgmOnOffBtn"));
    Frames(1);
    EXPECT_EQ(musicCaption->text(), "배경음악 꺼짐");
}

// ---- home actions ---------------------------------------------------------------------------

TEST_F(Home, RankingWithoutGameServicesSaysTheLeaderboardsNeedASignIn) {
    // Stops here if a provider is installed, as the sign-in message is expected only without one.
    ASSERT_EQ(GPGSManager::Provider(), nullptr);
    ui->OnClickRankingBtn();
    ASSERT_TRUE(Box()->isOpened());
    EXPECT_EQ(Box()->MessageTxt()->text(), Text(UIManager_Game::kRankingSignInMessage));
    EXPECT_NE(Box()->MessageTxt()->text(), UIManager_Game::kRankingSignInMessage);
    engine::UISystem::Click(Box()->YesBtn()->gameObject());
    EXPECT_FALSE(Box()->isOpened());
}

TEST_F(Home, TheCountdownShowsHoursAndMinutesLeftAndTheReadyLookOnceTheTurnHasPassed) {
    struct Case {
        Clock::duration ago;
        const char* label;
        bool cooling;
    };
    RewardBtn* reward = ui->RewardBtn();
    reward->gameObject()->SetActive(true);
    // The time left is rounded up to whole minutes: after 59 s there are 59 min 1 s left, shown as
    // "01:00"; after 61 s, 58 min 59 s, shown as "00:59". A stamp 90 minutes ahead would leave 150
    // minutes and is cut to the turn of 60.
    for (const Case& c : {Case{std::chrono::seconds(1), "01:00", true}, Case{std::chrono::seconds(59), "01:00", true},
                          Case{std::chrono::seconds(61), "00:59", true}, Case{std::chrono::minutes(59), "00:01", true},
                          Case{std::chrono::minutes(60), "", false}, Case{std::chrono::hours(30), "", false},
                          // stamped 90 minutes ahead of this device's clock: one turn at most
                          Case{-std::chrono::minutes(90), "01:00", true}}) {
        ClaimedAgo(c.ago);
        ui->UpdateRemainTime();
        EXPECT_EQ(reward->label()->text(), c.label);
        EXPECT_EQ(reward->isCooltiming, c.cooling) << c.label;
        EXPECT_EQ(reward->isTouchEffecting, !c.cooling);
        EXPECT_EQ(reward->image()->material(), c.cooling ? "SpriteGrayScale" : "SpriteOverlay");
    }
    // 75 minutes left of a longer turn.
    GameSettingManager::DestroyInstance();
    GameSettingManager::SetOverride("TimeRewardTurm", "135");
    GameSettingManager::CreateInstance();
    // 135 minutes less 60 min 2 s is 74 min 58 s, which rounds up to 75.
    ClaimedAgo(std::chrono::minutes(60) + std::chrono::seconds(2));
    ui->UpdateRemainTime();
    EXPECT_EQ(reward->label()->text(), "01:15");
    user->SetLastRewardedTime("");
    ui->UpdateRemainTime();
    EXPECT_TRUE(reward->isTouchEffecting);
}

TEST_F(Home, APressDuringTheCooldownDoesNothingAndAClaimWithoutTheServersClockIsRefusedSayingWhy) {
    RewardBtn* reward = ui->RewardBtn();
    reward->gameObject()->SetActive(true);
    FakeBackend* server = SignIn();
    ClaimedAgo(std::chrono::minutes(10));
    ui->UpdateRemainTime();
    engine::UISystem::Click(reward->gameObject());
    server->Deliver();
    // The press is stopped on the device, so not even the clock is asked. With ten minutes gone,
    // 50 are left.
    EXPECT_TRUE(server->calls.empty());
    EXPECT_FALSE(LockOpen());
    EXPECT_FALSE(Box()->isOpened());
    // Signed in, but the server's clock does not answer: worth another try.
    user->SetLastRewardedTime("");
    // A known balance, so that the check at the end shows that none of the three refused claims
    // paid anything.
    user->SetCoin(5);
    server->answers["GetTime"] = FakeBackend::Answer::Refused("down");
    // Brings the button out of its cooldown look; while it is cooling, the press below would do
    // nothing.
    ui->UpdateRemainTime();
    engine::UISystem::Click(reward->gameObject());
    server->Deliver();
    EXPECT_FALSE(LockOpen());
    ASSERT_TRUE(Box()->isOpened());
    EXPECT_EQ(Box()->MessageTxt()->text(), Text("Message/14"));
    Box()->Close();
    // Started with a server whose sign-in failed: the player did start with one, so
    // the box says the server could not be reached, not how to start with one.
    server->loggedIn = false;
    // Calls pile up over the test, so the count is compared before and after: with a failed
    // sign-in the clock is not asked at all.
    const size_t askedBefore = server->CallsOf("GetTime").size();
    engine::UISystem::Click(reward->gameObject());
    server->Deliver();
    EXPECT_FALSE(LockOpen());
    ASSERT_TRUE(Box()->isOpened());
    EXPECT_EQ(Box()->MessageTxt()->text(), Text("Message/14"));
    EXPECT_EQ(server->CallsOf("GetTime").size(), askedBefore);
    Box()->Close();
    // Offline, ready: the reward needs the game server, and the box says how to start with one.
    NetworkManager::SetBackendClient(nullptr);
    engine::UISystem::Click(reward->gameObject());
    EXPECT_FALSE(LockOpen());
    ASSERT_TRUE(Box()->isOpened());
    EXPECT_EQ(Box()->MessageTxt()->text(), Text(UIManager_Game::kTimeRewardNeedsServerMessage));
    EXPECT_NE(Box()->MessageTxt()->text().find("--server"), std::string::npos);
    EXPECT_EQ(user->Coin(), 5);
    EXPECT_EQ(user->LastRewardedTime(), "");
}

TEST_F(Home, TheServersClockDecidesAClaimEarlyOrDue) {
    struct Case {
        Clock::duration ago;  // by the server's clock
        bool granted;
        const char* shownLeft;
    };
    RewardBtn* reward = ui->RewardBtn();
    for (const Case& c :
         {Case{std::chrono::seconds(59 * 60 + 30), false, "00:01"}, Case{std::chrono::minutes(60), true, nullptr},
          Case{std::chrono::minutes(5), false, "00:55"}}) {
        FakeBackend* server = SignIn();
        const Clock::time_point serverTime = Clock::now() + std::chrono::hours(3);  // the device clock is behind
        server->answers["GetTime"] = FakeBackend::Answer::At(serverTime);
        server->answers["takeTimeReward"] = FakeBackend::Answer::Ok({{"coin", 1050}});
        user->SetCoin(1000);
        ClaimedAgo(c.ago, serverTime);
        // Set by hand, since the stamp lies ahead of the device's clock and a cooling button would
        // ignore the press.
        reward->isCooltiming = false;  // ready by the device's clock
        ui->UserGoldUI()->SetData(1000);
        ui->OnClickRewardBtn();
        // One Deliver carries the whole claim: the second request is sent from the first one's
        // answer and is answered in turn.
        server->Deliver();
        EXPECT_FALSE(LockOpen());
        if (c.granted) {
            EXPECT_EQ(server->CallNames(), (std::vector<std::string>{"GetTime", "takeTimeReward"}));
            EXPECT_EQ(user->Coin(), 1050);
            // The new stamp is the server's time, three hours ahead of the device, so the next
            // turn is counted on the same clock that granted this one.
            EXPECT_EQ(user->LastRewardedTime(), DateTimeText::Format(serverTime, "MM/dd/yyyy HH:mm:ss"));
            EXPECT_FALSE(Box()->isOpened());
            Seconds(5);
            EXPECT_EQ(ui->UserGoldUI()->goldAmount, 1050);  // ten particles of five
        } else {
            EXPECT_EQ(server->CallNames(), (std::vector<std::string>{"GetTime"}));
            ASSERT_TRUE(Box()->isOpened());
            std::string expected = Text("Message/15");
            // 3 is the length of "{0}". shownLeft is null in the granted case, which never gets
            // here. With 59 min 30 s gone, 30 s are left and round up to "00:01".
            expected.replace(expected.find("{0}"), 3, c.shownLeft);
            EXPECT_EQ(Box()->MessageTxt()->text(), expected);
            EXPECT_EQ(user->Coin(), 1000);
            Box()->Close();
        }
    }
}

TEST_F(Home, TheFirstClaimIsGrantedAtOnceAndAFailedGrantChangesNothing) {
    FakeBackend* server = SignIn();
    server->answers["takeTimeReward"] = FakeBackend::Answer::Ok({{"coin", 52}});
    GameSettingManager::DestroyInstance();
    GameSettingManager::SetOverride("TimeRewardAmount", "52");
    GameSettingManager::CreateInstance();
    user->SetLastRewardedTime("");
    user->SetCoin(0);
    ui->UserGoldUI()->SetData(0);
    ui->OnClickRewardBtn();
    server->Deliver();
    EXPECT_EQ(user->Coin(), 52);
    EXPECT_FALSE(LockOpen());
    Seconds(5);
    EXPECT_EQ(ui->UserGoldUI()->goldAmount, 50);  // 52 div 5 particles of five
    // The cloud function fails: the lock goes, no coins, no stamp.
    server->answers.erase("takeTimeReward");
    // Takes away the stamp of the claim just granted, so the next one is due again; the check
    // below then shows that a failed grant writes none.
    user->SetLastRewardedTime("");
    ui->OnClickRewardBtn();
    server->Deliver();
    EXPECT_FALSE(LockOpen());
    EXPECT_EQ(user->Coin(), 52);
    EXPECT_EQ(user->LastRewardedTime(), "");
    // The server's clock cannot be read: Message/14.
    server->answers["GetTime"] = FakeBackend::Answer::Refused("down");
    ui->UpdateRemainTime();
    ui->OnClickRewardBtn();
    server->Deliver();
    ASSERT_TRUE(Box()->isOpened());
    EXPECT_EQ(Box()->MessageTxt()->text(), Text("Message/14"));
}

TEST_F(Home, TheReadyLookRunsOneFlashCycleOnRealTimeHoweverOftenItIsAsked) {
    RewardBtn* reward = ui->RewardBtn();
    reward->gameObject()->SetActive(true);
    // Other tweens may be running on the home screen, so the button's own are counted as the
    // difference.
    const int tweensBefore = engine::Tween::ActiveCount();
    reward->ShowTouchEffect();
    // Stays inside the wait before the flash, so the cooldown call meets a cycle that is scheduled
    // but has not begun.
    Frames(6);
    reward->ShowCooltimeEffect();  // a cooldown that comes and goes within the cycle's wait
    reward->ShowTouchEffect();
    engine::Time::SetTimeScale(0);  // the game clock stands still; the flash does not
    Frames(30);
    EXPECT_EQ(engine::Tween::ActiveCount() - tweensBefore, 1) << "one flash tween";
    std::vector<float> amounts;
    // At a single moment the flash may be near zero, so several frames are sampled and one reading
    // above 0.01 is enough.
    for (int i = 0; i < 36; ++i) {
        Frames(1);
        amounts.push_back(reward->OverlayAmount());
    }
    // The scale is static: left at 0 it could stop the game clock for later tests. The checks
    // before it are EXPECT, which do not leave the function, so this line is reached.
    engine::Time::SetTimeScale(1);
    bool moved = false;
    for (float a : amounts) moved = moved || a > 0.01f;
    EXPECT_TRUE(moved) << "the flash runs while the game clock is paused";
}

// ---- texts ----------------------------------------------------------------------------------

TEST_F(Home, EveryTextTheHomeActionsShowHasAKoreanAndAnEnglishText) {
    engine::Localization& loc = engine->localization();
    ASSERT_TRUE(loc.Load(engine->resources(), "ko").empty());
    for (const char* key :
         {"Message/2", "Message/4", "Message/5", "Message/14", "Message/15", UIManager_Game::kRankingSignInMessage}) {
        for (const char* lang : {"ko", "en"}) {
            loc.SetLanguage(lang);
            EXPECT_NE(loc.Get(key), key) << lang << " " << key;
        }
    }
    loc.SetLanguage("ko");
    const std::string ko = loc.Get(UIManager_Game::kRankingSignInMessage);
    loc.SetLanguage("en");
    // A Korean lookup that fell back to English would pass the key checks above; comparing the two
    // texts catches it.
    EXPECT_NE(ko, loc.Get(UIManager_Game::kRankingSignInMessage)) << "the Korean table has its own text";
}

}  // namespace
