// What the backend client asks of the game's replays: the replay system
// (game/replay) answers, registered with NetworkManager::SetReplays while it
// runs. A replay being watched plays offline, so nothing of it reaches the
// player's account; a game's report carries the game's replay, which the
// server plays to confirm what the game earned.
#pragma once
#include <string>

namespace quorvane {

class IGameReplays {
public:
    virtual ~IGameReplays() = default;

    // Whether a replay is being played back.
    virtual bool IsPlayingBack() const = 0;
    // The replay file of the game the server opened as `gameId`, as Base64; ""
    // when that game was not recorded to its end.
    virtual std::string ReplayOf(const std::string& gameId) const = 0;
};

}  // namespace quorvane
