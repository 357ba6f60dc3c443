#include "game/screens/LeaderboardUI.h"

#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"
#include "game/online/GPGSManager.h"
#include "game/screens/UIManager_Game.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(LeaderboardUI);

namespace {
void SetText(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (engine::Label* l = label.Get()) l->SetText(text);
}

// A row's name on one line, never empty (the list labels show text as it is, no markup).
std::string PlainName(const LeaderboardEntry& entry) {
    std::string name = entry.DisplayName.empty() ? entry.PlayerId : entry.DisplayName;
    for (char& c : name)
        if (c == '\n' || c == '\r') c = ' ';
    return name;
}
}  // namespace

void LeaderboardUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("titleTxt", titleTxt);
    f("highScoreTitleTxt", highScoreTitleTxt);
    f("highScoreListTxt", highScoreListTxt);
    f("highScoreOwnTxt", highScoreOwnTxt);
    f("topStageTitleTxt", topStageTitleTxt);
    f("topStageListTxt", topStageListTxt);
    f("topStageOwnTxt", topStageOwnTxt);
}

bool LeaderboardUI::Show() {
    engine::Scene* scene = engine::Scene::Current();
    LeaderboardUI* panel = scene ? scene->FindComponent<LeaderboardUI>(true) : nullptr;
    if (!panel) return false;
    panel->Open();
    return true;
}

std::string LeaderboardUI::ListText(const LeaderboardPage& page) {
    if (page.Entries.empty()) return engine::Localization::Term("Leaderboard/Empty");
    std::string text;
    for (const LeaderboardEntry& entry : page.Entries) {
        if (!text.empty()) text += "\n";
        text += std::to_string(entry.Position + 1) + ". " + PlainName(entry) + "  " + std::to_string(entry.StatValue);
    }
    return text;
}

std::string LeaderboardUI::OwnText(const LeaderboardPage& page) {
    if (!page.Own) return engine::Localization::Term("Leaderboard/NoRecord");
    return engine::Localization::Format(engine::Localization::Term("Leaderboard/Own"),
                                        {std::to_string(page.Own->Position + 1), std::to_string(page.Own->StatValue)});
}

void LeaderboardUI::Open() {
    if (!isOpened()) UIManager_Game::EnqueueOpenedUI(this);
    UIBase::Open();
    ++m_openCount;
    SetText(titleTxt, engine::Localization::Term("Leaderboard/Title"));
    SetText(highScoreTitleTxt, engine::Localization::Term("Leaderboard/HighScore"));
    SetText(topStageTitleTxt, engine::Localization::Term("Leaderboard/TopStage"));
    Load(GPGSManager::kHighScoreLeaderboardId, highScoreListTxt, highScoreOwnTxt);
    Load(GPGSManager::kTopStageLeaderboardId, topStageListTxt, topStageOwnTxt);
}

void LeaderboardUI::Close() {
    const bool wasOpen = isOpened();
    UIBase::Close();
    if (wasOpen) UIManager_Game::DequeueOpenedUI();
}

void LeaderboardUI::Load(const std::string& leaderboardId, engine::Ref<engine::Label> list,
                         engine::Ref<engine::Label> own) {
    IGameServicesProvider* provider = GPGSManager::Provider();
    SetText(own, "");
    if (!provider || !provider->IsAuthenticated()) {
        SetText(list, engine::Localization::Term("Leaderboard/NotSignedIn"));
        return;
    }
    SetText(list, engine::Localization::Term("Leaderboard/Loading"));
    provider->LoadLeaderboard(leaderboardId, kRowCount,
                              [self = engine::Ref<LeaderboardUI>(this), opening = m_openCount, list,
                               own](const LeaderboardPage* page) {
                                  if (!self || self->m_openCount != opening) return;
                                  if (!page) {
                                      SetText(list, engine::Localization::Term("Leaderboard/Failed"));
                                      return;
                                  }
                                  SetText(list, ListText(*page));
                                  SetText(own, OwnText(*page));
                              });
}

}  // namespace quorvane
