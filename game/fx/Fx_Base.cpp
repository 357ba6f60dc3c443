/*
 * Exposes the template key as a designer field and hands the effect back under it.
 */
#include "game/fx/Fx_Base.h"

#include "engine/scene/Fields.h"
#include "game/data/SpawnMaster.h"

namespace quorvane {

void Fx_Base::VisitFields(engine::Fields& f) { f("templateKey", templateKey); }

void Fx_Base::DestroySelf() { SpawnMaster::Destroy(gameObject(), templateKey); }

}  // namespace quorvane
