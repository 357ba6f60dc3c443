/*
 * Ties a button to the profile's booster 0 and reports its bonus and time left. Opening,
 * refreshing and tapping each ask RunningBooster again with the current clock, so no remaining
 * time is stored here. An expired booster is noticed only when UpdateUI runs or the player taps.
 */
#include "game/screens/ExpBoosterInfoUI.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/profile/ExpBoosterInfo.h"
#include "game/profile/UserInfo.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(ExpBoosterInfoUI);

namespace {

// Booster 0 with the time it has left, by the device clock in UTC.
bool RunningBooster(ExpBoosterInfo& booster, std::chrono::system_clock::duration& remained) {
    // Both outputs are meaningful only when the result is true; without a user neither is written.
    const UserInfo* user = UserInfo::Instance();
    return user && user->TryGetExpBoosterInfo(0, booster) &&
           booster.CheckIsRemainedTime(std::chrono::system_clock::now(), remained);
}

}  // namespace

std::string ExpBoosterInfoUI::NumberText(float value) {
    if (!std::isfinite(value)) return "0";
    // Within a few steps of the float's precision counts as reading back: the
    // designed values are sums and products of decimal steps in single precision.
    const double v = value;
    // Relative above 1 and fixed below it: 250 allows 0.0025, 0.2 allows 0.00001. For 0.19999999,
    // no decimals gives 0, which is too far off; one decimal gives 0.2, which is close enough, so
    // the loop stops there.
    const double tolerance = std::max(std::fabs(v), 1.0) * 1e-5;
    int decimals = 0;
    double scale = 1;
    while (decimals < 2 && std::fabs(std::round(v * scale) / scale - v) > tolerance) ++decimals, scale *= 10;
    const double shown = std::round(v * scale) / scale;
    if (shown == 0) return "0";  // never "-0"
    // The largest float has 39 digits before the point, so sign, point, decimals and terminator
    // still fit.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, shown);
    return buf;
}

void ExpBoosterInfoUI::Awake() {
    CustomButton::Awake();
    onClick.AddListener([ref = engine::Ref<ExpBoosterInfoUI>(this)] {
        if (ref) ref->OnClickBtn();
    });
}

void ExpBoosterInfoUI::Open() {
    ExpBoosterInfo booster;
    std::chrono::system_clock::duration remained{};
    if (RunningBooster(booster, remained)) CustomButton::Open();
}

void ExpBoosterInfoUI::UpdateUI() {
    ExpBoosterInfo booster;
    std::chrono::system_clock::duration remained{};
    // Only ever closes; a closed button stays closed until Open is called.
    if (isOpened() && !RunningBooster(booster, remained)) Close();
}

void ExpBoosterInfoUI::OnClickBtn() {
    ExpBoosterInfo booster;
    std::chrono::system_clock::duration remained{};
    // The booster may have run out since the last refresh.
    if (!RunningBooster(booster, remained)) {
        Close();
        return;
    }
    // Seconds are dropped: 125 min 40 s gives 125, shown as 2 hours and 5 minutes, and under a
    // minute shows 0 and 0.
    const long long totalMinutes = std::chrono::duration_cast<std::chrono::minutes>(remained).count();
    // A ratio of 0.15 becomes 15; anything above 1 is shown as 100.
    const float percent = std::min(std::max(booster.incExpRatio * 100.f, 0.f), 100.f);
    const std::string message = engine::Localization::Format(
        engine::Localization::Term("Message/16"),
        {NumberText(percent), std::to_string(totalMinutes / 60), std::to_string(totalMinutes % 60)});
    UIManager_Overlay::ShowMessageBoxUI(engine::Localization::Term("Common/알림"), message,
                                        engine::Localization::Term("Common/확인"), [] {
                                            // The box is looked up at the press, not captured when
                                            // the message is shown.
                                            if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
                                        });
}

}  // namespace quorvane
