/*
 * Reads the live back key before wiping the frame's input, since the wipe would lose the key that
 * stops the replay.
 */
#include "game/replay/ReplayInputGate.h"

#include "engine/input/Input.h"
#include "game/replay/ReplaySystem.h"

namespace quorvane {

void ReplayInputGate::OnInput() {
    if (!ReplaySystem::IsPlayingBack()) return;
    const bool back = engine::Input::BackKeyDown();
    engine::Input::Reset();
    if (back)
        if (ReplaySystem* replay = ReplaySystem::Current()) replay->OnLiveBackKey();
}

}  // namespace quorvane
