// Keeps live input away from a replay being played back: an engine system
// added before the UI, which, while ReplaySystem plays back, clears the
// frame's pointer and back key before anything sees them (the replay hands
// the game its recorded ones instead). The live back key stops the watching.
#pragma once
#include "engine/Engine.h"

namespace quorvane {

class ReplayInputGate : public engine::System {
public:
    void OnInput() override;
};

}  // namespace quorvane
