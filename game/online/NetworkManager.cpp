#include "game/online/NetworkManager.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "game/profile/UserInfo.h"

namespace quorvane {

namespace {
// A bit set as its flags' names joined by ", " ("None" for none), as the log reads it.
template <class E>
std::string FlagNames(E value, const std::vector<std::pair<E, const char*>>& names) {
    const int bits = static_cast<int>(value);
    if (bits == 0) return "None";
    std::string out;
    int named = 0;
    for (auto [flag, name] : names) {
        if ((bits & static_cast<int>(flag)) == 0) continue;
        out += (out.empty() ? "" : ", ") + std::string(name);
        named |= static_cast<int>(flag);
    }
    return named == bits ? out : std::to_string(bits);
}

std::string Names(ETutorialFlag f) {
    return FlagNames(f, {{ETutorialFlag::IngameTutorial_1, "IngameTutorial_1"},
                         {ETutorialFlag::IngameTutorial_2, "IngameTutorial_2"},
                         {ETutorialFlag::IngameTutorial_3, "IngameTutorial_3"},
                         {ETutorialFlag::IngameTutorial_4, "IngameTutorial_4"}});
}
std::string Names(EUserEventFlag f) { return FlagNames(f, {{EUserEventFlag::ReviewReward, "ReviewReward"}}); }
}  // namespace

void NetworkManager::SetTutorialFlag(ETutorialFlag tutorialFlag, ResultCallback callback) {
    UserInfo* user = UserInfo::Instance();
    if (!user) return;
    // 1. the local change, whether or not anyone is signed in
    user->SetTutorialFlag(user->TutorialFlag() | tutorialFlag);
    // 2.
    engine::Log::Info("TutorialFlag(" + Names(user->TutorialFlag()) + ") AddFlag(" + Names(tutorialFlag) + ") >> " +
                      std::to_string(static_cast<int>(user->TutorialFlag())));
    // 4. not signed in
    if (callback) callback(RESULT_LOCAL_PROC);
}

void NetworkManager::SetUserEventFlag(EUserEventFlag userEventFlag, ResultCallback callback) {
    UserInfo* user = UserInfo::Instance();
    if (!user) return;
    user->SetUserEventFlag(user->UserEventFlag() | userEventFlag);
    engine::Log::Info("SetUserEventFlag(" + Names(user->UserEventFlag()) + ") AddFlag(" + Names(userEventFlag) +
                      ") >> " + std::to_string(static_cast<int>(user->UserEventFlag())));
    if (callback) callback(RESULT_LOCAL_PROC);
}

}  // namespace quorvane
