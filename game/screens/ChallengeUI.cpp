/*
 * Runs a dialog of four challenge cards, of which only the first is filled from the player's
 * progress. Awake gives the cards their ids and click handlers, and each Open refills the first
 * card. The cleared stage level yields the next set's index, and that one number decides the boss
 * picture, the milestone reward, the caption and which control shows. A click on the first card
 * works the index out again instead of reading it from the card, while the other cards only raise
 * a notice.
 */
#include "game/screens/ChallengeUI.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GLOBAL.h"
#include "game/data/DataManager.h"
#include "game/data/ResourceManager.h"
#include "game/gameplay/GameManager.h"
#include "game/profile/UserInfo.h"
#include "game/screens/UIManager_Game.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(ChallengeUI);

namespace {

std::string Term(const char* key) { return engine::Localization::Term(key); }

// Takes a null component, so callers can pass an unset reference's Get() directly.
void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

// The node at `path` ("" or "." the root, "Root/Body" a descendant) of a template tree.
const engine::TemplateNode* FindNode(const engine::TemplateNode& root, std::string_view path) {
    // Names are matched from the root's children downwards, so the root's own name is not part of
    // the path. "Root/Body" first finds the child "Root" and leaves "Body", then finds "Body"
    // below it and leaves nothing, which ends the loop. A name without a match makes node null and
    // the result null.
    if (path.empty() || path == ".") return &root;
    const engine::TemplateNode* node = &root;
    while (!path.empty() && node) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const engine::TemplateNode* next = nullptr;
        for (const engine::TemplateNode& child : node->children)
            if (child.name == name) {
                // Among siblings of the same name the first one wins.
                next = &child;
                break;
            }
        node = next;
    }
    return node;
}

}  // namespace

void ChallengeInfoItem::VisitFields(engine::Fields& f) {
    f("challengeId", challengeId);
    f("btn", btn);
    f("projectileImg", projectileImg);
    f("bossImg", bossImg);
    f("bossNameTxt", bossNameTxt);
    f("challengeTxt", challengeTxt);
    f("challengeBtnRtf", challengeBtnRtf);
    f("completionBtnRtf", completionBtnRtf);
}

void ChallengeUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("challenge1InfoItem", challenge1InfoItem);
    f("challenge2InfoItem", challenge2InfoItem);
    f("challenge3InfoItem", challenge3InfoItem);
    f("challenge4InfoItem", challenge4InfoItem);
}

// Pairs cards, ids and handlers by their index, so the three arrays must keep the same order.
void ChallengeUI::Awake() {
    // Each card gets its id, and its button the matching handler.
    ChallengeInfoItem* cards[4] = {&challenge1InfoItem, &challenge2InfoItem, &challenge3InfoItem, &challenge4InfoItem};
    void (ChallengeUI::*handlers[4])() = {&ChallengeUI::OnClickCh1Btn, &ChallengeUI::OnClickCh2Btn,
                                          &ChallengeUI::OnClickCh3Btn, &ChallengeUI::OnClickCh4Btn};
    // The listeners hold this handle and not a bare this, and check it on each click, so a click
    // does nothing when the handle gives null.
    const engine::Ref<ChallengeUI> self(this);
    for (int i = 0; i < 4; ++i) {
        // Replaces whatever id the visited field held, so the ids in the code are the ones that
        // count.
        cards[i]->challengeId = kChallengeIds[i];
        if (CustomButton* b = cards[i]->btn.Get()) {
            auto handler = handlers[i];
            b->onClick.AddListener([self, handler] {
                if (ChallengeUI* ui = self.Get()) (ui->*handler)();
            });
        }
    }
}

void ChallengeUI::Open() {
    // One entry in the queue of open dialogs while it is open, however often it is opened.
    if (!isOpened()) UIManager_Game::EnqueueOpenedUI(this);
    UIBase::Open();
    UpdateUI();
}

void ChallengeUI::Close() {
    // Only an open screen has an entry to take off the queue: closing a closed
    // one (every change of mode closes it) must not drop another dialog's entry.
    const bool wasOpen = isOpened();
    // The open state has to be read before this call, since closing changes what isOpened()
    // reports.
    UIBase::Close();
    if (wasOpen) UIManager_Game::DequeueOpenedUI();
}

// Without a user the cleared level counts as 0, which gives the first set. The argument is the
// next stage's level: with 7 cleared it is 8, which lies in set index 1. The result is not capped
// at the number of sets, so callers must handle an index past the last one.
int ChallengeUI::NextSetIdx(const std::string& challengeId) {
    const UserInfo* user = UserInfo::Instance();
    const int cleared = user ? user->GetClearedStageLevel(challengeId) : 0;
    return GLOBAL::CalculateChallengeSetIdx(cleared + 1);
}

// Both indices count from 0. With 30 sets, s = 14 still gives 14, since the 15th set is itself the
// milestone, s = 15 gives 29, and s = 30, all cleared, stays at 29.
int ChallengeUI::MilestoneSetIdx(int s, int setCount) {
    if (s < setCount) return s <= kFirstMilestoneSetIdx ? kFirstMilestoneSetIdx : kLastMilestoneSetIdx;
    return kLastMilestoneSetIdx;
}

