/*
 * Fetches two boards from the game-services provider, shows them as text, and starts the replay of
 * a top row's best run. Open raises m_openCount and starts one Load per board; each answer arrives
 * in a callback that writes the list, the own row and the watch buttons. ShowWatchButtons stores
 * the player ids that the listeners from Awake read at click time, and WatchBestRun turns such an
 * id into a replay. The callbacks hold a Ref and the number of their opening, so an answer that
 * comes after the panel is gone or reopened leaves its contents alone.
 */
#include "game/screens/LeaderboardUI.h"

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"
#include "game/online/GPGSManager.h"
#include "game/replay/ReplaySystem.h"
#include "game/screens/UIManager_Game.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(LeaderboardUI);

namespace {
void SetText(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (engine::Label* l = label.Get()) l->SetText(text);
}

// A row's name on one line, never empty (the list labels show text as it is, no markup).
std::string PlainName(const LeaderboardEntry& entry) {
    std::string name = entry.DisplayName.empty() ? entry.PlayerId : entry.DisplayName;
    // The watch buttons sit beside fixed rows, so a line break inside a name would push the later
    // rows away from their buttons. Each break character becomes one space.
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
    // The field names count from 1 and the arrays from 0: i = 0 binds highScoreWatchBtn1 and
    // topStageWatchBtn1.
    for (int i = 0; i < kWatchedRows; ++i) {
        f(("highScoreWatchBtn" + std::to_string(i + 1)).c_str(), highScoreWatchBtns[static_cast<size_t>(i)]);
        f(("topStageWatchBtn" + std::to_string(i + 1)).c_str(), topStageWatchBtns[static_cast<size_t>(i)]);
    }
}

void LeaderboardUI::Awake() {
    // The listeners hold a Ref instead of this, so a click after the panel is destroyed does
    // nothing.
    const engine::Ref<LeaderboardUI> self(this);
    for (size_t i = 0; i < kWatchedRows; ++i) {
        if (CustomButton* b = highScoreWatchBtns[i].Get())
            b->onClick.AddListener([self, i] {
                // The id is read at the click, not when the listener is added, so this one
                // listener serves whatever page ShowWatchButtons stored last.
                if (self) self->WatchBestRun(GPGSManager::kHighScoreLeaderboardId, self->m_highScorePlayers[i]);
            });
        if (CustomButton* b = topStageWatchBtns[i].Get())
            b->onClick.AddListener([self, i] {
                if (self) self->WatchBestRun(GPGSManager::kTopStageLeaderboardId, self->m_topStagePlayers[i]);
            });
    }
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
        // The break goes before each row but the first, so the text has no empty last line.
        if (!text.empty()) text += "\n";
        // Position counts from 0: an entry at position 0 named Fox with the value 500 reads "1.
        // Fox  500".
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
    // Opening a panel that is already open must not queue it twice, because Close takes out one
    // entry. The test stands before UIBase::Open, while it still tells the earlier state.
    if (!isOpened()) UIManager_Game::EnqueueOpenedUI(this);
    UIBase::Open();
    // Must precede both Load calls, which capture the count. If a second opening raises it from 1
    // to 2, a late answer holding 1 is dropped.
    ++m_openCount;
    SetText(titleTxt, engine::Localization::Term("Leaderboard/Title"));
    SetText(highScoreTitleTxt, engine::Localization::Term("Leaderboard/HighScore"));
    SetText(topStageTitleTxt, engine::Localization::Term("Leaderboard/TopStage"));
    Load(GPGSManager::kHighScoreLeaderboardId, highScoreListTxt, highScoreOwnTxt);
    Load(GPGSManager::kTopStageLeaderboardId, topStageListTxt, topStageOwnTxt);
}

void LeaderboardUI::Close() {
    // Read before UIBase::Close changes the state, so closing twice does not take another dialog
    // out of the queue.
    const bool wasOpen = isOpened();
    UIBase::Close();
    if (wasOpen) UIManager_Game::DequeueOpenedUI();
}

void LeaderboardUI::Load(const std::string& leaderboardId, engine::Ref<engine::Label> list,
                         engine::Ref<engine::Label> own) {
    IGameServicesProvider* provider = GPGSManager::Provider();
    // Cleared first, so the own row stays blank while signed out, loading or failed; only an
    // arrived page fills it.
    SetText(own, "");
    if (!provider || !provider->IsAuthenticated()) {
        SetText(list, engine::Localization::Term("Leaderboard/NotSignedIn"));
        return;
    }
    SetText(list, engine::Localization::Term("Leaderboard/Loading"));
    // A null page hides this board's buttons and empties their ids while the request runs. It
    // stands before the request, so that it cannot undo an answer.
    ShowWatchButtons(leaderboardId, nullptr);
    provider->LoadLeaderboard(leaderboardId, kRowCount,
                              [self = engine::Ref<LeaderboardUI>(this), opening = m_openCount, list, own,
                               leaderboardId](const LeaderboardPage* page) {
                                  if (!self || self->m_openCount != opening) return;
                                  // A null page means the request failed. A page without entries
                                  // is a valid answer, for which ListText has its own message.
                                  if (!page) {
                                      SetText(list, engine::Localization::Term("Leaderboard/Failed"));
                                      return;
                                  }
                                  SetText(list, ListText(*page));
                                  SetText(own, OwnText(*page));
                                  self->ShowWatchButtons(leaderboardId, page);
                              });
}

void LeaderboardUI::ShowWatchButtons(const std::string& leaderboardId, const LeaderboardPage* page) {
    // Any id other than the high score board's selects the top stage arrays.
    const bool highScore = leaderboardId == GPGSManager::kHighScoreLeaderboardId;
    auto& buttons = highScore ? highScoreWatchBtns : topStageWatchBtns;
    auto& players = highScore ? m_highScorePlayers : m_topStagePlayers;
    for (size_t i = 0; i < kWatchedRows; ++i) {
        // With two entries on the page, rows 0 and 1 get a button and an id, while row 2 is hidden
        // and its id emptied.
        const bool row = page && i < page->Entries.size();
        players[i] = row ? page->Entries[i].PlayerId : std::string();
        if (CustomButton* b = buttons[i].Get()) b->gameObject()->SetActive(row);
    }
}

void LeaderboardUI::WatchBestRun(const std::string& leaderboardId, const std::string& playerId) {
    IGameServicesProvider* provider = GPGSManager::Provider();
    if (!provider || playerId.empty()) return;
    auto tell = [](const char* term) {
        UIManager_Overlay::ShowMessageBoxUI(engine::Localization::Term("Common/알림"), engine::Localization::Term(term),
                                            engine::Localization::Term("Common/확인"), [] {
                                                if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI())
                                                    box->Close();
                                            });
    };
    // The lock covers the wait for the answer. The callback lifts it in its first statement, ahead
    // of the early returns, so no path leaves the screen locked.
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    provider->LoadLeaderboardReplay(
        leaderboardId, playerId,
        [self = engine::Ref<LeaderboardUI>(this), opening = m_openCount, tell](const std::string* text) {
            UIManager_Overlay::HideScreenLockUI();
            // Close does not change m_openCount, so isOpened is also needed to notice a panel that
            // was closed and not opened again.
            if (!self || self->m_openCount != opening || !self->isOpened()) return;
            std::string why;
            // A null text skips the decoding and leaves the replay empty. The player sees the same
            // message as for unreadable text, but the log is written only when a text arrived.
            const std::optional<Replay> replay = text ? Replay::FromBase64(*text, &why) : std::nullopt;
            ReplaySystem* replays = ReplaySystem::Current();
            if (!replay || !replays) {
                if (text) engine::Log::Error("the best run does not read: " + why);
                return tell("Leaderboard/NoReplay");
            }
            // The watched game takes the screen: the rankings close, and home opens after it.
            self->Close();
            if (!replays->Play(*replay, &why)) {
                engine::Log::Error("the best run cannot be played: " + why);
                tell("Leaderboard/ReplayOtherVersion");
            }
        });
}

}  // namespace quorvane
