// The mark on the screen while a replay plays back ("REPLAY"): its object
// `mark` is active exactly while ReplaySystem plays a replay, so the player
// always knows that what moves is not a game of theirs.
#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace quorvane {

class ReplayBadge : public engine::Component {
public:
    engine::ObjectRef mark;  // designer-set

    void VisitFields(engine::Fields& f) override;

protected:
    void Update() override;
};

}  // namespace quorvane
