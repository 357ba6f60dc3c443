// A boss template's hit counter: with this component beside its Boss_v2, the
// boss shows the hits it still needs, in the boss style of HpUI (its font size
// and offset). Each time the boss is switched on it takes a counter from the
// pool under "HpUI", puts it on the game UI's middle layer and binds it to
// itself as the boss; the boss updates it on every hit and hands it back to
// the pool when it is switched off, as a monster does with its own.
#pragma once
#include "engine/scene/Component.h"

namespace quorvane {

class BossHitCounter : public engine::Component {
protected:
    void OnEnable() override;
};

}  // namespace quorvane
