// The tutorial overlay: darkens the screen except for a window over one
// object, shows a message and waits for a tap. Taps are ignored for the
// first LockTime seconds of real time (it opens while the game clock is
// stopped); then a tap closes it and runs the close action. Taps reach it
// through the UI's hit path (its full-screen closeBtn), so whatever lies
// above it (an open screen lock) takes them first.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/GameScreen.h"
#include "game/ui/UIBase.h"

namespace engine {
class Button;
class Label;
class RectTransform;
}  // namespace engine

namespace quorvane {

class TutorialUI : public TutorialPanel {
public:
    static constexpr float kMessageRiseFrom = 300;  // the message rises from this far below its place

    // Designer-set.
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::RectTransform> maskImgRtf;
    engine::Ref<engine::RectTransform> messageTxtRtf;
    engine::Ref<engine::Label> messageTxt;
    engine::Ref<engine::Label> skipTxt;

    std::function<void()> OnCloseCallBack;  // run each time the overlay closes

    float LockTime() const { return lockTime; }
    bool IsLocked() const { return isLocked; }
    engine::Vector3 MaskWorldPos() const { return maskWorldPos; }
    engine::Vector2 MaskSize() const { return maskSize; }
    engine::Vector3 MessageWorldPos() const { return messageWorldPos; }
    engine::Vector3 MessageAnchoredPos() const { return messageAnchoredPos; }
    engine::RectTransform* MaskImgRtf() const;
    int OpenCount() const { return openCount; }

    void SetData(float lockTime, engine::Vector3 maskWorldPos, engine::Vector2 maskSize,
                 engine::Vector3 messageWorldPos, const std::string& message,
                 std::function<void()> onCloseCallback = nullptr) override;
    void Open() override;
    // Hides the overlay, then runs OnCloseCallBack when set (it stays set).
    void Close() override;
    // A tap on the overlay: closes it once the lock time has passed.
    void OnClickCloseBtn();

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void KillTweens();
    bool closeRequested = false;
    std::vector<engine::Tween> tweens;
    float lockTime = 0;
    bool isLocked = false;
    engine::Vector3 maskWorldPos{0, 0, 0};
    engine::Vector2 maskSize{0, 0};
    engine::Vector3 messageWorldPos{0, 0, 0};
    engine::Vector3 messageAnchoredPos{0, 0, 0};
    engine::Tween unlockCall;
    int openCount = 0;
};

}  // namespace quorvane
