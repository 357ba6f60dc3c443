#include "game/online/NetworkManager.h"

#include "engine/core/Log.h"
#include "game/profile/UserInfo.h"

namespace quorvane {

void NetworkManager::SetTutorialFlag(ETutorialFlag tutorialFlag, ResultCallback callback) {
    UserInfo* user = UserInfo::Instance();
    if (!user) return;
    // 1. the local change, whether or not anyone is signed in
    const int added = static_cast<int>(tutorialFlag);
    user->SetTutorialFlag(user->TutorialFlag() | tutorialFlag);
    const int now = static_cast<int>(user->TutorialFlag());
    // 2.
    engine::Log::Info("TutorialFlag(" + std::to_string(now) + ") AddFlag(" + std::to_string(added) + ") >> " +
                      std::to_string(now));
    // 4. not signed in
    if (callback) callback(RESULT_LOCAL_PROC);
}

void NetworkManager::SetUserEventFlag(EUserEventFlag userEventFlag, ResultCallback callback) {
    UserInfo* user = UserInfo::Instance();
    if (!user) return;
    const int added = static_cast<int>(userEventFlag);
    user->SetUserEventFlag(user->UserEventFlag() | userEventFlag);
    const int now = static_cast<int>(user->UserEventFlag());
    engine::Log::Info("SetUserEventFlag(" + std::to_string(now) + ") AddFlag(" + std::to_string(added) + ") >> " +
                      std::to_string(now));
    if (callback) callback(RESULT_LOCAL_PROC);
}

}  // namespace quorvane
