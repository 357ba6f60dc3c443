/*
 * Plays the reveal of one item in timed steps and runs the caller's action on closing. SetData
 * stores the item and the action, UpdateUI sets the picture, and Open restores the starting look
 * and schedules steps from 0.2 to 0.6 seconds. The steps and the animations they start share the
 * tweens list, which Open and Close empty through KillTweens. Both buttons end in Close; the equip
 * button first sends the equip request.
 */
#include "game/screens/NewItemUI.h"

#include "engine/localization/Localization.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITween.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"
#include "game/ui/CustomButton.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(NewItemUI);

void NewItemUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("foreUIRtf", foreUIRtf);
    f("titleFrameRtf", titleFrameRtf);
    f("titleTxt", titleTxt);
    f("itemImg", itemImg);
    f("equipBtn", equipBtn);
    f("skipBtn", skipBtn);
    f("lightingPs", lightingPs);
}

void NewItemUI::Awake() {
    engine::Ref<NewItemUI> self(this);
    if (CustomButton* b = equipBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickEquipBtn();
        });
    if (CustomButton* b = skipBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->Close();
        });
}

void NewItemUI::SetData(const std::string& itemId, std::function<void()> onCloseAction) {
    ItemId = itemId;
    // A second call before the panel closes replaces the earlier action, which then does not run.
    onClose = std::move(onCloseAction);
}

void NewItemUI::UpdateUI() {
    if (engine::Image* img = itemImg.Get()) img->SetSprite(ItemId);
}

void NewItemUI::KillTweens() {
    // Stopped before the handles are dropped; otherwise pending steps and the endless pulse of the
    // equip button would run on with nothing here left to stop them.
    for (const engine::Tween& t : tweens) t.Kill();
    tweens.clear();
}

void NewItemUI::Open() {
    KillTweens();
    // 0 s: the picture big, turned and transparent; no title, no buttons.
    if (engine::Label* title = titleTxt.Get()) title->SetText("");
    UIBase::Open();
    // Both buttons stay closed until their own steps, at 0.5 and 0.6 seconds.
    if (CustomButton* b = equipBtn.Get()) b->Close();
    if (CustomButton* b = skipBtn.Get()) b->Close();
    if (engine::RectTransform* fore = foreUIRtf.Get()) fore->gameObject()->SetActive(true);
    if (engine::RectTransform* frame = titleFrameRtf.Get()) frame->gameObject()->SetActive(false);
    if (engine::Image* img = itemImg.Get()) {
        img->transform().SetLocalScale({3, 3, 3});
        img->transform().SetLocalRotationZ(135);
        // Only the alpha changes, so the later fade brings the picture back in its own tint.
        engine::Color c = img->color();
        c.a = 0;
        img->SetColor(c);
    }
    engine::Ref<NewItemUI> self(this);
    // Each delay counts from Open, not from the step before, so the animations overlap. The handle
    // is kept so that KillTweens can cancel a step that has not run yet.
    auto at = [this, self](float seconds, std::function<void(NewItemUI&)> step) {
        tweens.push_back(engine::Tween::DelayedCall(seconds, [self, step] {
            if (self && self->isOpened()) step(*self);
        }));
    };
    at(0.2f, [](NewItemUI& ui) {
        if (engine::Image* img = ui.itemImg.Get()) {
            // From the starting 135 degrees to -45 is half a turn, done between 0.2 and 0.5
            // seconds.
            ui.tweens.push_back(engine::DOLocalRotate(img->transform(), -45, 0.3f).SetUpdate(true));
            ui.tweens.push_back(engine::DOFade(*img, 1.f, 0.3f).SetUpdate(true));
        }
    });
    at(0.3f, [](NewItemUI& ui) {
        if (engine::ParticleSystem* light = ui.lightingPs.Get()) light->Play();
        // Shrinks from 3 to 1 and ends at about 0.5 seconds, together with the turn and the fade.
        if (engine::Image* img = ui.itemImg.Get())
            ui.tweens.push_back(
                engine::DOScale(img->transform(), 1.f, 0.2f).SetEase(engine::Ease::OutExpo).SetUpdate(true));
    });
    at(0.4f, [](NewItemUI& ui) {
        engine::RectTransform* frame = ui.titleFrameRtf.Get();
        if (frame) frame->gameObject()->SetActive(true);
        if (engine::Label* title = ui.titleTxt.Get()) title->SetText(engine::Localization::Term("Message/2"));
        if (frame) {
            // The tween starts from the current scale, and an earlier reveal left it at 1, so it
            // is set to zero first.
            frame->transform().SetLocalScale({0, 0, 0});
            ui.tweens.push_back(
                engine::DOScale(frame->transform(), 1.f, 0.3f).SetEase(engine::Ease::OutBack).SetUpdate(true));
        }
    });
    at(0.5f, [](NewItemUI& ui) {
        CustomButton* b = ui.equipBtn.Get();
        if (!b) return;
        b->Open();
        b->transform().SetLocalScale({0, 0, 0});
        engine::Ref<CustomButton> button(b);
        engine::Ref<NewItemUI> owner(&ui);
        ui.tweens.push_back(engine::DOScale(b->transform(), 1.f, 0.3f)
                                .SetEase(engine::Ease::OutBack)
                                .SetUpdate(true)
                                .OnComplete([owner, button] {
                                    if (!owner || !button) return;
                                    // Starts only when the pop-in is done, at about 0.8 seconds,
                                    // because both animate the same scale. It swings between 1 and
                                    // 1.05 without end until KillTweens.
                                    owner->tweens.push_back(
                                        engine::DOScale(button->transform(), engine::Vector3{1.05f, 1.05f, 1}, 0.6f)
                                            .SetEase(engine::Ease::OutBack)
                                            .SetLoops(-1, engine::LoopType::Yoyo)
                                            .SetUpdate(true));
                                }));
    });
    at(0.6f, [](NewItemUI& ui) {
        CustomButton* b = ui.skipBtn.Get();
        if (!b) return;
        b->Open();
        b->transform().SetLocalScale({0, 0, 0});
        ui.tweens.push_back(engine::DOScale(b->transform(), 1.f, 0.3f).SetEase(engine::Ease::OutBack).SetUpdate(true));
    });
}

void NewItemUI::Close() {
    KillTweens();
    if (engine::RectTransform* fore = foreUIRtf.Get()) fore->gameObject()->SetActive(false);
    UIBase::Close();
    // The action is taken out and the member emptied before the call. The action may therefore
    // call SetData and Open on this same panel, and its new action is neither lost nor run early.
    std::function<void()> action = std::move(onClose);
    onClose = nullptr;
    if (action) action();
}

void NewItemUI::OnClickEquipBtn() {
    // The callback captures nothing of the panel, since Close below does not wait for the answer.
    NetworkManager::EquipProjectileItem(ItemId, [](const std::string& /*result*/) {
        // The new projectile shows on the home character.
        if (GameManager* gm = GameManager::Instance())
            if (Character_v2* character = gm->Character.Get()) character->ReadyProjectiles(4);
        if (UserInfo* user = UserInfo::Instance()) user->SaveToLocal();
    });
    Close();
}

}  // namespace quorvane
