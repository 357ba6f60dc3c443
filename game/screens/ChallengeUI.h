// The challenge screen: a home dialog of four challenge cards. The first card,
// "challenge_1", shows the set the player plays next, the boss of that set,
// the reward projectile of the next milestone (the 15th or the 30th set) and,
// once every set is cleared, the completion mark; its button starts that set.
// The other three cards keep their designed look and answer with a notice.
//
//   ui->ChallengeUI()->Open();   // queued as an open dialog, first card filled
#pragma once
#include <string>

#include "engine/scene/Handle.h"
#include "game/ui/UIBase.h"

namespace engine {
class Fields;
class Image;
class Label;
class RectTransform;
class Template;
}  // namespace engine

namespace quorvane {

class CustomButton;
class ChallengeDefinition;

// One card of the screen (designer-set).
struct ChallengeInfoItem {
    std::string challengeId;
    engine::Ref<CustomButton> btn;
    engine::Ref<engine::Image> projectileImg;
    engine::Ref<engine::Image> bossImg;
    engine::Ref<engine::Label> bossNameTxt;
    engine::Ref<engine::Label> challengeTxt;
    engine::Ref<engine::RectTransform> challengeBtnRtf;
    engine::Ref<engine::RectTransform> completionBtnRtf;

    void VisitFields(engine::Fields& f);
};

class ChallengeUI : public UIBase {
public:
    // The ids of the four cards, set at creation.
    static constexpr const char* kChallengeIds[4] = {"challenge_1", "challenge_2", "challenge_3", "challenge_4"};
    // The milestone sets whose boss rewards are shown: the 15th and the 30th.
    static constexpr int kFirstMilestoneSetIdx = 14;
    static constexpr int kLastMilestoneSetIdx = 29;

    ChallengeInfoItem challenge1InfoItem;
    ChallengeInfoItem challenge2InfoItem;
    ChallengeInfoItem challenge3InfoItem;
    ChallengeInfoItem challenge4InfoItem;

    const ChallengeInfoItem& Challenge1InfoItem() const { return challenge1InfoItem; }
    const ChallengeInfoItem& Challenge2InfoItem() const { return challenge2InfoItem; }
    const ChallengeInfoItem& Challenge3InfoItem() const { return challenge3InfoItem; }
    const ChallengeInfoItem& Challenge4InfoItem() const { return challenge4InfoItem; }

    // Registers in the open-dialog queue, shows the panel and fills the first card.
    void Open() override;
    // Hides the panel and takes its entry off the open-dialog queue.
    void Close() override;
    // Fills the first card from the player's progress.
    void UpdateUI();

    // Starts the next set of "challenge_1" (the last set again once all are cleared).
    void OnClickCh1Btn();
    // "Message/12" in a message box.
    void OnClickCh2Btn();
    void OnClickCh3Btn();
    void OnClickCh4Btn();

    // The set the player plays next in a challenge: the cleared stage level div 5.
    static int NextSetIdx(const std::string& challengeId);
    // The milestone set whose reward the first card shows for next set s of a
    // challenge of setCount sets.
    static int MilestoneSetIdx(int s, int setCount);
    // The sprite key of the body of a boss template; empty when it has none.
    static std::string BossBodySpriteKey(const engine::Template& bossTemplate);

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    void ShowComingSoon();
};

}  // namespace quorvane
