// The new-item reveal: an unlocked projectile item spins and fades in, its
// title pops, and two buttons offer to equip it now or to go on. Used after
// a game (the items it unlocked) and by the items screen.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/GameScreen.h"
#include "game/ui/UIBase.h"

namespace engine {
class Image;
class ParticleSystem;
class Label;
class RectTransform;
}  // namespace engine

namespace quorvane {

class CustomButton;

class NewItemUI : public NewItemPanel {
public:
    // Designer-set.
    engine::Ref<engine::RectTransform> foreUIRtf;
    engine::Ref<engine::RectTransform> titleFrameRtf;
    engine::Ref<engine::Label> titleTxt;
    engine::Ref<engine::Image> itemImg;
    engine::Ref<CustomButton> equipBtn;
    engine::Ref<CustomButton> skipBtn;
    // The burst of light behind the item (optional).
    engine::Ref<engine::ParticleSystem> lightingPs;

    std::string ItemId;

    // Stores the item and the action run once when the panel next closes.
    void SetData(const std::string& itemId, std::function<void()> onClose = nullptr) override;
    // Item picture := the sprite of ItemId.
    void UpdateUI() override;
    void Open() override;
    // Hides the panel, then runs the close action once.
    void Close() override;
    // Equips the item through the backend, then closes.
    void OnClickEquipBtn();

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    void KillTweens();
    std::function<void()> onClose;
    std::vector<engine::Tween> tweens;
};

}  // namespace quorvane
