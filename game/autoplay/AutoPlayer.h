// The built-in player of the headless game. Switched on through the
// automation protocol ({"cmd":"autoplay","on":true}), it decides after every
// frame what the next frame's finger does, as a person would:
// - on the home screen it starts a classic game (once);
// - in play it fires only when the shot forecast says a shot fired now reaches
//   the boss, the monster or a gold army without touching an army, and never
//   while a shot is in flight (the ring is not known until it lands); the
//   forecast also tests the frame either side of each step of the flight, so
//   that it takes no gap that only a frame-exact shot gets through;
// - with `maxStage` N, once the stage level passes N it fires into an army
//   (or, with no army on the ring yet, fires anyway) so that the game ends;
// - it taps a tutorial window away once it takes taps (after 2 s), confirms
//   the new-level panel and the item reveals, answers a message box with "no",
//   skips the continue screen once its buttons work, and stops at the result
//   screen;
// - with a human model (HumanPlayer), it takes each shot when that model of a
//   person playing from the screen would, instead of by the forecast;
// - with `continues` N, it takes the first N continue offers of a game
//   (a continue needs no video) instead of skipping them;
// - with `nextSet`, it accepts the offer of the next challenge set after a
//   cleared one ("yes" instead of "no"), so that it plays on through the sets;
// - a game that goes back home without a result screen (a challenge whose
//   last set was cleared, or a refused offer) also finishes its run.
// It never draws from the game's random source, so it does not change a
// seeded game; its taps go through the same input path as a finger. Switched
// off, it takes back a tap it queued for the next frame, so that from the next
// frame on nothing it decided happens.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Handle.h"
#include "game/autoplay/HumanPlayer.h"
#include "game/autoplay/ShotForecast.h"

namespace engine {
class HeadlessPlatform;
class GameObject;
}  // namespace engine

namespace quorvane {

class AutoPlayer : public engine::System {
public:
    // How one stage of the game went, reported when the next stage begins or the game ends.
    struct StageResult {
        int stage = 0;
        bool cleared = false;
        int shots = 0;
        double seconds = 0;  // game seconds spent on it
    };

    explicit AutoPlayer(engine::HeadlessPlatform& platform) : m_platform(platform) {}

    // Switched on, `human` (when given) decides the shots and `continues`
    // continue offers are taken.
    void SetOn(bool on, int maxStage, bool nextSet = false, std::optional<HumanModel> human = std::nullopt,
               int continues = 0);
    bool IsOn() const { return m_on; }
    int MaxStage() const { return m_maxStage; }
    bool NextSet() const { return m_nextSet; }
    // The model of a person in use, or none for the forecast.
    std::optional<HumanModel> Human() const {
        return m_human ? std::optional<HumanModel>(m_human->Model()) : std::nullopt;
    }
    int Continues() const { return m_continues; }
    int ContinuesTaken() const { return m_continuesTaken; }
    // The game it played reached the result screen.
    bool Finished() const { return m_finished; }
    int Shots() const { return m_shots; }
    const std::vector<StageResult>& Stages() const { return m_stages; }

    // Called for every finished stage (the play command prints a line).
    std::function<void(const StageResult&)> onStageEnd;

    void OnLateFrame(float deltaTime, float unscaledDeltaTime) override;

private:
    bool Tap();
    bool ClickIn(const char* panel, const char* button);
    engine::GameObject* Active(const char* name);
    void TrackStage();
    // The stage in play ended with the game back home: it counts as cleared
    // when the challenge progress reached it.
    void EndStageAtHome();

    engine::HeadlessPlatform& m_platform;
    ShotForecaster m_forecaster{.margin = 0.08f, .frameSlack = 1};
    bool m_on = false;
    int m_maxStage = 0;  // 0: never lose on purpose
    bool m_nextSet = false;
    std::optional<HumanPlayer> m_human;
    int m_continues = 0;  // continue offers to take
    int m_continuesTaken = 0;
    bool m_startedGame = false;
    bool m_finished = false;
    int m_shots = 0;
    bool m_tapQueued = false;           // a tap of its own waits for the next frame
    bool m_shotQueued = false;          // and it is a shot
    int m_tutorialFrames = 0;           // frames the tutorial window has been open
    int m_continueFrames = 0;           // frames the continue screen has been open
    int m_settleFrames = 0;             // frames still to wait after the last shot ended
    int m_framesWithoutLosingShot = 0;  // past maxStage: frames since the last shot
    std::vector<StageResult> m_stages;
    StageResult m_current;
    double m_stageStart = 0;
    bool m_inStage = false;
};

}  // namespace quorvane
