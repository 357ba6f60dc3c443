// The game-services client (sign-in and leaderboards). Created first of the
// plain singletons. This desktop build has no game-services provider wired, so
// it is signed out; sign-in and leaderboards arrive with the online services.
#pragma once
#include "game/core/BaseSingleton.h"

namespace quorvane {

class GPGSManager : public BaseSingleton<GPGSManager> {
public:
    bool IsAuthenticated() const { return false; }
};

}  // namespace quorvane
