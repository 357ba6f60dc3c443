// The challenge mode's part of the automation protocol:
//   start_challenge: {"cmd":"start_challenge","id":"challenge_2","set":N} starts
//                    set N (from 0) of that challenge, as the challenge screen's
//                    start button does for "challenge_1", for any challenge of the
//                    data (the screen starts only the first one).
//                    {"ok":true,"started":B}: false when the id is unknown or the
//                    set is out of the challenge. Taken on the home and result
//                    screens; refused before the first frame (start-up opens the
//                    home screen then), during play and while the screen lock is
//                    up (a sign-in or a report under way), as a finger's tap
//                    would be. Runs no frame (starting runs the cycle to its
//                    first wait).
#include <string>

#include "engine/time/Time.h"
#include "game/gameplay/GameManager.h"
#include "game/root/SimHooks.h"
#include "game/screens/UIManager_Game.h"
#include "game/ui/ScreenLockUI.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

namespace {

nlohmann::json StartChallenge(const nlohmann::json& req) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return SimHooks::Error("start_challenge: the scene has no game");
    if (!req.contains("id") || !req["id"].is_string()) return SimHooks::Error("\"id\" must be a challenge id (text)");
    if (!req.contains("set") || !req["set"].is_number_integer() || req["set"].get<long long>() < 0 ||
        req["set"].get<long long>() > 1000000)
        return SimHooks::Error("\"set\" must be a whole number from 0 to 1000000");
    if (engine::Time::frameCount() == 0)
        return SimHooks::Error("start_challenge: the game starts up in the first frame; step a frame first");
    const UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
    if (ui && ui->GameUIMode == EGameUIMode::Ingame) return SimHooks::Error("start_challenge: a game is in play");
    const UIManager_Overlay* overlay = UIManagerBase::GetManager<UIManager_Overlay>();
    const ScreenLockUI* lock = overlay ? overlay->ScreenLockUI() : nullptr;
    if (lock && lock->isOpened())
        return SimHooks::Error("start_challenge: the screen is locked (start-up or a report)");
    const bool started =
        gm->StartChallengeGame(req["id"].get<std::string>(), static_cast<int>(req["set"].get<long long>()));
    return {{"ok", true}, {"started", started}};
}

const bool registered = SimHooks::AddCommand("start_challenge", StartChallenge);

}  // namespace

}  // namespace quorvane
