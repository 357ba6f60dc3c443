/*
 * Shows the object in `mark` while a replay is playing and hides it otherwise, testing on each
 * update but calling SetActive only when the state differs; an empty `mark` is skipped.
 */
#include "game/replay/ReplayBadge.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "game/replay/ReplaySystem.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(ReplayBadge);

void ReplayBadge::VisitFields(engine::Fields& f) { f("mark", mark); }

void ReplayBadge::Update() {
    const bool on = ReplaySystem::IsPlayingBack() &&
                    ReplaySystem::Current()->PlaybackStatus().state == ReplaySystem::Playback::Playing;
    if (engine::GameObject* m = mark.Get(); m && m->activeSelf() != on) m->SetActive(on);
}

}  // namespace quorvane
