// One row of the level info screen: the effect it shows, its frame button,
// icon, description and value. A component on the row's object; the screen
// takes its rows in hierarchy order.
#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/GameTypes.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace quorvane {

class CustomButton;

class LevelInfoItem : public engine::Component {
public:
    EEffectType effectType = EEffectType::SecondAttack;
    engine::Ref<CustomButton> btn;
    engine::Ref<engine::Image> effectIcon;
    engine::Ref<engine::Label> effectName;
    engine::Ref<engine::Label> effectValue;

    void VisitFields(engine::Fields& f) override;
};

}  // namespace quorvane
