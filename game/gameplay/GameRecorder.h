// The seam between a game and what records it and plays it back: the replay
// system (game/replay) implements it and registers itself with
// GameManager::SetRecorder while it runs. The game tells it when a game starts
// and when it ends. Without a recorder a game plays as it would, unrecorded.
#pragma once
#include <cstdint>
#include <string>

namespace quorvane {

// How a game came to its end (replay files keep it as this number).
enum class GameEnd : uint8_t { GameOver = 0, SetCleared = 1 };

class IGameRecorder {
public:
    virtual ~IGameRecorder() = default;

    // A game has started (classic, or a challenge stage set); its random source
    // is as it will play. `gameId`: the game server's id of it ("" offline).
    virtual void OnGameStarted(const std::string& gameId) = 0;
    // The game has come to its end. True while a replay plays back: the game
    // stops there and reports nothing.
    virtual bool OnGameEnded(GameEnd end) = 0;
};

}  // namespace quorvane
