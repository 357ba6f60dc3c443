// The game-services client: the sign-in of the login sequence and the two
// leaderboards of classic mode (best score, highest stage). Created first of
// the plain singletons. It keeps no state: the signed-in player is the
// provider's. With no provider configured nobody signs in (the callback gets
// false) and score reports are dropped.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/core/BaseSingleton.h"
#include "game/online/GameServicesProvider.h"

namespace quorvane {

class GPGSManager : public BaseSingleton<GPGSManager> {
public:
    using AuthenticateCallback = std::function<void(bool success)>;
    using ReportCallback = std::function<void(bool success)>;

    // The leaderboard ids (the boards of the game-services title on quorvane-server).
    static constexpr const char* kHighScoreLeaderboardId = "high_score";
    static constexpr const char* kTopStageLeaderboardId = "top_stage";

    // The provider used; none (the default) means no game services.
    static void SetProvider(std::unique_ptr<IGameServicesProvider> provider);
    static IGameServicesProvider* Provider();

    void GPGSActivate();
    // Already signed in: a log line and no callback. Otherwise the provider's sign-in;
    // false at once without a provider.
    void GPGSLogin(AuthenticateCallback callback);
    bool IsAuthenticated() const;
    // Only while signed in; otherwise nothing happens and the callback is not called.
    void ReportHighScore(int score, ReportCallback callback);
    void ReportTopStage(int stage, ReportCallback callback);
    void ShowLeaderboardUI();

private:
    static inline std::unique_ptr<IGameServicesProvider> s_provider;
};

}  // namespace quorvane
