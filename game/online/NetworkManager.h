// The backend client. Created after the spawner and before the profile. No
// backend is configured in this build, so no player is signed in and every
// operation runs on the local profile.
#pragma once
#include "game/core/BaseSingleton.h"

namespace quorvane {

class NetworkManager : public BaseSingleton<NetworkManager> {
public:
    bool IsLoggedIn() const { return false; }
};

}  // namespace quorvane
