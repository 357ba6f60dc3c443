// A floating hit counter: taken from the pool under "HpUI", it follows its
// unit and shows the hits still needed; it returns itself to the pool once
// its unit is gone.
#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "game/gameplay/GameScreen.h"
#include "game/ui/UIBase.h"

namespace engine {
class Label;
class RectTransform;
}  // namespace engine

namespace quorvane {

class HpUI : public HitCounterPanel {
public:
    // Designer-set.
    engine::Ref<engine::RectTransform> hpTxtRtf;
    engine::Ref<engine::Label> hpTxt;
    engine::Vector2 BossOffset{0, 0};
    engine::Vector2 MonsterOffset{0, 0};
    float BossFontSize = 150;
    float MonsterFontSize = 100;

    engine::GameObject* Target() const override { return target.Get(); }
    bool IsBoss() const { return isBoss; }
    int Hp() const override { return hp; }

    // Attaches to a unit and takes the boss or monster style.
    void SetTarget(engine::GameObject* target, bool isBoss) override;
    // Shows hp as plain decimal text.
    void SetHp(int hp) override;

    void VisitFields(engine::Fields& f) override;

protected:
    void Update() override;

private:
    engine::ObjectRef target;
    bool isBoss = false;
    int hp = 0;
};

}  // namespace quorvane
