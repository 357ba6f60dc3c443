// The leaderboard panel of the desktop game services: the best ten of each of
// the two classic boards (best score, highest stage) and the player's own
// place and best on each, read from the game-services provider when the panel
// opens. The ranking button opens it through GPGSManager::ShowLeaderboardUI,
// since the desktop has no platform leaderboard screen of its own. Beside each
// of the top three rows of a board, a button watches that entry's best run
// (the replay the game server kept with it, docs/REPLAY.md).
#pragma once
#include <array>
#include <string>

#include "engine/scene/Handle.h"
#include "game/online/GameServicesProvider.h"
#include "game/ui/UIBase.h"

namespace engine {
class Label;
}

namespace quorvane {

class CustomButton;

class LeaderboardUI : public UIBase {
public:
    static constexpr int kRowCount = 10;
    // The rows of a board whose best runs can be watched from here.
    static constexpr int kWatchedRows = 3;

    // Designer-set.
    engine::Ref<engine::Label> titleTxt;
    engine::Ref<engine::Label> highScoreTitleTxt;
    engine::Ref<engine::Label> highScoreListTxt;
    engine::Ref<engine::Label> highScoreOwnTxt;
    engine::Ref<engine::Label> topStageTitleTxt;
    engine::Ref<engine::Label> topStageListTxt;
    engine::Ref<engine::Label> topStageOwnTxt;
    // The watch buttons of the top rows of each board, best first.
    std::array<engine::Ref<CustomButton>, kWatchedRows> highScoreWatchBtns;
    std::array<engine::Ref<CustomButton>, kWatchedRows> topStageWatchBtns;

    // Opens the scene's leaderboard panel (the first one, open or not); false when there is none.
    static bool Show();

    // Shows the titles and "loading" and asks the provider for both boards. A
    // home dialog: it joins the open-dialog queue, so the back key closes it.
    void Open() override;
    void Close() override;

    // Watches the best run of the board's entry of that player (a watch button).
    void WatchBestRun(const std::string& leaderboardId, const std::string& playerId);

    // The text of a board's list and of the player's own row, as the panel shows them.
    static std::string ListText(const LeaderboardPage& page);
    static std::string OwnText(const LeaderboardPage& page);

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    void Load(const std::string& leaderboardId, engine::Ref<engine::Label> list, engine::Ref<engine::Label> own);
    // Shows a watch button beside each of the top rows of a board's page, hides the others.
    void ShowWatchButtons(const std::string& leaderboardId, const LeaderboardPage* page);
    int m_openCount = 0;  // answers of an earlier opening are dropped
    // The players of the rows beside the watch buttons.
    std::array<std::string, kWatchedRows> m_highScorePlayers, m_topStagePlayers;
};

}  // namespace quorvane
