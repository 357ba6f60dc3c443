/*
 * Names the fields of one level info row for the engine's field visitor; the row only holds data,
 * and LevelInfoUI draws it.
 */
#include "game/screens/LevelInfoItem.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "game/ui/CustomButton.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(LevelInfoItem);

void LevelInfoItem::VisitFields(engine::Fields& f) {
    f("effectType", effectType);
    f("btn", btn);
    f("effectIcon", effectIcon);
    f("effectName", effectName);
    f("effectValue", effectValue);
}

}  // namespace quorvane
