// The backend client. Created after the spawner and before the profile. This
// build has no backend configured, so no player is signed in: every operation
// takes its offline path, changes the local profile itself and reports
// "RESULT_LOCAL_PROC". The signed-in paths arrive with the online services.
#pragma once
#include <functional>
#include <string>

#include "game/core/BaseSingleton.h"
#include "game/core/GameTypes.h"

namespace quorvane {

class NetworkManager : public BaseSingleton<NetworkManager> {
public:
    static constexpr const char* RESULT_SUCCESS = "RESULT_SUCCESS";
    static constexpr const char* RESULT_ERROR = "RESULT_ERROR";
    static constexpr const char* RESULT_LOCAL_PROC = "RESULT_LOCAL_PROC";
    static constexpr const char* RESULT_NOT_ENOUGH_COIN = "RESULT_NOT_ENOUGH_COIN";
    static constexpr const char* RESULT_OVERCAPACITY = "RESULT_OVERCAPACITY";

    using ResultCallback = std::function<void(const std::string& result)>;

    // Whether the backend library reports a signed-in player.
    static bool IsLoggedIn() { return false; }

    // The profile's bit set becomes its old value OR the flag, at once; the
    // callback (if any) gets the result string.
    static void SetTutorialFlag(ETutorialFlag tutorialFlag, ResultCallback callback);
    static void SetUserEventFlag(EUserEventFlag userEventFlag, ResultCallback callback);
};

}  // namespace quorvane
