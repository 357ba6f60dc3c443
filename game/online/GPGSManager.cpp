/*
 * Passes each request on to a single provider shared through a static pointer, and supplies the
 * answer itself when there is none. The provider has to be set before activation and sign-in for
 * those calls to have any effect.
 */
#include "game/online/GPGSManager.h"

#include <utility>

#include "engine/core/Log.h"

namespace quorvane {

// The manager owns the provider. Setting another destroys the former one, so a pointer got from
// Provider() must not be kept across this call.
void GPGSManager::SetProvider(std::unique_ptr<IGameServicesProvider> provider) { s_provider = std::move(provider); }

IGameServicesProvider* GPGSManager::Provider() { return s_provider.get(); }

void GPGSManager::GPGSActivate() {
    if (s_provider) s_provider->Activate();
}

void GPGSManager::GPGSLogin(AuthenticateCallback callback) {
    if (IsAuthenticated()) {
        engine::Log::Info("이미 구글 플레이 서비스 로그인 되어있음");
        return;
    }
    if (!s_provider) {
        if (callback) callback(false);
        return;
    }
    s_provider->Authenticate(std::move(callback));
}

// False without a provider as well, which is why the two report methods can use s_provider after
// this one test.
bool GPGSManager::IsAuthenticated() const { return s_provider && s_provider->IsAuthenticated(); }

void GPGSManager::ReportHighScore(int score, ReportCallback callback) {
    if (!IsAuthenticated()) return;
    s_provider->ReportScore(static_cast<int64_t>(score), kHighScoreLeaderboardId, std::move(callback));
}

void GPGSManager::ReportTopStage(int stage, ReportCallback callback) {
    if (!IsAuthenticated()) return;
    s_provider->ReportScore(static_cast<int64_t>(stage), kTopStageLeaderboardId, std::move(callback));
}

void GPGSManager::ShowLeaderboardUI() {
    if (s_provider) s_provider->ShowLeaderboardUI();
}

}  // namespace quorvane