// Reads the key from the template's data, without creating a boss. The "bodyRender" field holds a
// node path, and the sprite comes from the first SpriteRenderer on that node.
std::string ChallengeUI::BossBodySpriteKey(const engine::Template& bossTemplate) {
    const engine::TemplateNode& root = bossTemplate.Root();
    for (const auto& component : root.components) {
        const auto it = component.fields.find("bodyRender");
        // Components without a string "bodyRender" are skipped, but the first one that has it
        // settles the result: if its node or sprite is missing, the key is empty and no later
        // component is tried.
        if (it == component.fields.end() || !it->is_string()) continue;
        const engine::TemplateNode* body = FindNode(root, it->get<std::string>());
        if (!body) return "";
        for (const auto& c : body->components) {
            if (c.type != "SpriteRenderer") continue;
            const auto sprite = c.fields.find("sprite");
            return sprite != c.fields.end() && sprite->is_string() ? sprite->get<std::string>() : "";
        }
        return "";
    }
    return "";
}

void ChallengeUI::UpdateUI() {
    ChallengeInfoItem& card = challenge1InfoItem;
    // 1. The challenge of the card.
    const DataManager* data = DataManager::Instance();
    const ChallengeDefinition* challenge = data ? data->challengeDatas().Find(card.challengeId) : nullptr;
    // Nothing has been changed yet, so without the data the card keeps the look it had.
    if (!challenge) return;
    const int setCount = static_cast<int>(challenge->StageSetDatas().size());
    // 2. The set to offer next.
    const int s = NextSetIdx(card.challengeId);
    // 3. The boss of the set's boss stage.
    const ResourceManager* catalogue = ResourceManager::Instance();
    const ChallengeStageData* bossStage = nullptr;
    const engine::Template* bossTemplate = nullptr;
    // Stages count from 0 within a set, so the boss stage is the last one, at the stage count
    // minus 1. The checks run left to right: bossStage is read only after its lookup succeeded. If
    // any fails, the old picture stays.
    if (challenge->TryGetStageData(s, GLOBAL::ChallengeNomberOfStagesPerSet - 1, bossStage) && catalogue &&
        catalogue->TryGetTemplate(bossStage->bossTemplateKey, bossTemplate) && bossTemplate)
        if (engine::Image* img = card.bossImg.Get()) img->SetSprite(BossBodySpriteKey(*bossTemplate));
    // 4. The reward of the next milestone.
    const int milestone = MilestoneSetIdx(s, setCount);
    // Looked up apart from the boss above, because the reward belongs to the milestone set and not
    // to the next set: for s = 3 the picture shows set 3's boss and the reward comes from set 14.
    const ChallengeStageData* rewardStage = nullptr;
    const BossInfo* boss = nullptr;
    if (data && challenge->TryGetStageData(milestone, GLOBAL::ChallengeNomberOfStagesPerSet - 1, rewardStage))
        boss = data->AllBossInfos().Find(rewardStage->bossTemplateKey);
    // An empty projectile id counts as no reward: the image is left as it is and the miss is
    // logged with the milestone's number counted from 1.
    if (boss && !boss->projectileID.empty()) {
        if (engine::Image* img = card.projectileImg.Get()) img->SetSprite(boss->projectileID);
    } else {
        engine::Log::Info(milestone == kFirstMilestoneSetIdx ? "15단계 보상 데이터를 찾지 못함."
                                                             : "30단계 보상 데이터를 찾지 못함.");
    }
    // 5. The set's number and the start control, or the completion mark.
    const bool setsRemain = s < setCount;
    // The caption counts from 1: s = 0 reads "Challenge 1". With all 30 sets cleared, s is 30 and
    // is shown unchanged, so the caption does not run on to 31.
    if (engine::Label* txt = card.challengeTxt.Get())
        txt->SetText("Challenge " + std::to_string(setsRemain ? s + 1 : s));
    // Both controls are set from the same flag, so a refresh never leaves the start control and
    // the completion mark active together.
    SetActive(card.challengeBtnRtf.Get(), setsRemain);
    SetActive(card.completionBtnRtf.Get(), !setsRemain);
}

void ChallengeUI::OnClickCh1Btn() {
    const std::string& id = challenge1InfoItem.challengeId;
    const int s = NextSetIdx(id);
    GameManager* gm = GameManager::Instance();
    // The cap lets a player who has cleared everything replay the last set. A missing manager or a
    // refused start is only logged.
    if (!gm || !gm->StartChallengeGame(id, std::min(s, GameManager::kLastChallengeSetIdx)))
        engine::Log::Info(id + " can't start");
}

void ChallengeUI::ShowComingSoon() {
    // The callback asks for the message box when it is pressed and checks it for null, so no
    // pointer to the box is kept in between.
    UIManager_Overlay::ShowMessageBoxUI(Term("Common/알림"), Term("Message/12"), Term("Common/확인"), [] {
        if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
    });
}

void ChallengeUI::OnClickCh2Btn() { ShowComingSoon(); }
void ChallengeUI::OnClickCh3Btn() { ShowComingSoon(); }
void ChallengeUI::OnClickCh4Btn() { ShowComingSoon(); }

}  // namespace quorvane
