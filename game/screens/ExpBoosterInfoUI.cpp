/*
 * Shows a button only while experience booster 0 has time left, and explains the booster on a tap.
 * Opening, refreshing and tapping each read the profile and the clock again through
 * RunningBooster, so no remaining time is stored that could go stale. The button does not watch
 * the clock itself: it disappears when UpdateUI or a tap finds the booster over.
 */
#include "game/screens/ExpBoosterInfoUI.h"

#include <algorithm>
#include <charconv>
#include <chrono>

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
    // The tests stop at the first failure, so both outputs are meaningful only when this returns
    // true.
    const UserInfo* user = UserInfo::Instance();
    return user && user->TryGetExpBoosterInfo(0, booster) &&
           booster.CheckIsRemainedTime(std::chrono::system_clock::now(), remained);
}

}  // namespace

std::string ExpBoosterInfoUI::NumberText(float value) {
    char buf[32];
    // to_chars writes no terminating zero, so the text ends at result.ptr.
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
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
    if (isOpened() && !RunningBooster(booster, remained)) Close();
}

void ExpBoosterInfoUI::OnClickBtn() {
    ExpBoosterInfo booster;
    std::chrono::system_clock::duration remained{};
    // The booster can run out between the last refresh and the tap.
    if (!RunningBooster(booster, remained)) {
        Close();
        return;
    }
    // Part minutes are dropped: 125 min 40 s is shown as 2 hours and 5 minutes.
    const long long totalMinutes = std::chrono::duration_cast<std::chrono::minutes>(remained).count();
    // The ratio is a fraction, so 0.125 becomes 12.5, held within 0 to 100.
    const float percent = std::min(std::max(booster.incExpRatio * 100.f, 0.f), 100.f);
    const std::string message = engine::Localization::Format(
        engine::Localization::Term("Message/16"),
        {NumberText(percent), std::to_string(totalMinutes / 60), std::to_string(totalMinutes % 60)});
    UIManager_Overlay::ShowMessageBoxUI(engine::Localization::Term("Common/알림"), message,
                                        engine::Localization::Term("Common/확인"), [] {
                                            if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
                                        });
}

}  // namespace quorvane
